// A parent window for control tests: it records the notifications and
// owner-draw requests its controls send, and answers WM_MEASUREITEM.
#pragma once

#include <string>
#include <vector>

#include "windows.h"
#include <hb_testing.h>
#include "win/controls.h"
#include "win/dialog.h"

namespace ctest {

struct note {
  UINT msg;
  int id;
  int code;
};

struct parent_log {
  std::vector<note> notes;           // WM_COMMAND (code) and WM_HSCROLL/WM_VSCROLL (LOWORD)
  std::vector<DRAWITEMSTRUCT> draws;
  std::vector<UINT> measured;        // itemID of each WM_MEASUREITEM
  std::vector<ULONG_PTR> deleted;    // itemData of each WM_DELETEITEM
  UINT item_height = 20;
  int ctlcolor_static = 0;
};

inline parent_log& plog() {
  static parent_log l;
  return l;
}

inline LRESULT CALLBACK parent_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_COMMAND:
      plog().notes.push_back({m, LOWORD(w), HIWORD(w)});
      return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
      plog().notes.push_back({m, GetDlgCtrlID(reinterpret_cast<HWND>(l)), LOWORD(w)});
      return 0;
    case WM_DRAWITEM:
      plog().draws.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(l));
      return TRUE;
    case WM_MEASUREITEM: {
      auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
      plog().measured.push_back(mi->itemID);
      mi->itemHeight = plog().item_height + (mi->itemData ? static_cast<UINT>(mi->itemData) : 0);
      return TRUE;
    }
    case WM_DELETEITEM:
      plog().deleted.push_back(reinterpret_cast<DELETEITEMSTRUCT*>(l)->itemData);
      return TRUE;
    case WM_CTLCOLORSTATIC:
      ++plog().ctlcolor_static;
      break;
  }
  return DefWindowProcA(h, m, w, l);
}

inline HWND make_parent() {
  static bool registered = false;
  if (!registered) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = parent_proc;
    wc.lpszClassName = "HbCtlParent";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    RegisterClassA(&wc);
    registered = true;
  }
  plog() = parent_log{};
  HWND p = CreateWindowExA(0, "HbCtlParent", "parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 500, 400, nullptr,
                           nullptr, nullptr, nullptr);
  SetActiveWindow(p);
  return p;
}

inline HWND make_control(HWND parent, LPCSTR cls, LPCSTR text, DWORD style, int id, int x = 10, int y = 10,
                         int w = 150, int h = 24) {
  return CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                         reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
}

inline std::vector<int> codes(UINT msg = WM_COMMAND) {
  std::vector<int> out;
  for (const auto& n : plog().notes)
    if (n.msg == msg) out.push_back(n.code);
  return out;
}

inline std::string text_of(HWND h) {
  char buf[512];
  GetWindowTextA(h, buf, sizeof buf);
  return buf;
}

inline void click_at(HWND h, int x, int y) {
  POINT p{x, y};
  ClientToScreen(h, &p);
  HbInputClick(VK_LBUTTON, p.x, p.y);
  HbPumpMessages();
}

}  // namespace ctest
