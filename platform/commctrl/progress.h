// The progress bar ("msctls_progress32"): its state and the functions of its
// parts (model, view geometry, painting), each in its own file. It takes no
// input.
#pragma once

#include "commctrl/common.h"
#include "win/progress.h"

namespace hb::cc::pb {

struct progress_state {
  HWND hwnd = nullptr;
  int low = 0, high = 100, pos = 0;
};

progress_state* get(HWND hwnd);

// --- Model (progress_model.cpp): each answers what the message answers ---
LRESULT set_range(progress_state& s, int low, int high);
LRESULT get_range(const progress_state& s, bool low, PBRANGE* out);
LRESULT set_pos(progress_state& s, int pos);

// --- View (progress_view.cpp) ---
constexpr int kBlockGap = 2;  // between the blocks of the classic fill
int block_width(const RECT& inner);
// The area inside the border.
RECT inner_rect(HWND hwnd);
// How far the drawn fill reaches from the inner area's left edge, in pixels:
// whole blocks, or a smooth bar with PBS_SMOOTH.
int drawn_extent(const progress_state& s);
// After a change: repaints what the fill gained or lost, nothing when the
// drawn extent stayed.
void show_change(progress_state& s, int extent_before);

// --- Painting (progress_paint.cpp) ---
void paint(HWND hwnd, HDC hdc);

}  // namespace hb::cc::pb

namespace hb::cc {

// The window procedure of the class, registered at the platform attach.
LRESULT CALLBACK progress_proc(HWND, UINT, WPARAM, LPARAM);

}  // namespace hb::cc
