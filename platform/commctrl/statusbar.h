// The status bar ("msctls_statusbar32"): parts with texts and icons along
// the bottom of its parent, and a size grip that sizes the top-level
// window. Its state and the functions of its parts (model, view geometry,
// painting, input, procedure), each in its own file.
#pragma once

#include <string>
#include <vector>

#include "commctrl/common.h"

namespace hb::cc::sb {

constexpr int kMaxParts = 256;
constexpr int kTopMargin = 2;  // above the parts
constexpr int kPartGap = 2;    // between two parts
constexpr int kTextInset = 3;  // from a part's edge to its icon or text
constexpr int kIconSize = 16;  // icons are shown small
constexpr int kIconGap = 2;    // between a part's icon and its text

struct part {
  int right = -1;  // the right edge; -1 reaches the bar's end
  std::string text;
  UINT type = 0;  // SBT_ drawing type
  HICON icon = nullptr;
  std::string tip;  // shown when the text is cut or the part shows only its icon (SBARS_TOOLTIPS)
};

struct statusbar {
  HWND hwnd = nullptr;
  HFONT font = nullptr;
  std::vector<part> parts{part{}};
  bool own_move = false;  // a move of the bar's own window is under way
  // Sizing the top-level window with the grip.
  bool sizing = false;
  POINT sizing_from{0, 0};  // screen
  SIZE sizing_start{0, 0};  // the top-level window's size then
  HWND tips = nullptr;      // with SBARS_TOOLTIPS
  int tip_part = -1;        // the part under the mouse
  std::string tip_shown;
};

statusbar* get(HWND hwnd);
DWORD style(const statusbar& sb);

// --- Model (sb_model.cpp) ---
BOOL set_parts(statusbar& sb, int count, const int* rights);
int get_parts(const statusbar& sb, int count, int* rights);
BOOL set_text(statusbar& sb, WPARAM which, LPCSTR text);
// SB_GETTEXTA and SB_GETTEXTLENGTHA: the length in the low word, the
// drawing type in the high word.
LRESULT get_text(const statusbar& sb, int index, LPSTR out);
LRESULT text_length(const statusbar& sb, int index);
BOOL set_icon(statusbar& sb, int index, HICON icon);

// --- View geometry (sb_view.cpp) ---
// The bar's height, from its font.
int height(const statusbar& sb);
RECT part_rect(const statusbar& sb, int index);
// The size grip's square at the bottom right; empty without SBARS_SIZEGRIP.
RECT grip_rect(const statusbar& sb);
// Lies along the bottom of the parent, as wide as its client area.
void align(statusbar& sb);

// The room for a part's text: inside its edges, right of its icon.
RECT text_rect(const statusbar& sb, int index);

// --- Tips (sb_tips.cpp): a part's tip text where its own is cut ---
void make_tips(statusbar& sb);
void destroy_tips(statusbar& sb);
LRESULT set_tip_text(statusbar& sb, int index, LPCSTR text);
LRESULT get_tip_text(const statusbar& sb, WPARAM which, LPSTR out);
void relay_to_tips(statusbar& sb, UINT msg, WPARAM wp, LPARAM lp);
LRESULT on_tip_notify(statusbar& sb, NMHDR* hdr);

// --- Painting (sb_paint.cpp) ---
void paint(statusbar& sb, HDC hdc);

// --- Input (sb_input.cpp): the size grip ---
bool on_button_down(statusbar& sb, POINT client);
void on_mouse_move(statusbar& sb);
void end_sizing(statusbar& sb);
bool set_cursor(statusbar& sb);

}  // namespace hb::cc::sb
