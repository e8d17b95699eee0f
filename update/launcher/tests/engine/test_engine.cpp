// A stand-in of the update engine for the launcher's tests, built under the
// engine's name: it answers the results a script in the machine root lists
// (one line per run, taken off as it is used) and records each call.
// Script lines: a result number; "fault" (the run crashes); "window" (the
// run shows the wizard's window until it is closed, then answers 0).
#include <hb_testing.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hb_helper_waits.h"
#include "interfaces/update_interface.h"

#ifndef TEST_ENGINE_BUILD
#define TEST_ENGINE_BUILD 492
#endif

namespace {

// Counts the runs of this mapping of the file: 1 in every run when each
// run loads the library afresh.
int g_runs = 0;
void* g_host = nullptr;
volatile int* volatile g_nowhere = nullptr;

void root_file(const char* name, char (&path)[MAX_PATH]) {
  std::snprintf(path, sizeof path, "%s/%s", HbRootPath(), name);
}

// The script's first line, taken off the file.
void next_line(char (&line)[64]) {
  line[0] = '\0';
  char path[MAX_PATH];
  root_file("launcher_engine_script.txt", path);
  FILE* f = std::fopen(path, "rb");
  if (!f) return;
  char rest[4096];
  const size_t size = std::fread(rest, 1, sizeof rest - 1, f);
  std::fclose(f);
  rest[size] = '\0';
  const char* end = std::strchr(rest, '\n');
  const size_t length = end ? static_cast<size_t>(end - rest) : size;
  std::snprintf(line, sizeof line, "%.*s", static_cast<int>(length), rest);
  f = std::fopen(path, "wb");
  if (!f) return;
  if (end) std::fputs(end + 1, f);
  std::fclose(f);
}

void record(int mode, const char* arguments) {
  char path[MAX_PATH];
  root_file("launcher_engine_calls.log", path);
  FILE* f = std::fopen(path, "ab");
  if (!f) return;
  const bool splash = FindWindowA(nullptr, "Update") != nullptr;
  std::fprintf(f, "build=%d mode=%d args=[%s] runs=%d host=%d splash=%d\n", TEST_ENGINE_BUILD, mode,
               arguments ? arguments : "(null)", g_runs, g_host != nullptr, splash);
  std::fclose(f);
}

LRESULT CALLBACK wizard_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

// The wizard's stand-in: shown, announced to the test, closed by it.
void show_wizard() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = wizard_proc;
  wc.hInstance = GetModuleHandleA(update_engine_name);
  wc.lpszClassName = "launcher_test_wizard";
  RegisterClassA(&wc);
  HWND wizard = CreateWindowExA(0, wc.lpszClassName, "Quellor Products Update",
                                WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                                wc.hInstance, nullptr);
  if (HANDLE shown = OpenEventA(EVENT_MODIFY_STATE, FALSE, "launcher_test_wizard_shown")) {
    SetEvent(shown);
    CloseHandle(shown);
  }
  // Closed by its test, or by itself once its test is long gone.
  if (wizard) hbtest::dispatch_until_quit();
  UnregisterClassA(wc.lpszClassName, wc.hInstance);
}

class test_engine : public IUpdate {
 public:
  int set_host(void* host) override {
    g_host = host;
    return 1;
  }
  int run(int mode, const char* command_line) override {
    ++g_runs;
    record(mode, command_line);
    char line[64];
    next_line(line);
    if (std::strcmp(line, "fault") == 0) return *g_nowhere;
    if (std::strcmp(line, "window") == 0) {
      show_wizard();
      return update_done;
    }
    return line[0] ? std::atoi(line) : update_done;
  }
  int get_build() override { return TEST_ENGINE_BUILD; }
};

test_engine g_engine;

}  // namespace

#ifndef TEST_ENGINE_NO_EXPORT
HB_EXPORT IUpdate* GetUpdateInterface() {
  return &g_engine;
}
#endif
