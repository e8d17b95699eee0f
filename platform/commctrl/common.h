// Shared helpers of the common controls: class registration, notifications
// to the parent, the control font and a few drawing helpers.
#pragma once

#include <string>

#include "win/commctrl.h"

namespace hb::cc {

// Registers the list view, header and tool tip classes once per process.
void register_classes();

// Sends WM_NOTIFY from a control to `to` (its parent when null), filling the
// header's sender, id and code; returns the answer.
LRESULT notify(HWND from, NMHDR* hdr, UINT code, HWND to = nullptr);
// The control's parent window that hears its notifications.
HWND notify_target(HWND from);

// The font of a control when none was set (the stock GUI font).
HFONT default_font();
// Height of a text line in the font.
int text_height(HFONT font);
// Width of a text in the font (single line, no prefixes).
int text_width(HDC hdc, const std::string& text);
int text_width(HFONT font, const std::string& text);
// A new bold font of the same face and size (the caller deletes it).
HFONT bold_variant(HFONT font);

// A tool tip over the whole of `owner` whose text the owner gives on
// TTN_GETDISPINFOA (label tips of the list and tree views); null on failure.
HWND create_callback_tips(HWND owner);

// Fills a rectangle with a colour.
void fill(HDC hdc, const RECT& r, COLORREF color);
// A one-pixel line in a colour.
void line(HDC hdc, int x1, int y1, int x2, int y2, COLORREF color);

// Unchecked and checked boxes (state images 1 and 2 of the list and tree
// views' check boxes); the caller destroys the list.
HIMAGELIST make_check_images();

// Copies text into a caller's buffer of `size` chars, always terminated;
// returns the characters copied.
int copy_text(const std::string& text, LPSTR buffer, int size);

// Window procedures of the controls.
LRESULT CALLBACK listview_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK header_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK tooltip_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK comboboxex_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK updown_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK toolbar_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK rebar_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK statusbar_proc(HWND, UINT, WPARAM, LPARAM);

// Private messages between the controls.
constexpr UINT kLvRelayout = LVM_FIRST + 0xF0;  // header order/widths changed

}  // namespace hb::cc
