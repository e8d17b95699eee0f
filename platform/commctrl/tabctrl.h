// The tab control ("SysTabControl32"): its state and the functions of its
// parts (model, view geometry, painting, input), each in its own file.
#pragma once

#include <string>
#include <vector>

#include "commctrl/common.h"
#include "win/tabctrl.h"

namespace hb::cc::tab {

struct item {
  std::string text;
  LPARAM param = 0;
  int image = -1;
  DWORD state = 0;
};

struct tab_state {
  HWND hwnd = nullptr;
  std::vector<item> items;
  int current = -1;
  HFONT font = nullptr;
};

tab_state* get(HWND hwnd);
DWORD style(const tab_state& s);

// --- Model (tab_model.cpp) ---
int insert_item(tab_state& s, int at, const TCITEMA* in);
bool get_item(const tab_state& s, int i, TCITEMA* io);
// TCM_SETCURSEL: silent; answers the previous selection, -1 when i is no tab.
int set_cur_sel(tab_state& s, int i);
// A change the user makes: TCN_SELCHANGING (which may refuse), then TCN_SELCHANGE.
bool user_select(tab_state& s, int i);

// --- View geometry (tab_view.cpp) ---
int tab_height(const tab_state& s);
// A tab's place in the row (the selected one is drawn larger around it).
bool item_rect(const tab_state& s, int i, RECT* out);
int hit_test(const tab_state& s, POINT p);
// TCM_ADJUSTRECT: window to display area, or back when larger.
void adjust_rect(const tab_state& s, bool larger, RECT* r);

// --- Painting (tab_paint.cpp) ---
void paint(HWND hwnd, HDC hdc);

// --- Input (tab_input.cpp) ---
void on_button_down(tab_state& s, POINT p);
void on_key_down(tab_state& s, WPARAM key);

}  // namespace hb::cc::tab

namespace hb::cc {

// The window procedure of the class, registered at the platform attach.
LRESULT CALLBACK tabctrl_proc(HWND, UINT, WPARAM, LPARAM);

}  // namespace hb::cc
