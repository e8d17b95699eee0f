// The script engine's values: the variant kinds the script language keeps
// (Empty, Integer, Long, Double, String, Boolean). Used by the engine, its
// built-ins and whoever embeds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace hb::script {

// The storage of the values' strings. What a run builds counts against the
// memory bound of the engine that runs (engine::set_memory_limit), until
// it is freed, wherever that happens; outside a run nothing counts.
void* allocate_text(size_t bytes);
void free_text(void* block, size_t bytes) noexcept;

template <class T>
struct text_allocator {
  using value_type = T;
  text_allocator() = default;
  template <class U>
  text_allocator(const text_allocator<U>&) noexcept {}
  T* allocate(size_t n) { return static_cast<T*>(allocate_text(n * sizeof(T))); }
  void deallocate(T* p, size_t n) noexcept { free_text(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const text_allocator<U>&) const noexcept {
    return true;
  }
};

// A value's string.
using text = std::basic_string<char16_t, std::char_traits<char16_t>, text_allocator<char16_t>>;

// The kinds, numbered as the language's VarType reports them.
enum class kind : uint8_t { empty = 0, integer = 2, long_ = 3, double_ = 5, string = 8, boolean = 11 };

struct value {
  kind type = kind::empty;
  int32_t i = 0;       // integer (16-bit range), long, boolean (-1 or 0)
  double d = 0;        // double
  text s;              // string

  value() = default;
  value(const value&) = default;
  value(value&&) noexcept = default;
  // An assignment lets go of the string the value held, whatever it gets
  // instead: a variable set to "" keeps no buffer of its old text.
  value& operator=(const value& o) {
    if (this != &o) {
      text copy(o.s);
      type = o.type;
      i = o.i;
      d = o.d;
      s.swap(copy);
    }
    return *this;
  }
  value& operator=(value&& o) noexcept {
    text old;
    old.swap(s);
    s.swap(o.s);
    type = o.type;
    i = o.i;
    d = o.d;
    return *this;
  }

  static value integer(int32_t v) { value r; r.type = kind::integer; r.i = v; return r; }
  static value long_(int32_t v) { value r; r.type = kind::long_; r.i = v; return r; }
  static value double_(double v) { value r; r.type = kind::double_; r.d = v; return r; }
  static value boolean(bool v) { value r; r.type = kind::boolean; r.i = v ? -1 : 0; return r; }
  static value string(text v) {
    value r;
    r.type = kind::string;
    r.s = std::move(v);
    return r;
  }
  static value string(std::u16string_view v) { return string(text(v)); }
  static value string(const char16_t* v) { return string(text(v)); }
};

// Longest string the engine builds, in UTF-16 units; longer results are
// refused before they are allocated.
inline constexpr size_t kMaxStringLength = size_t(1) << 26;

}  // namespace hb::script
