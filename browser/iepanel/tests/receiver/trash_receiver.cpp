// The banner blocker's hidden window in miniature, run beside a test as a
// second process: on message 2258 it opens "ad_string", reads the text
// (never past the section's size) and prints "text <length> <first 16
// characters>", then sets the event "trash_receiver_note". WM_CLOSE ends it.
#include <cstdio>
#include <cstring>
#include <string>

#include <windows.h>

#include "hb_helper_waits.h"

namespace {

HANDLE g_note = nullptr;

void note(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  if (g_note) SetEvent(g_note);
}

void read_section() {
  HANDLE section = OpenFileMappingA(FILE_MAP_READ, FALSE, "ad_string");
  if (!section) {
    note("no section");
    return;
  }
  const auto* view = static_cast<const char*>(MapViewOfFile(section, FILE_MAP_READ, 0, 0, 0));
  MEMORY_BASIC_INFORMATION region{};
  if (!view || !VirtualQuery(view, &region, sizeof region)) {
    note("no view");
    CloseHandle(section);
    return;
  }
  const size_t length = strnlen(view, region.RegionSize);
  note("text " + std::to_string(length) + " " + std::string(view, length < 16 ? length : 16));
  UnmapViewOfFile(view);
  CloseHandle(section);
}

LRESULT CALLBACK receiver_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_USER + 1234) {
    read_section();
    return 0;
  }
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

}  // namespace

int main() {
  g_note = CreateEventA(nullptr, FALSE, FALSE, "trash_receiver_note");
  WNDCLASSA wc{};
  wc.lpfnWndProc = receiver_proc;
  wc.lpszClassName = "defwindowclass";
  RegisterClassA(&wc);
  if (!CreateWindowExA(0, "defwindowclass", "trashmessagetarget", 0, 0, 0, 10, 10, nullptr, nullptr,
                       nullptr, nullptr)) {
    note("no window");
    return 1;
  }
  note("ready");
  // Ended by its test, or by itself once its test is long gone.
  return hbtest::dispatch_until_quit() ? 0 : 3;
}
