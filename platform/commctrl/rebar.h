// The rebar ("ReBarWindow32"): bands in rows, each holding a child window;
// the bar's height follows its bands. Its state and the functions of its
// parts (model, view geometry, painting, procedure), each in its own file;
// it takes no input of its own (no grippers), so it has no input part.
#pragma once

#include <vector>

#include "commctrl/common.h"

namespace hb::cc::rb {

constexpr int kDividerHeight = 2;  // the line along the top without CCS_NODIVIDER
constexpr int kChildEdge = 2;      // above and below the child of an RBBS_CHILDEDGE band
constexpr int kBandInset = 2;      // left and right of a band's child

struct band {
  UINT style = 0;
  HWND child = nullptr;
  UINT min_width = 0, min_height = 0;  // cxMinChild, cyMinChild
  UINT width = 0;                      // cx
  UINT id = 0;
  LPARAM param = 0;
  RECT rect{0, 0, 0, 0};  // laid out by the view
};

struct rebar {
  HWND hwnd = nullptr;
  std::vector<band> bands;
  int bar_height = 0;    // the height last told to the parent
  bool placing = false;  // the rebar is sizing itself
};

rebar* get(HWND hwnd);
DWORD style(const rebar& rb);

// --- Model (rb_model.cpp) ---
BOOL insert_band(rebar& rb, int at, const REBARBANDINFOA* in);

// --- View geometry (rb_view.cpp) ---
// Lays the bands out in the current width and places their children;
// returns the bar's height.
int layout(rebar& rb);
// The height the bands need, without placing anything.
int bar_height(const rebar& rb);
// Takes the bands' height (and, aligned to the parent, its top or bottom
// and width) and tells the parent when the height changed.
void fit_to_bands(rebar& rb);

// --- Painting (rb_paint.cpp) ---
void paint(rebar& rb, HDC hdc);
void erase(rebar& rb, HDC hdc);

}  // namespace hb::cc::rb
