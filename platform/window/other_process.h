// What another process asks of one of this process's top-level windows
// (restore it, bring it forward, make it topmost or not, name its last
// active pop-up), as the platform lets any process do: the request travels
// as a message the window's own thread answers before its procedure sees
// anything; and the record of each window's last active pop-up that the
// answers read.
#pragma once

#include "win/user.h"

namespace hb::win {

// The requests, in the range of messages the platform keeps for itself.
constexpr UINT kRequestShowWindow = 0x03A0;       // wparam: the show command
constexpr UINT kRequestForeground = 0x03A1;
constexpr UINT kRequestLastActivePopup = 0x03A2;  // answers the pop-up's handle
constexpr UINT kRequestTopmost = 0x03A3;          // wparam: TRUE topmost, FALSE not

// On the window's thread: true when msg is a request, answered in result.
bool answer_window_request(HWND hwnd, UINT msg, WPARAM wparam, LRESULT& result);
// Asks the process that owns hwnd; false (last error set) when it cannot
// answer in time.
bool request_of_owner(HWND hwnd, UINT request, WPARAM wparam, LRESULT* result);

// Activation of a top-level window: it becomes its root owner's last active
// pop-up (or the owner's own, when it is the owner).
void note_activated(HWND hwnd);
// The last active pop-up of a top-level window of this process without an
// owner; the window itself when it has none that still shows.
HWND last_active_popup(HWND hwnd);

}  // namespace hb::win
