// The bars' tests: a recording parent that keeps the toolbar's custom-draw
// and tip records whole, button records, and the toolbars, rebar and
// status bar built as the system's windows build them (the grid's header
// bar, the viewer's frame, the column choosers).
#pragma once

#include <string>
#include <vector>

#include <commctrl.h>
#include <hb_testing.h>
#include <windows.h>
#include "bars_ids.h"
#include "hb_input.h"
#include "hb_pictures.h"
#include "hb_recording.h"

namespace barstest {

using hbtest::message;
using hbtest::recording;

inline HINSTANCE module() {
  return GetModuleHandleA(nullptr);
}

// A recording parent (a pop-up at the screen's origin) that keeps the whole
// custom-draw and tip records.
inline HWND make_parent(int w = 400, int h = 300, DWORD style = WS_POPUP | WS_VISIBLE) {
  HWND parent = hbtest::make_parent(RECT{0, 0, w, h}, style);
  recording().keep<NMTBCUSTOMDRAW>(NM_CUSTOMDRAW, TOOLBARCLASSNAMEA);
  recording().keep<NMTTDISPINFOA>(TTN_GETDISPINFOA);
  return parent;
}

inline TBBUTTON button(int image, int command, BYTE state = TBSTATE_ENABLED,
                       BYTE style = BTNS_BUTTON, INT_PTR string = -1) {
  TBBUTTON b{};
  b.iBitmap = image;
  b.idCommand = command;
  b.fsState = state;
  b.fsStyle = style;
  b.iString = string;
  return b;
}

inline TBBUTTON separator() {
  return button(0, 0, 0, BTNS_SEP);
}

inline RECT button_rect(HWND tb, int command) {
  RECT r{};
  SendMessageA(tb, TB_GETRECT, static_cast<WPARAM>(command), reinterpret_cast<LPARAM>(&r));
  return r;
}

inline POINT centre(const RECT& r) {
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

inline SIZE max_size(HWND tb) {
  SIZE s{};
  SendMessageA(tb, TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&s));
  return s;
}

inline int state_of(HWND tb, int command) {
  return static_cast<int>(SendMessageA(tb, TB_GETSTATE, command, 0));
}

inline void set_data(HWND tb, int command, DWORD_PTR data) {
  TBBUTTONINFOA bi{};
  bi.cbSize = sizeof bi;
  bi.dwMask = TBIF_LPARAM;
  bi.lParam = data;
  SendMessageA(tb, TB_SETBUTTONINFOA, command, reinterpret_cast<LPARAM>(&bi));
}

inline std::vector<message> commands_from(HWND from) {
  std::vector<message> out;
  for (auto& m : recording().received(WM_COMMAND))
    if (m.from == from) out.push_back(m);
  return out;
}

// The grid's header bar toolbar for a user filter: a flat list-style text
// toolbar whose four images are blank room that the bar paints itself.
constexpr int kRefresh = 10021, kEditFilter = 31001, kRemoveFilter = 31002;
inline HWND make_header_toolbar(HWND parent) {
  HWND tb = CreateWindowExA(0, TOOLBARCLASSNAMEA, nullptr,
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | TBSTYLE_LIST | TBSTYLE_FLAT |
                                CCS_NODIVIDER | CCS_NORESIZE | CCS_TOP,
                            0, 0, 0, 0, parent, reinterpret_cast<HMENU>(1002), module(), nullptr);
  TBADDBITMAP none{module(), 0};  // no such bitmap: four blank images
  SendMessageA(tb, TB_ADDBITMAP, 4, reinterpret_cast<LPARAM>(&none));
  for (UINT id : {IDS_REFRESH, IDS_ADD_FILTER, IDS_EDIT_FILTER, IDS_REMOVE_FILTER})
    SendMessageA(tb, TB_ADDSTRINGA, reinterpret_cast<WPARAM>(module()), id);
  // The toolbar's own record size (the 32-bit platform's record has 20 bytes).
  SendMessageA(tb, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  TBBUTTON b[] = {button(0, kRefresh, 0, BTNS_SHOWTEXT, 0),
                  button(2, kEditFilter, TBSTATE_ENABLED, BTNS_SHOWTEXT, 2),
                  button(3, kRemoveFilter, TBSTATE_ENABLED, BTNS_SHOWTEXT, 3)};
  SendMessageA(tb, TB_ADDBUTTONSA, 3, reinterpret_cast<LPARAM>(b));
  SetWindowLongA(tb, GWL_STYLE, GetWindowLongA(tb, GWL_STYLE) & ~TBSTYLE_TRANSPARENT);
  for (const TBBUTTON& x : b) set_data(tb, x.idCommand, static_cast<DWORD_PTR>(x.iBitmap + 1));
  SIZE s = max_size(tb);
  MoveWindow(tb, 3, 3, s.cx, s.cy, TRUE);
  return tb;
}

// The viewer's bars: a rebar with one band holding a flat toolbar of nine
// 32 x 32 entries (seven buttons, two separators); each button's data is 1
// + its icon's index.
constexpr int kBack = 32778, kForward = 32779, kUpLevel = 32780, kShowConsole = 32781,
              kExport = 32794, kLiveLog = 32795, kContextHelp = 32801;
struct viewer_bars {
  HWND rebar = nullptr;
  HWND toolbar = nullptr;
};
inline viewer_bars make_viewer_bars(HWND frame) {
  viewer_bars v;
  v.rebar =
      CreateWindowExA(WS_EX_TOOLWINDOW, REBARCLASSNAMEA, nullptr,
                      WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | RBS_AUTOSIZE |
                          RBS_VARHEIGHT | CCS_NODIVIDER | CCS_NOPARENTALIGN | CCS_TOP,
                      0, 0, 0, 0, frame, nullptr, module(), nullptr);
  TBBUTTON b[] = {button(0, kBack),
                  button(1, kForward),
                  separator(),
                  button(2, kUpLevel),
                  button(3, kShowConsole, TBSTATE_ENABLED, BTNS_CHECK),
                  button(4, kExport),
                  button(5, kLiveLog, TBSTATE_ENABLED, BTNS_CHECK),
                  separator(),
                  button(6, kContextHelp)};
  // The toolbar's own record size (the 32-bit platform's record has 20 bytes).
  v.toolbar = CreateToolbarEx(v.rebar, 0x50008945, 1000, 0, nullptr, 0, b, 9, 32, 32, 0, 0,
                              sizeof(TBBUTTON));
  if (!v.toolbar) return v;
  RECT tr{};
  GetWindowRect(v.toolbar, &tr);
  REBARBANDINFOA band{};
  band.cbSize = sizeof band;
  band.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE;
  band.fStyle = RBBS_CHILDEDGE;
  band.hwndChild = v.toolbar;
  band.cyMinChild = static_cast<UINT>(tr.bottom - tr.top + 8);
  band.cx = 500;
  SendMessageA(v.rebar, RB_INSERTBANDA, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&band));
  for (const TBBUTTON& x : b)
    if (!(x.fsStyle & BTNS_SEP))
      set_data(v.toolbar, x.idCommand, static_cast<DWORD_PTR>(x.iBitmap + 1));
  return v;
}

// A column chooser's flat toolbar over its placeholder: three 16 x 15
// images of bitmap 175 (blank, up, down) and a button for each.
inline HWND make_chooser_toolbar(HWND parent, RECT over, int id, int first, int up, int down) {
  HWND tb =
      CreateWindowExA(0, TOOLBARCLASSNAMEA, nullptr,
                      WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | CCS_NODIVIDER | CCS_NORESIZE,
                      over.left, over.top, over.right - over.left, over.bottom - over.top, parent,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), module(), nullptr);
  // The toolbar's own record size (the 32-bit platform's record has 20 bytes).
  SendMessageA(tb, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  SendMessageA(tb, TB_SETBITMAPSIZE, 0, MAKELPARAM(16, 15));
  TBADDBITMAP arrows{module(), IDB_ARROWS};
  SendMessageA(tb, TB_ADDBITMAP, 3, reinterpret_cast<LPARAM>(&arrows));
  TBBUTTON b[] = {button(0, first), button(1, up), button(2, down)};
  SendMessageA(tb, TB_ADDBUTTONSA, 3, reinterpret_cast<LPARAM>(b));
  return tb;
}

// The custom-draw records the toolbar sent, oldest first.
inline std::vector<NMTBCUSTOMDRAW> custom_draws(HWND tb) {
  std::vector<NMTBCUSTOMDRAW> out;
  for (auto& n : recording().notifications(NM_CUSTOMDRAW))
    if (n.from == tb) out.push_back(n.as<NMTBCUSTOMDRAW>());
  return out;
}

}  // namespace barstest
