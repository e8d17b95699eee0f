// Growable heap buffer: the block comes from malloc and is released with
// free, so it can be handed to and taken from C code unchanged.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

template <class T>
class _ptr_t {
 public:
  // Growth step of the buffer's own operations.
  static constexpr int32_t step = 100;

  int32_t size = 0;      // elements in use
  int32_t capacity = 0;  // elements allocated
  T* data = nullptr;

  _ptr_t() = default;
  explicit _ptr_t(int32_t count) {
    if (count > 0) {
      reserve_exact(round_up(count, step));
      size = count;
    }
  }
  _ptr_t(const _ptr_t&) = delete;
  _ptr_t& operator=(const _ptr_t&) = delete;
  _ptr_t(_ptr_t&& other) noexcept { take(other); }
  _ptr_t& operator=(_ptr_t&& other) noexcept {
    if (this != &other) {
      clear();
      take(other);
    }
    return *this;
  }
  virtual ~_ptr_t() { std::free(data); }

  void clear() {
    std::free(data);
    data = nullptr;
    size = 0;
    capacity = 0;
  }

  // Room for n elements; a new block keeps the old elements in use.
  T* set_length(int32_t n, int32_t grow_step) {
    if (n < capacity) {
      size = n;
      return data;
    }
    int32_t cap = round_up(n, grow_step > 0 ? grow_step : 1);
    if (cap > 0) {
      T* block = static_cast<T*>(std::malloc(sizeof(T) * cap));
      if (data && size > 0) std::memcpy(block, data, sizeof(T) * size);
      std::free(data);
      data = block;
      capacity = cap;
    }
    size = n;
    return data;
  }

  // Grows to n elements, the added ones zeroed; never shrinks.
  T* extend(int32_t n) {
    if (size >= n) return data;
    int32_t old = size;
    set_length(n, step);
    std::memset(data + old, 0, sizeof(T) * (n - old));
    return data;
  }

 protected:
  static int32_t round_up(int32_t n, int32_t s) { return (n + s - 1) / s * s; }

  void reserve_exact(int32_t cap) {
    data = static_cast<T*>(std::malloc(sizeof(T) * cap));
    capacity = cap;
  }

 private:
  void take(_ptr_t& other) {
    data = other.data;
    size = other.size;
    capacity = other.capacity;
    other.data = nullptr;
    other.size = other.capacity = 0;
  }
};
