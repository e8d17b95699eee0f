// Menus on the display: Alt enters the menu bar, and the open pop-up shows
// as an override-redirect X window that holds the pointer and the keys
// while the menu tracks; Esc closes it and the next Esc ends the menu.
#include <windows.h>

#include "display_kit.h"
#include "hb_input.h"
#include "hb_recording.h"

// The X headers come after the test framework's, whose names they would take.
#include <X11/keysym.h>

namespace hbtest {
namespace {

class menus : public presented {
 protected:
  void SetUp() override {
    presented::SetUp();
    top_ = make_parent(RECT{60, 50, 460, 330});
    HMENU bar = CreateMenu(), file = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, 101, "&Open");
    AppendMenuA(file, MF_STRING, 102, "E&xit");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    SetMenu(top_, bar);
    SetFocus(top_);
    settle();
    x_ = x_window(top_);
    ASSERT_NE(x_, 0u);
    recording().clear();
  }
  void TearDown() override {
    HbSetMenuHandler(nullptr, nullptr);
    presented::TearDown();
  }
  // Sends a key to the frame's X window and waits until the presenter has
  // handed it on; the menu loop takes it when it next looks at its queue.
  void send_key(KeySym sym) {
    key_press(x_, sym);
    XSync(x(), False);
    HbPresentSync();
  }
  // Whether another client can take the pointer and the keyboard now.
  bool grabs_free() {
    Window root = DefaultRootWindow(x());
    bool pointer = XGrabPointer(x(), root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync,
                                None, None, CurrentTime) == GrabSuccess;
    bool keyboard =
        XGrabKeyboard(x(), root, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
    XUngrabPointer(x(), CurrentTime);
    XUngrabKeyboard(x(), CurrentTime);
    XSync(x(), False);
    return pointer && keyboard;
  }
  HWND top_ = nullptr;
  Window x_ = 0;
};

TEST_F(menus, alt_opens_the_bar_and_its_popup_is_an_override_redirect_window_that_escape_closes) {
  HWND list = nullptr;
  Window popup = 0;
  bool redirected = false, shown = false, owned = false, grabbed = false, closed = false;
  int waits = 0;
  menu_script script([&](HWND, int step) {
    if (step == 0) {
      send_key(XK_Down);
      return true;
    }
    if (!popup) {
      // The pop-up's X window, once the display has made and mapped it.
      list = HbFindWindow("#32768", nullptr);
      XSync(x(), False);
      HbPresentSync();
      popup = list ? x_window(list) : 0;
      if (!popup || !viewable(popup)) {
        popup = 0;
        return ++waits < 1000;
      }
      redirected = override_redirect(popup);
      shown = viewable(popup);
      owned = transient_for(popup) == x_;
      grabbed = !grabs_free();
      send_key(XK_Escape);
      return true;
    }
    if (!closed) {
      Window now = x_window(list);
      closed = now == 0 || !viewable(now);
      send_key(XK_Escape);
      return true;
    }
    return false;
  });
  key(x_, XK_Alt_L, true);
  key(x_, XK_Alt_L, false, Mod1Mask);
  settle();
  ASSERT_NE(popup, 0u);
  EXPECT_TRUE(redirected);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(owned);
  EXPECT_TRUE(grabbed);
  EXPECT_TRUE(closed);
  EXPECT_EQ(recording().count(WM_EXITMENULOOP, top_), 1u);
  EXPECT_EQ(HbFindWindow("#32768", nullptr), nullptr);
  EXPECT_TRUE(grabs_free());
}

}  // namespace
}  // namespace hbtest
