// The menu bar painter the paint cycle calls after the frame.
#include "gdi/menu_bar_hook.h"

#include <atomic>

namespace hb::gdi {
namespace {

std::atomic<menu_bar_painter> g_painter{nullptr};

}  // namespace

void set_menu_bar_painter(menu_bar_painter painter) {
  g_painter.store(painter, std::memory_order_release);
}

void paint_menu_bar(HWND hwnd) {
  if (menu_bar_painter p = g_painter.load(std::memory_order_acquire)) p(hwnd);
}

}  // namespace hb::gdi
