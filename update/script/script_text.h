// The text of an install script as the engine runs it: UTF-16LE after the
// bytes FF FE, otherwise the system code page. Used by the script runner
// and call_script.
#pragma once

#include <cstddef>
#include <string>

// False when the converted text cannot be held.
bool script_text(const char* bytes, size_t size, std::u16string& text);
