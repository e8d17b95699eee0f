// The names the resource compiler knows have the values the platform's
// headers give them, so a script and the code beside it agree.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <type_traits>

#include <commctrl.h>
#include <windows.h>

#include "builtins.h"

namespace {

// A header's value as a number: integers as they are, resource types
// (MAKEINTRESOURCE pointers) as their ordinal.
template <class T>
int64_t value_of(T v) {
  if constexpr (std::is_pointer_v<T>) return static_cast<int64_t>(reinterpret_cast<uintptr_t>(v));
  else return static_cast<int64_t>(v);
}

// Every name of the compiler's table that the headers define, with the
// headers' value (generated from the table, see CMakeLists.txt).
const std::map<std::string, int64_t>& platform_values() {
  static const std::map<std::string, int64_t> values = {
#include "platform_values.inc"
  };
  return values;
}

TEST(CompilerConstants, AgreeWithThePlatformHeaders) {
  for (const auto& [name, value] : platform_values()) {
    auto known = hb::rc::builtin_constant(name);
    ASSERT_TRUE(known.has_value()) << name;
    // Resource values are 32 bits wide, whatever type the header gives.
    EXPECT_EQ(static_cast<uint32_t>(*known), static_cast<uint32_t>(value)) << name;
  }
}

TEST(CompilerConstants, TheHeadersDefineEveryFamilyTheScriptsUse) {
  const char* families[] = {"WS_", "WS_EX_", "DS_", "SS_", "BS_", "ES_", "LBS_", "CBS_", "SBS_", "VK_", "ID"};
  for (const char* prefix : families) {
    int compared = 0;
    for (const auto& [name, value] : platform_values())
      if (name.rfind(prefix, 0) == 0) ++compared;
    EXPECT_GT(compared, 0) << prefix;
  }
  EXPECT_GT(platform_values().size(), hb::rc::builtin_constants().size() * 3 / 4);
}

}  // namespace
