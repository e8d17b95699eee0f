// Accelerator tables and TranslateAcceleratorA.
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "resources/lookup.h"
#include "win/kernel.h"
#include "win/menu.h"

namespace {

struct Tables {
  std::mutex lock;
  std::unordered_map<HACCEL, std::vector<ACCEL>> by_handle;
  // A loaded table is shared: loading the same resource gives the same handle.
  std::map<const void*, HACCEL> loaded;
  uintptr_t next = 0;

  HACCEL add(std::vector<ACCEL> entries) {
    HACCEL h = reinterpret_cast<HACCEL>(0x4A000000u + 4 * ++next);
    by_handle[h] = std::move(entries);
    return h;
  }
};

Tables& tables() {
  static Tables* t = new Tables;
  return *t;
}

bool key_down(int vkey) { return GetKeyState(vkey) < 0; }

}  // namespace

HACCEL WINAPI LoadAcceleratorsA(HINSTANCE hInstance, LPCSTR lpTableName) {
  auto f = hb::res::find_resource(hInstance, RT_ACCELERATOR, lpTableName);
  if (!f) return nullptr;
  Tables& t = tables();
  std::lock_guard g(t.lock);
  auto it = t.loaded.find(f->data());
  if (it != t.loaded.end() && t.by_handle.count(it->second)) return it->second;
  std::vector<ACCEL> entries;
  // ACCELTABLEENTRY: flags, key, command, padding; 0x80 marks the last.
  for (DWORD at = 0; at + 8 <= f->size(); at += 8) {
    WORD w[3];
    std::memcpy(w, f->data() + at, sizeof w);
    entries.push_back(ACCEL{static_cast<BYTE>(w[0] & 0x7F), w[1], w[2]});
    if (w[0] & 0x80) break;
  }
  if (entries.empty()) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  HACCEL h = t.add(std::move(entries));
  t.loaded[f->data()] = h;
  return h;
}

HACCEL WINAPI CreateAcceleratorTableA(LPACCEL paccel, int cAccel) {
  if (!paccel || cAccel <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Tables& t = tables();
  std::lock_guard g(t.lock);
  return t.add(std::vector<ACCEL>(paccel, paccel + cAccel));
}

int WINAPI CopyAcceleratorTableA(HACCEL hAccelSrc, LPACCEL lpAccelDst, int cAccelEntries) {
  Tables& t = tables();
  std::lock_guard g(t.lock);
  auto it = t.by_handle.find(hAccelSrc);
  if (it == t.by_handle.end()) {
    SetLastError(ERROR_INVALID_ACCEL_HANDLE);
    return 0;
  }
  int count = static_cast<int>(it->second.size());
  if (!lpAccelDst) return count;
  int n = std::min(count, std::max(cAccelEntries, 0));
  std::copy(it->second.begin(), it->second.begin() + n, lpAccelDst);
  return n;
}

BOOL WINAPI DestroyAcceleratorTable(HACCEL hAccel) {
  Tables& t = tables();
  std::lock_guard g(t.lock);
  if (!t.by_handle.erase(hAccel)) {
    SetLastError(ERROR_INVALID_ACCEL_HANDLE);
    return FALSE;
  }
  for (auto it = t.loaded.begin(); it != t.loaded.end(); ++it) {
    if (it->second == hAccel) {
      t.loaded.erase(it);
      break;
    }
  }
  return TRUE;
}

int WINAPI TranslateAcceleratorA(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg) {
  if (!lpMsg) return 0;
  UINT m = lpMsg->message;
  bool key = m == WM_KEYDOWN || m == WM_SYSKEYDOWN;
  bool character = m == WM_CHAR || m == WM_SYSCHAR;
  if (!key && !character) return 0;
  std::vector<ACCEL> entries;
  {
    Tables& t = tables();
    std::lock_guard g(t.lock);
    auto it = t.by_handle.find(hAccTable);
    if (it == t.by_handle.end()) {
      SetLastError(ERROR_INVALID_ACCEL_HANDLE);
      return 0;
    }
    entries = it->second;
  }
  bool shift = key_down(VK_SHIFT), control = key_down(VK_CONTROL);
  bool alt = key_down(VK_MENU) || (lpMsg->lParam & (1 << 29)) || m == WM_SYSKEYDOWN || m == WM_SYSCHAR;
  for (const ACCEL& a : entries) {
    bool matches;
    if (a.fVirt & FVIRTKEY) {
      matches = key && a.key == lpMsg->wParam && ((a.fVirt & FSHIFT) != 0) == shift &&
                ((a.fVirt & FCONTROL) != 0) == control && ((a.fVirt & FALT) != 0) == alt;
    } else {
      // A character carries shift and control in its code; only alt tells.
      matches = character && a.key == lpMsg->wParam && ((a.fVirt & FALT) != 0) == alt;
    }
    if (!matches) continue;
    if (!IsWindow(hWnd)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    // The key belongs to the table either way; the command goes out only
    // when the window is enabled and its menu, brought up to date as for a
    // menu opening, does not show the command disabled.
    if (!IsWindowEnabled(hWnd)) return 1;
    if (HMENU menu = GetMenu(hWnd)) {
      UINT state = GetMenuState(menu, a.cmd, MF_BYCOMMAND);
      if (state != static_cast<UINT>(-1)) {
        SendMessageA(hWnd, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
        state = GetMenuState(menu, a.cmd, MF_BYCOMMAND);
        if (state != static_cast<UINT>(-1) && (state & (MF_GRAYED | MF_DISABLED))) return 1;
      }
    }
    SendMessageA(hWnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
    return 1;
  }
  return 0;
}
