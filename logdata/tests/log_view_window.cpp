// A log view in a second process, as the log viewer shows its grid: a
// top-level window with a child titled "hb_log_data_grid". It writes the
// first registered message it receives to the results file and exits.
//   log_view_window <ready event> <results file>
#include <cstdio>

#include <windows.h>

#include "hb_helper_waits.h"
#include "interfaces/window_names.h"

namespace {

FILE* results = nullptr;

LRESULT CALLBACK grid_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message >= 0xC000) {
    std::fprintf(results, "message %u\n", message);
    std::fflush(results);
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  results = std::fopen(argv[2], "w");
  if (!results) return 3;
  WNDCLASSA view_class{};
  view_class.lpfnWndProc = DefWindowProcA;
  view_class.lpszClassName = "log_view_frame";
  RegisterClassA(&view_class);
  WNDCLASSA grid_class{};
  grid_class.lpfnWndProc = grid_proc;
  grid_class.lpszClassName = "log_view_grid";
  RegisterClassA(&grid_class);
  HWND frame = CreateWindowExA(0, "log_view_frame", "Log Viewer", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr,
                               nullptr, nullptr, nullptr);
  HWND grid = CreateWindowExA(0, "log_view_grid", log_data_grid_title, WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, frame,
                              nullptr, nullptr, nullptr);
  if (!frame || !grid) return 4;
  HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[1]);
  if (!ready) return 5;
  SetEvent(ready);
  // A test that never sends ends this process when it ends; one long gone
  // leaves it to end by itself.
  const bool received = hbtest::dispatch_until_quit();
  std::fclose(results);
  DestroyWindow(frame);
  return received ? 0 : 6;
}
