// The list view tests' parent and helpers to make a list view under it.
// The parent is the test kit's recording parent; it keeps the whole
// structure of the list view's and header's notifications.
#pragma once

#include <string>
#include <vector>

#include <windows.h>
#include <commctrl.h>
#include <hb_testing.h>
#include "hb_input.h"
#include "hb_pictures.h"
#include "hb_recording.h"
#include <windows.h>
#include <commctrl.h>

namespace lvtest {

using hbtest::has_color;
using hbtest::message;
using hbtest::pixel;
using hbtest::recording;
using hbtest::repaint;
using hbtest::screen_point;

// Builds the windows for the list view tests and wraps the common messages in short functions. A
// test first calls make_parent, which also tells the shared recording which structure belongs to
// which notification code, and then make_list under that parent. The wrappers fill the message
// structures and hand back plain values, and notes_of reads what the parent recorded. Apart from
// add_item, whose index is returned, the wrappers do not report a failed message.
inline HWND make_parent(int w = 400, int h = 300) {
  HWND parent = hbtest::make_parent(RECT{0, 0, w, h}, WS_POPUP | WS_VISIBLE);
  auto& r = recording();
  for (UINT code : {LVN_ITEMCHANGING, LVN_ITEMCHANGED, LVN_INSERTITEM, LVN_DELETEITEM, LVN_DELETEALLITEMS,
                    LVN_COLUMNCLICK})
    r.keep<NMLISTVIEW>(code);
  // Other controls send these codes too, the header for one, so the structure is kept for the list
  // view class alone.
  for (UINT code : {NM_CLICK, NM_DBLCLK, NM_RCLICK}) r.keep<NMITEMACTIVATE>(code, WC_LISTVIEWA);
  r.keep<NMLVDISPINFOA>(LVN_GETDISPINFOA);
  r.keep<NMLVCACHEHINT>(LVN_ODCACHEHINT);
  r.keep<NMLVODSTATECHANGE>(LVN_ODSTATECHANGED);
  r.keep<NMCUSTOMDRAW>(NM_CUSTOMDRAW);
  // The codes count down from HDN_FIRST as unsigned numbers, so HDN_TRACKW is the smaller one and
  // the loop runs upwards to HDN_ITEMCHANGINGA.
  for (UINT code = HDN_TRACKW; code <= HDN_ITEMCHANGINGA; ++code) r.keep<NMHEADERA>(code);
  return parent;
}

// For a child window the menu argument carries the control's id.
inline HWND make_list(HWND parent, DWORD style, int w = 400, int h = 300, int id = 100) {
  return CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | style, 0, 0, w, h, parent,
                         reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
}

inline void add_column(HWND list, int at, const char* text, int width, int fmt = LVCFMT_LEFT) {
  LVCOLUMNA c{};
  c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
  c.pszText = const_cast<LPSTR>(text);
  c.cx = width;
  c.fmt = fmt;
  SendMessageA(list, LVM_INSERTCOLUMNA, at, reinterpret_cast<LPARAM>(&c));
}

// Returns the index the row really got. In a sorted list it may differ from at, and it is -1 on
// failure.
inline int add_item(HWND list, int at, const char* text, LPARAM param = 0) {
  LVITEMA it{};
  it.mask = LVIF_TEXT | LVIF_PARAM;
  it.iItem = at;
  it.pszText = const_cast<LPSTR>(text);
  it.lParam = param;
  return static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&it)));
}

// The row goes in the message and the column in the structure. This message needs no mask.
inline void set_text(HWND list, int i, int sub, const char* text) {
  LVITEMA it{};
  it.iSubItem = sub;
  it.pszText = const_cast<LPSTR>(text);
  SendMessageA(list, LVM_SETITEMTEXTA, i, reinterpret_cast<LPARAM>(&it));
}

// The buffer starts zeroed, so the result is empty if nothing is written. Longer texts are cut to
// 255 characters.
inline std::string get_text(HWND list, int i, int sub) {
  char buf[256] = {};
  LVITEMA it{};
  it.iSubItem = sub;
  it.pszText = buf;
  it.cchTextMax = sizeof buf;
  SendMessageA(list, LVM_GETITEMTEXTA, i, reinterpret_cast<LPARAM>(&it));
  return buf;
}

// Bits in mask but not in state are cleared, and bits outside mask stay as they are. An index of
// -1 addresses all rows.
inline void set_state(HWND list, int i, UINT state, UINT mask) {
  LVITEMA it{};
  it.state = state;
  it.stateMask = mask;
  SendMessageA(list, LVM_SETITEMSTATE, i, reinterpret_cast<LPARAM>(&it));
}

inline UINT get_state(HWND list, int i, UINT mask) {
  return static_cast<UINT>(SendMessageA(list, LVM_GETITEMSTATE, i, mask));
}

// The wanted part goes in through left and is overwritten by the answer. If the message fails,
// left still holds that code, so i must be a valid row.
inline RECT item_rect(HWND list, int i, int code) {
  RECT r{};
  r.left = code;
  SendMessageA(list, LVM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r));
  return r;
}

// Here top carries the column and left the wanted part; both are overwritten by the answer.
inline RECT subitem_rect(HWND list, int i, int sub, int code) {
  RECT r{};
  r.top = sub;
  r.left = code;
  SendMessageA(list, LVM_GETSUBITEMRECT, i, reinterpret_cast<LPARAM>(&r));
  return r;
}

// The list view notifications with one code.
inline std::vector<message> notes_of(UINT code) { return recording().notifications(code); }

}  // namespace lvtest
