// The self-tests every .hfp plug-in carries: a test harness outside the
// system reaches them through the plug-in's export get_test_collection,
// walks the collection, runs the tests and reads each case's name and
// result, optionally attaching a sink told after every case.
#pragma once

#include <cstdint>

class unit_test;

// A place in a collection or in a test's list of cases; null at the end.
using unit_test_position = void*;

// Told after every case; false stops the run.
class unit_test_sink {
 public:
  // code is unit_test_sink_code.
  virtual bool notify(uint32_t code, unit_test_position position, unit_test* test) = 0;

 protected:
  ~unit_test_sink() = default;
};

constexpr uint32_t unit_test_sink_code = 1223354;

#pragma pack(push, 1)
// What a run leaves of one case.
struct unit_test_result {
  int32_t code;       // the case's own detail; -1 when it raised an exception
  uint32_t spare[2];  // the runner clears the first; no case writes them
  uint64_t elapsed;   // milliseconds of the last run
  uint8_t passed;     // the case's answer
};

// A case's title as the harness reads it.
struct unit_test_name {
  char* text;
  uint32_t length;
};
#pragma pack(pop)

class unit_test {
 public:
  virtual unit_test_position get_first() = 0;                            // 0
  virtual unit_test_position get_next(unit_test_position position) = 0;  // 1
  // Stores the name's address in out when the position holds a case.
  virtual bool get_name(unit_test_position position, const unit_test_name** out) = 0;  // 2
  // Runs every case in order; false when the run had to stop.
  virtual bool run() = 0;  // 3
  // Stores the result's address in out and answers 1; 0 for a position
  // without a case.
  virtual int get_result(unit_test_position position, const unit_test_result** out) = 0;  // 4
  virtual void set_sink(unit_test_sink* sink) = 0;                                        // 5
  // Destroys the test.
  virtual void free() = 0;         // 6
  virtual ~unit_test() = default;  // 7
};

class unit_test_collection {
 public:
  virtual unit_test_position get_first() = 0;                            // 0
  virtual unit_test_position get_next(unit_test_position position) = 0;  // 1
  virtual unit_test* get_test(unit_test_position position) = 0;          // 2
  // Runs every test; their results are not looked at. True.
  virtual bool run_all() = 0;  // 3
  // Keeps the sink and hands it to every test.
  virtual void set_sink(unit_test_sink* sink) = 0;  // 4
  // Frees every test and the collection.
  virtual void free() = 0;  // 5

 protected:
  ~unit_test_collection() = default;
};

// The export of a module with self-tests: a new collection that the caller
// frees with free().
using get_test_collection_fn = unit_test_collection* (*)();
