// The memory the values of one engine hold: a counter that the strings a
// run builds are charged to, and the bound it keeps. Used by the engine's
// entry points; the values' allocator (value.h) charges and frees.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace hb::script {

struct value_meter {
  std::atomic<size_t> used{0};
  std::atomic<size_t> limit{0};  // bytes; 0 for none
  // The engine's own reference and one per block charged: a string may be
  // freed after its engine is gone.
  std::atomic<uint64_t> refs{1};

  void add_ref() { refs.fetch_add(1, std::memory_order_relaxed); }
  void release() {
    if (refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }
};

// Holds the engine's reference.
class meter_ref {
 public:
  meter_ref() : meter_(new value_meter) {}
  ~meter_ref() { meter_->release(); }
  meter_ref(const meter_ref&) = delete;
  meter_ref& operator=(const meter_ref&) = delete;
  value_meter* operator->() const { return meter_; }
  value_meter* get() const { return meter_; }

 private:
  value_meter* meter_;
};

// While it lives, the strings the calling thread builds are charged to the
// meter (the one before it comes back after).
class metered_scope {
 public:
  explicit metered_scope(value_meter* meter);
  ~metered_scope();
  metered_scope(const metered_scope&) = delete;
  metered_scope& operator=(const metered_scope&) = delete;

 private:
  value_meter* previous_;
};

}  // namespace hb::script
