// A program that shows one window and says whether a presenter shows it:
// how the tests see what HB_PRESENT does to a process.
#include <cstdio>

#include <hb_testing.h>
#include <windows.h>

int main() {
  HWND w = CreateWindowExA(0, "STATIC", "probe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100, nullptr, nullptr,
                           nullptr, nullptr);
  std::printf("window %s, presenting %s\n", w ? "made" : "missing", HbPresenting() ? "yes" : "no");
  if (w) DestroyWindow(w);
  return w ? 0 : 1;
}
