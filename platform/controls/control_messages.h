// Typed helpers for the messages of the layer's own controls: crackers that
// read a message's parameters and senders that pass records and notices on,
// so that the casts between WPARAM, LPARAM and what they carry live here.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "win/controls.h"
#include "win/dialog.h"
#include "win/kernel.h"

namespace hb::ctl {

// --- Reading a message's parameters ---

// The client point of a mouse message.
inline POINT lparam_point(LPARAM lp) { return POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}; }
// A parameter that carries a signed index or count.
inline int wparam_int(WPARAM wp) { return static_cast<int>(wp); }
inline int lparam_int(LPARAM lp) { return static_cast<int>(lp); }
// A parameter that carries a pointer to a record.
template <class T>
T* lparam_as(LPARAM lp) {
  return reinterpret_cast<T*>(lp);
}
template <class T>
T* wparam_as(WPARAM wp) {
  return reinterpret_cast<T*>(wp);
}
// WM_SETFONT: the font, and whether to redraw at once.
inline HFONT wparam_font(WPARAM wp) { return reinterpret_cast<HFONT>(wp); }
inline bool lparam_redraw(LPARAM lp) { return LOWORD(lp) != 0; }
// WM_COMMAND: the notification code and the control that sent it.
inline UINT command_code(WPARAM wp) { return HIWORD(wp); }
inline HWND command_sender(LPARAM lp) { return reinterpret_cast<HWND>(lp); }
// Whether a key is held down now (shift, control, alt).
inline bool key_held(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

// --- Sending ---

// A message whose answer is an index or a count.
inline int send_int(HWND to, UINT msg, WPARAM wp = 0, LPARAM lp = 0) {
  return static_cast<int>(SendMessageA(to, msg, wp, lp));
}
// A message that carries a pointer to a record or a text.
template <class T>
LRESULT send_ptr(HWND to, UINT msg, WPARAM wp, T* p) {
  return SendMessageA(to, msg, wp, reinterpret_cast<LPARAM>(p));
}
// An owner-draw record (WM_DRAWITEM, WM_MEASUREITEM, WM_DELETEITEM,
// WM_COMPAREITEM) to the window that draws the control's items.
template <class T>
LRESULT send_owner_record(HWND owner, UINT msg, T& record) {
  return SendMessageA(owner, msg, record.CtlID, reinterpret_cast<LPARAM>(&record));
}
// WM_COMMAND with a notification code from a control to its parent (or to
// target).
inline void notify(HWND hwnd, UINT code, HWND target = nullptr) {
  HWND to = target ? target : GetParent(hwnd);
  if (!to) return;
  SendMessageA(to, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code), reinterpret_cast<LPARAM>(hwnd));
}

// --- Answering ---

// WM_GETTEXT: copies text into the caller's buffer of `size` chars, always
// terminated; returns the characters copied.
inline LRESULT answer_get_text(const std::string& text, WPARAM size, LPARAM buffer) {
  auto* buf = reinterpret_cast<char*>(buffer);
  if (!buf || !size) return 0;
  size_t n = std::min(text.size(), static_cast<size_t>(size) - 1);
  std::memcpy(buf, text.data(), n);
  buf[n] = 0;
  return static_cast<LRESULT>(n);
}

}  // namespace hb::ctl
