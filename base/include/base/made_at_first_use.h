// A module's object made at its first use and freed when the module is
// unloaded. Not a static object: at the end of the process the loader's
// detach may run after the statics' destructors, and the object must still
// be there; so it is freed only by take(), at an unload.
#pragma once

#include <atomic>
#include <memory>

template <class T>
class made_at_first_use {
 public:
  constexpr made_at_first_use() = default;
  made_at_first_use(const made_at_first_use&) = delete;
  made_at_first_use& operator=(const made_at_first_use&) = delete;

  T& get() {
    T* made = made_.load(std::memory_order_acquire);
    if (made) return *made;
    auto* fresh = new T;
    if (made_.compare_exchange_strong(made, fresh, std::memory_order_acq_rel)) return *fresh;
    delete fresh;  // another thread made it first
    return *made;
  }
  // The object when made, without making it.
  T* made() const { return made_.load(std::memory_order_acquire); }
  // Hands the object over to be freed; the next get() makes a new one.
  std::unique_ptr<T> take() { return std::unique_ptr<T>(made_.exchange(nullptr, std::memory_order_acq_rel)); }

 private:
  std::atomic<T*> made_{nullptr};
};
