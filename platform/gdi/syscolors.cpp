// The system colour table and its brushes.
#include <unistd.h>

#include <vector>

#include "attach/attach.h"
#include "gdi/objects.h"
#include "gdi/window_services.h"

using namespace hb::gdi;

namespace {

// The position is the COLOR_ index, so the order must not change: entry 16 is COLOR_BTNSHADOW,
// RGB(160, 160, 160). The bounds checks and loops below rely on there being 31 entries, 0 to 30.
const COLORREF kDefaults[31] = {
    RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219), RGB(240, 240, 240),
    RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(180, 180, 180), RGB(244, 247, 252), RGB(171, 171, 171), RGB(51, 153, 255),  RGB(255, 255, 255),
    RGB(240, 240, 240), RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(67, 78, 84),
    RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),       RGB(255, 255, 225),
    RGB(0, 0, 0),       RGB(0, 102, 204),   RGB(185, 209, 234), RGB(215, 228, 242), RGB(51, 153, 255),
    RGB(240, 240, 240)};

// The first call fills the table from the defaults, later calls return the same array. The callers
// below hold the drawing lock while they use the pointer.
COLORREF* table() {
  static COLORREF t[31];
  static bool init = [] {
    std::copy(std::begin(kDefaults), std::end(kDefaults), t);
    return true;
  }();
  (void)init;
  return t;
}

// Recolours the brush object in place, so a handle that was given out earlier shows the new colour
// too.
void sync_brush(int i) {
  if (BrushObj* b = brush(sys_color_brush(i))) b->color = table()[i];
}

// The colour table belongs to this process: only its own windows hear of a change.
BOOL CALLBACK collect_own_top_level(HWND hwnd, LPARAM p) {
  // Stays 0 when the window service is not installed, and then no window counts as ours.
  DWORD pid = 0;
  if (wm().GetWindowThreadProcessId) wm().GetWindowThreadProcessId(hwnd, &pid);
  if (pid == static_cast<DWORD>(::getpid())) reinterpret_cast<std::vector<HWND>*>(p)->push_back(hwnd);
  return TRUE;
}

}  // namespace

WINBASEAPI DWORD WINAPI GetSysColor(int i) {
  Guard g(lock());
  if (i < 0 || i > 30) return 0;
  return table()[i];
}

WINBASEAPI HBRUSH WINAPI GetSysColorBrush(int i) {
  Guard g(lock());
  if (i < 0 || i > 30) return nullptr;
  sync_brush(i);
  return sys_color_brush(i);
}

WINBASEAPI BOOL WINAPI SetSysColors(int n, const INT* which, const COLORREF* values) {
  if (n < 0 || (n && (!which || !values))) return FALSE;
  {
    Guard g(lock());
    for (int k = 0; k < n; ++k) {
      // A bad index is skipped and the remaining pairs still apply.
      if (which[k] < 0 || which[k] > 30) continue;
      // Keeps the three colour bytes: 0x02C8C8C8 is stored as 0xC8C8C8.
      table()[which[k]] = values[k] & 0xFFFFFF;
      sync_brush(which[k]);
    }
  }
  // Top-level windows learn of the change, outside the drawing lock.
  if (wm().EnumWindows && wm().SendMessageA) {
    // The handles are gathered first, so no message is sent in the middle of the enumeration.
    std::vector<HWND> own;
    wm().EnumWindows(collect_own_top_level, reinterpret_cast<LPARAM>(&own));
    for (HWND h : own) wm().SendMessageA(h, WM_SYSCOLORCHANGE, 0, 0);
  }
  return TRUE;
}

void hb::gdi_reset_system_colors() {
  Guard g(lock());
  for (int i = 0; i < 31; ++i) {
    table()[i] = kDefaults[i];
    sync_brush(i);
  }
}
