// The library's attach: every service that a higher part installs into a
// lower one, and every class a part registers, is in place when a process
// starts (each test runs in a process of its own); the test reset returns
// each part to that state.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include <commctrl.h>
#include <hb_testing.h>

#include "hb_test.h"

namespace {

TEST(PlatformAttach, TheRootHasItsOdbcSetUpFromTheFirstUse) {
  // The root path is asked for before the environment is read, so ODBCSYSINI is checked only after
  // the root's first use.
  const std::string root = HbRootPath();
  struct stat st{};
  EXPECT_EQ(stat((root + "/odbc/odbcinst.ini").c_str(), &st), 0);
  const char* sys = std::getenv("ODBCSYSINI");
  // A null here must end the test, since building a std::string from a null pointer is undefined.
  ASSERT_NE(sys, nullptr);
  EXPECT_EQ(std::string(sys), root + "/odbc");
}

TEST(PlatformAttach, DrawingSeesTheWindowGeometry) {
  // A bare WS_POPUP has no border or caption, so its client area is the full 120 by 80. The clip
  // box is compared by its differences, so the position 10, 20 plays no part.
  HWND w = CreateWindowExA(0, "Static", "", WS_POPUP, 10, 20, 120, 80, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  HDC dc = GetDC(w);
  ASSERT_NE(dc, nullptr);
  RECT clip{};
  GetClipBox(dc, &clip);
  EXPECT_EQ(clip.right - clip.left, 120);
  EXPECT_EQ(clip.bottom - clip.top, 80);
  ReleaseDC(w, dc);
  DestroyWindow(w);
}

TEST(PlatformAttach, TheWindowManagerLoadsAModulesCursor) {
  HCURSOR c = LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(1));
  EXPECT_NE(c, nullptr);
  // A loader that fell back to the system arrow would also give a non-null handle; this rules that
  // out.
  EXPECT_NE(c, LoadCursorA(nullptr, IDC_ARROW));
}

TEST(PlatformAttach, TheSystemClassesExistWithoutInitialisation) {
  const char* classes[] = {"#32770",        "Static",       "Button",          "Edit",
                           "ListBox",       "ComboBox",     "ComboLBox",       "ScrollBar",
                           WC_LISTVIEWA,    WC_HEADERA,     TOOLTIPS_CLASSA,   UPDOWN_CLASSA,
                           WC_COMBOBOXEXA};
  for (const char* name : classes) {
    WNDCLASSA wc{};
    EXPECT_TRUE(GetClassInfoA(nullptr, name, &wc)) << name;
    HWND w = CreateWindowExA(0, name, "", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(w, nullptr) << name;
    if (w) DestroyWindow(w);
  }
}

TEST(PlatformAttach, AMessageBoxIsADialogFromTheStart) {
  std::string seen_class;
  HbSetDialogHandler(
      [](void* ctx, HWND dialog, int) -> BOOL {
        char name[16] = {};
        GetClassNameA(dialog, name, sizeof name);
        *static_cast<std::string*>(ctx) = name;
        // Posted, not sent: the command waits in the queue until the message box's own loop takes
        // it, and then ends the box with IDNO as if the button had been clicked.
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), 0);
        return FALSE;
      },
      &seen_class);
  EXPECT_EQ(MessageBoxA(nullptr, "Continue?", "Attach", MB_YESNO), IDNO);
  // The handler holds a pointer to the local seen_class, so it is removed before that string goes
  // away.
  HbSetDialogHandler(nullptr, nullptr);
  EXPECT_EQ(seen_class, "#32770");
}

TEST(PlatformAttach, TheWindowManagerSetsTheLastError) {
  // Cleared first, so that an error left by an earlier call cannot satisfy the check below.
  SetLastError(0);
  EXPECT_FALSE(DestroyWindow(reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7FFF0))));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST(PlatformAttach, TheTestResetReturnsEachPartToItsAttachedState) {
  // Read before SetSysColors changes it, as the value the reset must bring back.
  const DWORD default_face = GetSysColor(COLOR_BTNFACE);
  OutputDebugStringA("line\n");
  INT which = COLOR_BTNFACE;
  COLORREF red = RGB(255, 0, 0);
  SetSysColors(1, &which, &red);
  HbInputKey(VK_SHIFT, TRUE);
  // The handler answers the box with IDOK, so MessageBoxA needs no user. Removing the handler
  // afterwards leaves the count at 1.
  HbSetMessageBoxHandler([](void*, HWND, LPCSTR, LPCSTR, UINT) { return IDOK; }, nullptr);
  MessageBoxA(nullptr, "text", "caption", MB_OK);
  HbSetMessageBoxHandler(nullptr, nullptr);
  // Shows that there is a count to clear; without it the zero expected after the reset would prove
  // nothing.
  ASSERT_EQ(HbMessageBoxCount(), 1);

  HbTestReset(HB_RESET_ALL);
  EXPECT_STREQ(HbDebugOutput(), "");
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), default_face);
  // The high bit, 0x8000, means that the key is down now; the other bits are ignored.
  EXPECT_FALSE(GetAsyncKeyState(VK_SHIFT) & 0x8000);
  EXPECT_EQ(HbMessageBoxCount(), 0);
}

}  // namespace
