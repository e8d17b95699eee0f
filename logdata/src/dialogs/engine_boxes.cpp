// The engine's message boxes, kept for the host's window thread when asked for elsewhere.
#include "dialogs/engine_boxes.h"

#include <mutex>
#include <string>
#include <vector>

namespace {

struct kept_box {
  std::string text;
  std::string caption;
  UINT type;
};

// Static initialisation runs on the thread that loads the engine, which
// is the host's window thread.
const DWORD window_thread = GetCurrentThreadId();

std::mutex kept_lock;
std::vector<kept_box>& kept() {
  static std::vector<kept_box> boxes;
  return boxes;
}

}  // namespace

bool on_engine_window_thread() { return GetCurrentThreadId() == window_thread; }

int show_engine_box(const char* text, const char* caption, UINT type) {
  if (on_engine_window_thread()) return MessageBoxA(nullptr, text, caption, type);
  std::lock_guard hold(kept_lock);
  kept().push_back({text ? text : "", caption ? caption : "", type});
  return IDOK;
}

void show_deferred_boxes() {
  if (!on_engine_window_thread()) return;
  std::vector<kept_box> due;
  {
    std::lock_guard hold(kept_lock);
    due.swap(kept());
  }
  for (const kept_box& box : due) MessageBoxA(nullptr, box.text.c_str(), box.caption.c_str(), box.type);
}
