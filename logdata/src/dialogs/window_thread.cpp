// The engine's message-only window on the thread of its dialogs, which runs the work other threads hand it.
#include "dialogs/window_thread.h"

#include <memory>
#include <mutex>

#include <windows.h>

namespace {

constexpr UINT run_work = WM_APP + 0x51;
constexpr char window_class[] = "hb_data_window_thread";

std::mutex& state_lock() {
  static std::mutex lock;
  return lock;
}
HWND dispatch_window = nullptr;
DWORD dispatch_thread = 0;

LRESULT CALLBACK dispatch_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == run_work) {
    std::unique_ptr<std::function<void()>> work(reinterpret_cast<std::function<void()>*>(lparam));
    if (work && *work) (*work)();
    return 1;
  }
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

}  // namespace

void adopt_window_thread() {
  std::lock_guard hold(state_lock());
  if (dispatch_window && IsWindow(dispatch_window)) return;
  WNDCLASSA wc{};
  wc.lpfnWndProc = dispatch_proc;
  wc.lpszClassName = window_class;
  RegisterClassA(&wc);
  dispatch_window =
      CreateWindowExA(0, window_class, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  dispatch_thread = dispatch_window ? GetCurrentThreadId() : 0;
}

void release_window_thread() {
  std::lock_guard hold(state_lock());
  if (!dispatch_window || GetCurrentThreadId() != dispatch_thread) return;
  DestroyWindow(dispatch_window);
  dispatch_window = nullptr;
  dispatch_thread = 0;
}

bool in_window_thread() {
  std::lock_guard hold(state_lock());
  return dispatch_window && GetCurrentThreadId() == dispatch_thread;
}

bool run_on_window_thread(std::function<void()> work, bool wait) {
  HWND target;
  DWORD thread;
  {
    std::lock_guard hold(state_lock());
    target = dispatch_window;
    thread = dispatch_thread;
  }
  if (!target || !IsWindow(target)) return false;
  if (GetCurrentThreadId() == thread) {
    work();
    return true;
  }
  auto boxed = std::make_unique<std::function<void()>>(std::move(work));
  const LPARAM parameter = reinterpret_cast<LPARAM>(boxed.get());
  if (wait) {
    // The window's procedure takes the work over once it is called.
    if (!SendMessageA(target, run_work, 0, parameter)) return false;
    boxed.release();
    return true;
  }
  if (!PostMessageA(target, run_work, 0, parameter)) return false;
  boxed.release();
  return true;
}
