// A second process for the tests of other processes' windows. It makes a
// main window with the title given, a pop-up the main window owns (the
// main window disabled, as a modal pop-up leaves it), minimises the main
// window, then shows a window "Other" above them all with a child "Pane",
// says "ready <main> <pop-up> <other> <pane>" and runs its message loop. WM_USER+1 to
// any of its windows answers the thread's active window, WM_USER+2 the
// window's extended style as this process reads it, WM_USER+3 moves the
// window to (wparam, lparam) with its size kept.
#include <cstdio>

#include <windows.h>
#include <hb_testing.h>

#include "hb_helper_waits.h"

namespace {

LRESULT CALLBACK owner_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_USER + 1) return static_cast<LRESULT>(HbHwndToU32(GetActiveWindow()));
  if (msg == WM_USER + 2) return static_cast<LRESULT>(GetWindowLongA(hwnd, GWL_EXSTYLE));
  if (msg == WM_USER + 3)
    return SetWindowPos(hwnd, nullptr, static_cast<int>(wparam), static_cast<int>(lparam), 0, 0,
                        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

}  // namespace

int main(int argc, char** argv) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = owner_proc;
  wc.lpszClassName = "HbOwnerHelper";
  RegisterClassA(&wc);
  const char* title = argc > 1 ? argv[1] : "Owner";
  HWND main_window = CreateWindowExA(0, "HbOwnerHelper", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200,
                                     nullptr, nullptr, nullptr, nullptr);
  HWND popup = CreateWindowExA(0, "HbOwnerHelper", "Pop-up", WS_POPUP | WS_CAPTION | WS_VISIBLE, 40, 40, 150, 100,
                               main_window, nullptr, nullptr, nullptr);
  EnableWindow(main_window, FALSE);
  ShowWindow(main_window, SW_MINIMIZE);
  HWND other = CreateWindowExA(0, "HbOwnerHelper", "Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 60, 200, 100,
                               nullptr, nullptr, nullptr, nullptr);
  HWND pane = CreateWindowExA(0, "HbOwnerHelper", "Pane", WS_CHILD | WS_VISIBLE, 5, 5, 50, 30, other, nullptr,
                              nullptr, nullptr);
  std::printf("ready %u %u %u %u\n", HbHwndToU32(main_window), HbHwndToU32(popup), HbHwndToU32(other),
              HbHwndToU32(pane));
  std::fflush(stdout);
  // Ended by its test, or by itself once its test is long gone.
  return hbtest::dispatch_until_quit() ? 0 : 3;
}
