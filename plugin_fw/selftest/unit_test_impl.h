// The framework's self-test base: a list of cases, each a callback and a
// name, run in order and timed; and the collection that holds the tests.
#pragma once

#include <cstdint>

#include <windows.h>

#include "base/list.h"
#include "interfaces/unit_test.h"

class unit_test_impl;

// A case's body: true when it passed; code receives its detail.
using unit_test_callback = bool (*)(unit_test_impl* test, int32_t* code);

#pragma pack(push, 1)
struct test_descriptor {
  unit_test_callback callback;
  unit_test_result result;
  unit_test_name name;  // owned text
};
#pragma pack(pop)

void test_descr_destroyer(test_descriptor* descriptor);

class unit_test_impl : public unit_test {
 public:
  unit_test_impl() = default;
  unit_test_impl(const unit_test_impl&) = delete;
  unit_test_impl& operator=(const unit_test_impl&) = delete;
  ~unit_test_impl() override = default;

  unit_test_position get_first() override { return descriptors.first; }
  unit_test_position get_next(unit_test_position position) override;
  bool get_name(unit_test_position position, const unit_test_name** out) override;
  bool run() override;
  int get_result(unit_test_position position, const unit_test_result** out) override;
  void set_sink(unit_test_sink* new_sink) override { sink = new_sink; }
  void free() override { delete this; }

  // Appends a case; false (with a trace line) when it cannot be made.
  bool add_case(unit_test_callback callback, const char* name);

  // The source of the performance-counter frequency; the divisor taken from
  // it is read once and kept until the source changes.
  using frequency_source = BOOL(WINAPI*)(LARGE_INTEGER*);
  static void set_frequency_source(frequency_source source);

  _list_t<test_descriptor*, &test_descr_destroyer> descriptors;
  unit_test_sink* sink = nullptr;

 private:
  void run_case(test_descriptor& descriptor);
};

class unit_test_collection_impl : public unit_test_collection {
 public:
  unit_test_collection_impl() = default;
  unit_test_collection_impl(const unit_test_collection_impl&) = delete;
  unit_test_collection_impl& operator=(const unit_test_collection_impl&) = delete;
  virtual ~unit_test_collection_impl() = default;

  unit_test_position get_first() override { return tests.first; }
  unit_test_position get_next(unit_test_position position) override;
  unit_test* get_test(unit_test_position position) override;
  bool run_all() override;
  void set_sink(unit_test_sink* new_sink) override;
  void free() override { delete this; }

  // Takes the test; it is freed with the collection.
  void add(unit_test_impl* test) { tests.add(test); }

  static void test_destroyer(unit_test_impl* test) { test->free(); }
  _list_t<unit_test_impl*, &test_destroyer> tests;
  unit_test_sink* sink = nullptr;
};
