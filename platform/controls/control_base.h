// What the standard controls share: their state behind the first window
// word, notifications to the parent, fonts and colours.
#pragma once

#include <string>

#include "controls/control_messages.h"
#include "win/controls.h"
#include "win/dialog.h"
#include "win/gdi.h"
#include "win/kernel.h"

namespace hb::ctl {

// Each control keeps a C++ object behind window word 0, made at
// WM_NCCREATE and deleted at WM_NCDESTROY.
template <class T>
T* state(HWND hwnd) {
  return reinterpret_cast<T*>(GetWindowLongPtrA(hwnd, 0));
}
template <class T>
T* attach(HWND hwnd) {
  auto* s = new T;
  SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(s));
  return s;
}
template <class T>
void detach(HWND hwnd) {
  delete state<T>(hwnd);
  SetWindowLongPtrA(hwnd, 0, 0);
}

inline DWORD style_of(HWND hwnd) { return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)); }
inline int id_of(HWND hwnd) { return GetDlgCtrlID(hwnd); }

// The brush (and colours set in dc) that the parent chooses for a control.
HBRUSH control_brush(HWND hwnd, HDC dc, UINT ctlcolor_msg);
// The font a control draws with (WM_SETFONT's, else the GUI font).
HFONT font_or_default(HFONT f);
// The window text as a string.
std::string window_text(HWND hwnd);
// Registers one class for every module.
void register_control_class(const char* name, WNDPROC proc, UINT style, HCURSOR cursor = nullptr);
// Text height of a font.
int font_height(HFONT font);
// The paint messages of a control that paints all of its client area:
// WM_ERASEBKGND leaves the background to the paint, and WM_PAINT hands the
// window's device context to `paint`.
LRESULT paint_message(HWND hwnd, UINT msg, void (*paint)(HWND, HDC));

// The classes.
LRESULT CALLBACK static_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK button_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK edit_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK listbox_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK combobox_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK comboboxex_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK scrollbar_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK updown_proc(HWND, UINT, WPARAM, LPARAM);

// The list box of a combo box sends its notifications and owner-draw
// requests to the combo box (its "notify target") instead of its parent.
HWND list_notify_target(HWND list);
// The drop-down list tells its combo box that the mouse button went up
// over it (the pick that closes the list).
constexpr UINT kComboListPicked = 0x7F01;

}  // namespace hb::ctl
