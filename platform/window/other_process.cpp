// Requests of other processes for this process's top-level windows, and the
// last active pop-up of each window they read.
#include "window/other_process.h"

#include <map>
#include <mutex>

#include "window/internal.h"

namespace hb::win {
namespace {

// How long a request waits for the owner; a hung owner is not waited for.
constexpr UINT kRequestTimeoutMs = 5000;

std::mutex g_popups_lock;
std::map<HWND, HWND>& last_popups() {
  static auto* m = new std::map<HWND, HWND>;
  return *m;
}

HWND root_owner(HWND hwnd) {
  HWND h = hwnd;
  for (int depth = 0; depth < 64; ++depth) {  // an owner chain is short; a cycle is not followed
    HWND owner = GetWindow(h, GW_OWNER);
    if (!owner) return h;
    h = owner;
  }
  return h;
}

}  // namespace

void note_activated(HWND hwnd) {
  if (!hwnd) return;
  HWND owner = root_owner(hwnd);
  std::lock_guard<std::mutex> g(g_popups_lock);
  last_popups()[owner] = hwnd;
}

HWND last_active_popup(HWND hwnd) {
  if (GetWindow(hwnd, GW_OWNER) || (GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD)) return hwnd;
  HWND popup = nullptr;
  {
    std::lock_guard<std::mutex> g(g_popups_lock);
    auto& m = last_popups();
    for (auto it = m.begin(); it != m.end();) {  // forget windows that are gone
      if (IsWindow(it->first) && IsWindow(it->second)) ++it;
      else it = m.erase(it);
    }
    auto it = m.find(hwnd);
    if (it != m.end()) popup = it->second;
  }
  if (!popup || popup == hwnd || !IsWindowVisible(popup) || root_owner(popup) != hwnd) return hwnd;
  return popup;
}

bool answer_window_request(HWND hwnd, UINT msg, WPARAM wparam, LRESULT& result) {
  switch (msg) {
    case kRequestShowWindow:
      result = ShowWindow(hwnd, static_cast<int>(wparam));
      return true;
    case kRequestForeground:
      result = SetForegroundWindow(hwnd);
      return true;
    case kRequestTopmost:
      result = SetWindowPos(hwnd, wparam ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                            SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      return true;
    case kRequestLastActivePopup:
      result = static_cast<LRESULT>(HbHwndToU32(last_active_popup(hwnd)));
      return true;
    default:
      return false;
  }
}

bool request_of_owner(HWND hwnd, UINT request, WPARAM wparam, LRESULT* result) {
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutA(hwnd, request, wparam, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, kRequestTimeoutMs, &answer))
    return false;
  if (result) *result = static_cast<LRESULT>(answer);
  return true;
}

}  // namespace hb::win

using namespace hb::win;

HWND WINAPI GetLastActivePopup(HWND hwnd) {
  if (!IsWindow(hwnd)) return hb::fail(ERROR_INVALID_WINDOW_HANDLE, nullptr);
  if (find_window(hwnd)) return last_active_popup(hwnd);
  LRESULT answer = 0;
  if (!request_of_owner(hwnd, kRequestLastActivePopup, 0, &answer) || !answer) return hwnd;
  return HbU32ToHwnd(static_cast<uint32_t>(answer));
}
