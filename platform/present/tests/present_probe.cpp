// A program that shows windows and says whether a presenter shows them:
// how the tests see what HB_PRESENT does to a process. "hidden" makes its
// window without showing it; "two" shows a second window after the first.
#include <cstdio>
#include <cstring>

#include <hb_testing.h>
#include <windows.h>

int main(int argc, char** argv) {
  const bool hidden = argc > 1 && std::strcmp(argv[1], "hidden") == 0;
  const bool two = argc > 1 && std::strcmp(argv[1], "two") == 0;
  const DWORD style = WS_OVERLAPPEDWINDOW | (hidden ? 0 : WS_VISIBLE);
  HWND w = CreateWindowExA(0, "STATIC", "probe", style, 10, 10, 200, 100, nullptr, nullptr, nullptr, nullptr);
  HWND second = two ? CreateWindowExA(0, "STATIC", "second", style, 30, 30, 200, 100, nullptr, nullptr, nullptr, nullptr)
                    : nullptr;
  std::printf("window %s, presenting %s\n", w ? "made" : "missing", HbPresenting() ? "yes" : "no");
  std::fflush(stdout);
  if (second) DestroyWindow(second);
  if (w) DestroyWindow(w);
  return w ? 0 : 1;
}
