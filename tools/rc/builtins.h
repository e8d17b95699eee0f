// Constants of the platform's SDK headers that scripts use without defining
// them (window, dialog and control styles, virtual keys, version values).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace hb::rc {

std::optional<int64_t> builtin_constant(const std::string& name);

}  // namespace hb::rc
