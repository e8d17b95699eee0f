// A second process for the tests of windows that another process's window
// owns, on a display (HB_PRESENT=x11 and DISPLAY set by its test): it shows
// a frame "Owner" at the place given (left top width height), says
// "ready <window>" once the display has done all asked of it, and runs its
// message loop. WM_USER+1 brings the frame to the top of this process's
// windows, as a program does when it is activated, and answers once the
// display has done that too.
#include <cstdio>
#include <cstdlib>

#include <windows.h>
#include <hb_testing.h>

#include "hb_helper_waits.h"

namespace {

LRESULT CALLBACK owner_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_USER + 1) {
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    HbPresentSync();
    return 1;
  }
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: present_owner_helper left top width height\n");
    return 2;
  }
  if (!HbPresenting()) {
    std::printf("not presenting\n");
    return 2;
  }
  WNDCLASSA wc{};
  wc.lpfnWndProc = owner_proc;
  wc.lpszClassName = "HbShownOwner";
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
  RegisterClassA(&wc);
  HWND owner = CreateWindowExA(0, "HbShownOwner", "Owner", WS_OVERLAPPEDWINDOW, std::atoi(argv[1]), std::atoi(argv[2]),
                               std::atoi(argv[3]), std::atoi(argv[4]), nullptr, nullptr, nullptr, nullptr);
  ShowWindow(owner, SW_SHOW);
  UpdateWindow(owner);
  HbPumpMessages();
  HbPresentSync();
  std::printf("ready %u\n", HbHwndToU32(owner));
  std::fflush(stdout);
  // Ended by its test, or by itself once its test is long gone.
  return hbtest::dispatch_until_quit() ? 0 : 3;
}
