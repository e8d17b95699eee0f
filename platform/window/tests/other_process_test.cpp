// Top-level windows of another process: minimised or not, restored, their
// last active pop-up, brought forward; and the last active pop-up here.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include <windows.h>
#include <hb_testing.h>
#include "hb_test.h"

extern char** environ;

namespace {

// The owner helper, read line by line so the test waits on what it says.
class owner_process {
 public:
  owner_process() {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    std::string path = hbtest::test_dir() + "/window_owner_helper";
    char title[] = "Quellor Harbelt Firewall";
    char* args[] = {path.data(), title, nullptr};
    EXPECT_EQ(posix_spawn(&pid_, path.c_str(), &fa, nullptr, args, environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    ::close(fds[1]);
    out_ = ::fdopen(fds[0], "r");
    char line[128] = {};
    EXPECT_NE(std::fgets(line, sizeof line, out_), nullptr);
    unsigned m = 0, p = 0, o = 0;
    EXPECT_EQ(std::sscanf(line, "ready %u %u %u", &m, &p, &o), 3) << line;
    main_window = HbU32ToHwnd(m), popup = HbU32ToHwnd(p), other = HbU32ToHwnd(o);
  }
  ~owner_process() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    std::fclose(out_);
  }
  HWND active() { return HbU32ToHwnd(static_cast<uint32_t>(SendMessageA(main_window, WM_USER + 1, 0, 0))); }
  // Whether the owner reads the window as topmost.
  static bool topmost_there(HWND hwnd) { return (SendMessageA(hwnd, WM_USER + 2, 0, 0) & WS_EX_TOPMOST) != 0; }
  HWND main_window = nullptr, popup = nullptr, other = nullptr;

 private:
  pid_t pid_ = -1;
  FILE* out_ = nullptr;
};

HWND topmost() { return GetWindow(GetDesktopWindow(), GW_CHILD); }

// The steps of "show the firewall program": restore it when minimised, make
// its last active pop-up the foreground window.
TEST(OtherProcessWindows, RestoredAndBroughtForward) {
  owner_process o;
  EXPECT_TRUE(IsIconic(o.main_window));
  EXPECT_FALSE(IsIconic(o.popup));
  EXPECT_EQ(topmost(), o.other);
  EXPECT_EQ(o.active(), o.other);

  EXPECT_TRUE(ShowWindow(o.main_window, SW_RESTORE)) << "it was visible";
  EXPECT_FALSE(IsIconic(o.main_window));
  HWND popup = GetLastActivePopup(o.main_window);
  EXPECT_EQ(popup, o.popup);
  EXPECT_EQ(GetLastActivePopup(o.other), o.other) << "a window without pop-ups";
  EXPECT_TRUE(SetForegroundWindow(popup));
  EXPECT_EQ(topmost(), o.popup);
  EXPECT_EQ(o.active(), o.popup);
  EXPECT_EQ(GetForegroundWindow(), o.popup);

  EXPECT_TRUE(ShowWindow(o.main_window, SW_MINIMIZE));
  EXPECT_TRUE(IsIconic(o.main_window));
}

// Made topmost and back by its owner's thread; other changes stay refused.
TEST(OtherProcessWindows, TopmostSetAndClearedButNothingElse) {
  owner_process o;
  EXPECT_TRUE(SetWindowPos(o.other, HWND_TOPMOST, 5, 5, 9, 9, SWP_NOMOVE | SWP_NOSIZE));
  EXPECT_TRUE(owner_process::topmost_there(o.other));
  EXPECT_TRUE(SetWindowPos(o.other, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
  EXPECT_FALSE(owner_process::topmost_there(o.other));

  EXPECT_FALSE(SetWindowPos(o.other, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE)) << "a move of it";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_FALSE(SetWindowPos(o.other, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
  EXPECT_FALSE(owner_process::topmost_there(o.other));
  EXPECT_EQ(SetFocus(o.other), nullptr) << "a foreign window takes no focus from here";
}

TEST(OtherProcessWindows, AWindowThatIsGone) {
  HWND gone;
  {
    owner_process o;
    gone = o.main_window;
  }
  EXPECT_FALSE(ShowWindow(gone, SW_RESTORE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_FALSE(SetForegroundWindow(gone));
  EXPECT_FALSE(SetWindowPos(gone, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
  EXPECT_FALSE(IsIconic(gone));
  EXPECT_EQ(GetLastActivePopup(gone), nullptr);
}

LRESULT CALLBACK plain_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

TEST(OtherProcessWindows, LastActivePopupOfThisProcess) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = plain_proc;
  wc.lpszClassName = "HbPlainOwner";
  RegisterClassA(&wc);
  HWND owner = CreateWindowExA(0, "HbPlainOwner", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100,
                               nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(GetLastActivePopup(owner), owner);
  HWND first = CreateWindowExA(0, "HbPlainOwner", "first", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, owner, nullptr,
                               nullptr, nullptr);
  HWND second = CreateWindowExA(0, "HbPlainOwner", "second", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, owner, nullptr,
                                nullptr, nullptr);
  EXPECT_EQ(GetLastActivePopup(owner), second);
  SetActiveWindow(first);
  EXPECT_EQ(GetLastActivePopup(owner), first);
  EXPECT_EQ(GetLastActivePopup(first), first) << "an owned window answers itself";
  DestroyWindow(first);
  EXPECT_NE(GetLastActivePopup(owner), first);
  DestroyWindow(second);
  EXPECT_EQ(GetLastActivePopup(owner), owner);
  DestroyWindow(owner);
}

}  // namespace
