// Top-level windows of another process: minimised or not, restored, their
// last active pop-up, brought forward; and the last active pop-up here.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include <windows.h>
#include <hb_testing.h>
#include "hb_test.h"
#include "hb_waits.h"

namespace {

// The owner helper, read line by line so the test waits on what it says.
class owner_process {
 public:
  owner_process() {
    EXPECT_TRUE(program_.start({hbtest::test_dir() + "/window_owner_helper", "Quellor Harbelt Firewall"},
                               hbtest::this_environment(), hbtest::running_program::captured::output_only));
    const std::string line = program_.read_line();
    unsigned m = 0, p = 0, o = 0, c = 0;
    EXPECT_EQ(std::sscanf(line.c_str(), "ready %u %u %u %u", &m, &p, &o, &c), 4) << program_.output();
    main_window = HbU32ToHwnd(m), popup = HbU32ToHwnd(p), other = HbU32ToHwnd(o), pane = HbU32ToHwnd(c);
  }
  HWND active() { return HbU32ToHwnd(static_cast<uint32_t>(SendMessageA(main_window, WM_USER + 1, 0, 0))); }
  // Whether the owner reads the window as topmost.
  static bool topmost_there(HWND hwnd) { return (SendMessageA(hwnd, WM_USER + 2, 0, 0) & WS_EX_TOPMOST) != 0; }
  HWND main_window = nullptr, popup = nullptr, other = nullptr, pane = nullptr;

