// A second process for the window manager's tests: it owns a window, says
// "ready <handle> <registered message> <child handle>" on its standard output and runs its
// message loop (with "once" as its second argument it says "pid <its pid>" and
// ends instead). Messages it understands:
//   WM_USER+1  returns wparam + lparam
//   WM_USER+2  sends WM_USER+3 (5, 0) to the window in wparam, returns that + 100
//   WM_USER+4  prints "hanging" and never returns (a hung receiver) until killed
//   WM_USER+5  (posted) prints "posted <wparam>"; as a thread message "thread <wparam>"
//   WM_USER+6  ends the loop
//   WM_USER+7  returns the process that sent it, as the platform names it
//   WM_USER+8  lets the process open wparam more descriptors than it holds
//   WM_USER+9  returns how many times its listener rested, out of descriptors
//   WM_USER+10 (posted) prints "holding", sends WM_USER+1 (0, 0) to the window in
//              wparam with a long time-out and prints "held <result>", then sends
//              WM_USER+1 (1, 2) to the window in lparam and prints "sent <result>"
#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "windows.h"
#include <hb_testing.h>

#include "hb_helper_waits.h"

namespace {

// The descriptor limit at which the process can open `more` descriptors
// beyond those it holds: new ones take the lowest free numbers.
rlim_t limit_for(unsigned long more) {
  std::set<long> held;
  if (DIR* d = ::opendir("/proc/self/fd")) {
    const long own = ::dirfd(d);
    while (dirent* e = ::readdir(d))
      if (e->d_name[0] != '.' && std::atol(e->d_name) != own) held.insert(std::atol(e->d_name));
    ::closedir(d);
  }
  long n = 0;
  for (unsigned long free = 0; free < more; ++n)
    if (!held.count(n)) ++free;
  return static_cast<rlim_t>(n);
}

LRESULT CALLBACK helper_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_USER + 1:
      return static_cast<LRESULT>(wparam) + lparam;
    case WM_USER + 2:
      return SendMessageA(reinterpret_cast<HWND>(wparam), WM_USER + 3, 5, 0) + 100;
    case WM_USER + 4:
      std::printf("hanging\n");
      std::fflush(stdout);
      // Until its test ends it, or by itself once its test is long gone.
      Sleep(hbtest::kWaitMs);
      std::_Exit(3);
    case WM_USER + 5:
      std::printf("posted %lu\n", static_cast<unsigned long>(wparam));
      std::fflush(stdout);
      return 0;
    case WM_USER + 6:
      PostQuitMessage(0);
      return 0;
    case WM_USER + 7:
      return static_cast<LRESULT>(HbInSendMessageProcessId());
    case WM_USER + 8: {
      rlimit limit{};
      ::getrlimit(RLIMIT_NOFILE, &limit);
      limit.rlim_cur = limit_for(wparam);
      return ::setrlimit(RLIMIT_NOFILE, &limit) == 0 ? static_cast<LRESULT>(limit.rlim_cur) : -1;
    }
    case WM_USER + 9:
      return static_cast<LRESULT>(HbIpcListenerRests());
    case WM_USER + 10: {
      std::printf("holding\n");
      std::fflush(stdout);
      DWORD_PTR held = 0;
      SendMessageTimeoutA(reinterpret_cast<HWND>(wparam), WM_USER + 1, 0, 0, SMTO_NORMAL, hbtest::kWaitMs, &held);
      std::printf("held %lu\n", static_cast<unsigned long>(held));
      std::fflush(stdout);
      const LRESULT sent = SendMessageA(reinterpret_cast<HWND>(lparam), WM_USER + 1, 1, 2);
      std::printf("sent %ld\n", static_cast<long>(sent));
      std::fflush(stdout);
      return 0;
    }
  }
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

}  // namespace

int main(int argc, char** argv) {
  const char* title = argc > 1 ? argv[1] : "Helper Window";
  if (argc > 2 && std::strcmp(argv[2], "hung0") == 0) HbSetHungTimeout(0);
  WNDCLASSA wc{};
  wc.lpfnWndProc = helper_proc;
  wc.lpszClassName = "HbHelperClass";
  RegisterClassA(&wc);
  HWND w = CreateWindowExA(0, "HbHelperClass", title, WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                           nullptr);
  HWND inner = CreateWindowExA(0, "HbHelperClass", "inner", WS_CHILD, 0, 0, 10, 10, w, reinterpret_cast<HMENU>(9),
                               nullptr, nullptr);
  UINT reg = RegisterWindowMessageA("HbSharedMessage");
  std::printf("ready %u %u %u\n", HbHwndToU32(w), reg, HbHwndToU32(inner));
  std::fflush(stdout);
  if (argc > 2 && std::strcmp(argv[2], "once") == 0) {
    std::printf("pid %d\n", static_cast<int>(::getpid()));
    std::fflush(stdout);
    DestroyWindow(w);
    return 0;
  }
  // Ended by its test, or by itself once its test is long gone.
  const auto end = hbtest::deadline_in(hbtest::kWaitMs);
  MSG m;
  while (hbtest::get_message_before(m, end)) {
    if (!m.hwnd && m.message == WM_USER + 5) {
      std::printf("thread %lu\n", static_cast<unsigned long>(m.wParam));
      std::fflush(stdout);
      continue;
    }
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  DestroyWindow(w);
  return 0;
}
