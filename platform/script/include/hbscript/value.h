// The script engine's values: the variant kinds the script language keeps
// (Empty, Integer, Long, Double, String, Boolean). Used by the engine, its
// built-ins and whoever embeds it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hb::script {

// The kinds, numbered as the language's VarType reports them.
enum class kind : uint8_t { empty = 0, integer = 2, long_ = 3, double_ = 5, string = 8, boolean = 11 };

struct value {
  kind type = kind::empty;
  int32_t i = 0;       // integer (16-bit range), long, boolean (-1 or 0)
  double d = 0;        // double
  std::u16string s;    // string

  static value integer(int32_t v) { value r; r.type = kind::integer; r.i = v; return r; }
  static value long_(int32_t v) { value r; r.type = kind::long_; r.i = v; return r; }
  static value double_(double v) { value r; r.type = kind::double_; r.d = v; return r; }
  static value boolean(bool v) { value r; r.type = kind::boolean; r.i = v ? -1 : 0; return r; }
  static value string(std::u16string v) { value r; r.type = kind::string; r.s = std::move(v); return r; }
};

// Longest string the engine builds, in UTF-16 units; longer results are
// refused before they are allocated.
inline constexpr size_t kMaxStringLength = size_t(1) << 26;

}  // namespace hb::script