 private:
  hbtest::running_program program_;  // killed at the end
  // Sends to it wait as long as it takes to answer: one that never does
  // ends the run instead of holding it.
  hbtest::wait_guard guard_{hbtest::kWaitMs, "the end of a test with the owner helper"};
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

// Their places read here as their owner has them (a sheet centres over
// another process's window by this), and anew once it moved them.
TEST(OtherProcessWindows, PlacesReadAsTheOwnerHasThem) {
  owner_process o;
  RECT insets{0, 0, 0, 0};
  AdjustWindowRectEx(&insets, WS_OVERLAPPEDWINDOW, FALSE, 0);
  for (POINT at : {POINT{60, 60}, POINT{300, 200}}) {
    if (at.x != 60) {
      ASSERT_TRUE(SendMessageA(o.other, WM_USER + 3, static_cast<WPARAM>(at.x), at.y));
    }
    RECT other{}, pane{};
    ASSERT_TRUE(GetWindowRect(o.other, &other));
    EXPECT_EQ(other.left, at.x);
    EXPECT_EQ(other.top, at.y);
    EXPECT_EQ(other.right, at.x + 200);
    EXPECT_EQ(other.bottom, at.y + 100);
    ASSERT_TRUE(GetWindowRect(o.pane, &pane)) << "a child: within its parent's client area";
    EXPECT_EQ(pane.left, at.x - insets.left + 5);
    EXPECT_EQ(pane.top, at.y - insets.top + 5);
    EXPECT_EQ(pane.right - pane.left, 50);
    EXPECT_EQ(pane.bottom - pane.top, 30);
  }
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
  RECT place{};
  EXPECT_FALSE(GetWindowRect(gone, &place));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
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

// A modal dialog of this process whose owner is a child window of another
// process (a host's dialog over a browser bar's pane).
struct foreign_dialog {
  std::function<BOOL(HWND, int)> step;
  INT_PTR run(HWND owner) {
    alignas(4) uint8_t buf[64] = {};
    auto* t = reinterpret_cast<DLGTEMPLATE*>(buf);
    t->style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
    t->cx = 80;
    t->cy = 40;
    HbSetDialogHandler(
        [](void* ctx, HWND dlg, int n) -> BOOL { return static_cast<foreign_dialog*>(ctx)->step(dlg, n); }, this);
    INT_PTR r = DialogBoxIndirectParamA(nullptr, t, owner, ok_ends, 0);
    HbSetDialogHandler(nullptr, nullptr);
    return r;
  }
  static INT_PTR CALLBACK ok_ends(HWND dlg, UINT msg, WPARAM wparam, LPARAM) {
    if (msg == WM_COMMAND && LOWORD(wparam) == IDOK) EndDialog(dlg, 9);
    return msg == WM_INITDIALOG;
  }
};

TEST(ForeignOwner, ModalDialogOwnedByAnotherProcessKeepsTheOwnerFree) {
  owner_process o;
  foreign_dialog d;
  HWND owner = nullptr;
  BOOL owner_enabled = FALSE;
  LRESULT answered = 0;
  DWORD_PTR active = 0;
  d.step = [&](HWND dlg, int) {
    owner = GetWindow(dlg, GW_OWNER);
    owner_enabled = IsWindowEnabled(o.other);
    // The owner's thread is not blocked by the dialog: it answers at once.
    answered = SendMessageTimeoutA(o.other, WM_USER + 1, 0, 0, SMTO_ABORTIFHUNG, 5000, &active);
    EndDialog(dlg, 7);
    return FALSE;
  };
  EXPECT_EQ(d.run(o.pane), 7);
  EXPECT_EQ(owner, o.other) << "owned by the pane's top level";
  EXPECT_TRUE(owner_enabled);
  EXPECT_NE(answered, 0);
}

TEST(ForeignOwner, DialogStaysUsableWhenTheOwnersProcessEnds) {
  auto o = std::make_unique<owner_process>();
  HWND other = o->other;
  bool owner_gone = false, dialog_alive = false;
  foreign_dialog d;
  d.step = [&](HWND dlg, int n) {
    if (n == 0) {
      o.reset();  // the owner's process ends
      return TRUE;
    }
    owner_gone = !IsWindow(other);
    dialog_alive = IsWindow(dlg) && IsWindowEnabled(dlg);
    PostMessageA(dlg, WM_COMMAND, IDOK, 0);
    return FALSE;
  };
  EXPECT_EQ(d.run(other), 9);
  EXPECT_TRUE(owner_gone);
  EXPECT_TRUE(dialog_alive);
}

// A pop-up owned by another process's window hands the activation back to
// that process when it goes, not to another window of this one.
TEST(ForeignOwner, APopUpThatGoesHandsTheActivationBackToItsOwnersProcess) {
  owner_process o;
  ASSERT_TRUE(SetForegroundWindow(o.popup));
  ASSERT_EQ(o.active(), o.popup);
  WNDCLASSA wc{};
  wc.lpfnWndProc = plain_proc;
  wc.lpszClassName = "HbActivationBack";
  RegisterClassA(&wc);
  HWND mine = CreateWindowExA(0, "HbActivationBack", "mine", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, nullptr,
                              nullptr, nullptr, nullptr);
  HWND popup = CreateWindowExA(0, "HbActivationBack", "over", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 50, 50, o.pane,
                               nullptr, nullptr, nullptr);
  ASSERT_EQ(GetActiveWindow(), popup);
  DestroyWindow(popup);
  EXPECT_EQ(GetActiveWindow(), nullptr) << "no other window of this process takes it";
  EXPECT_TRUE(hbtest::pump_until([&] { return o.active() == o.other; }, hbtest::kWaitMs,
                                  "the owner's process activating its window", 10));
  DestroyWindow(mine);
}

TEST(ForeignOwner, PopUpIsOwnedButChildIsRefused) {
  owner_process o;
  WNDCLASSA wc{};
  wc.lpfnWndProc = plain_proc;
  wc.lpszClassName = "HbForeignOwned";
  RegisterClassA(&wc);
  HWND popup = CreateWindowExA(0, "HbForeignOwned", "over", WS_POPUP, 0, 0, 10, 10, o.pane, nullptr, nullptr, nullptr);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(GetWindow(popup, GW_OWNER), o.other);
  EXPECT_EQ(GetParent(popup), o.other);
  DestroyWindow(popup);
  SetLastError(0);
  EXPECT_EQ(CreateWindowExA(0, "HbForeignOwned", "in", WS_CHILD, 0, 0, 10, 10, o.pane, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

}  // namespace
