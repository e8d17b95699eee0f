// Constants of the platform's SDK headers that scripts use without defining
// them (window, dialog and control styles, virtual keys, version values).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace hb::rc {

std::optional<int64_t> builtin_constant(const std::string& name);
// Every name the compiler knows, with its value.
const std::unordered_map<std::string, int64_t>& builtin_constants();

}  // namespace hb::rc
