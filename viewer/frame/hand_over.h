// The single-instance hand-over between two viewers: a second start writes
// its command line as UTF-16 into a named section guarded by a named mutex
// and sends the running frame message 1124 (wParam the size, lParam the
// tick that names the section). Used by viewer_main and the frame.
#pragma once

#include <windows.h>

#include <string>

// The fixed name every viewer build uses; the section adds the tick.
inline constexpr char hand_over_name[] = "7C3E1B52-4A9D-4F08-B6E2-91D05A7F3C64";

std::string hand_over_section_name(DWORD tick);
// Sends the command line to the running viewer's window (restored and
// brought to the front first); nothing is sent for an empty line.
void hand_over_command_line(HWND running, const char* command_line);
// Reads a handed-over text: at most size bytes of the section, up to its
// terminator or the last whole code unit; empty when nothing can be read.
std::string read_hand_over(WPARAM size, LPARAM tick);
// The text of a view of size bytes, up to the terminator or the last whole code unit.
std::u16string hand_over_text(const void* view, size_t size);
