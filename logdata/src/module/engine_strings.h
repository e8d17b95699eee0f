// Texts of the engine's string table, with the English text standing in
// when the module carries no table of its own (a program linking the engine
// directly).
#pragma once

#include <windows.h>

#include "base/string.h"

namespace engine_string {
constexpr UINT error_description = 2;
constexpr UINT error_caption = 3;
constexpr UINT please_repair = 10;
constexpr UINT cannot_repair = 13;
constexpr UINT cannot_create = 14;
}  // namespace engine_string

_string engine_text(UINT id);
