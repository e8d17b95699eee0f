// The reference-counted base of the objects that modules hand one another
// (rule storages, rules, the protocol lists of hb_log's filters and hb_cmn's
// dialogs). Header-only: each module builds its own objects over it, and
// every other module reaches them through the three virtual operations.
#pragma once

#include <cstdint>

class reference_counter_impl {
 public:
  // A new object starts with one reference, its creator's.
  reference_counter_impl() = default;
  reference_counter_impl(const reference_counter_impl&) = delete;
  reference_counter_impl& operator=(const reference_counter_impl&) = delete;

  // The count after the call.
  virtual int32_t add_ref() { return ++ref_count; }
  // At 0 the object deletes itself through its deleting destructor.
  virtual int32_t release() {
    int32_t left = --ref_count;
    if (left == 0) delete this;
    return left;
  }
  virtual ~reference_counter_impl() = default;

 protected:
  // A plain counter: such objects are used by one thread at a time.
  int32_t ref_count = 1;
};
