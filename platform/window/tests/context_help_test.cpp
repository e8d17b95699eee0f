// Context help on a frame window: SC_CONTEXTHELP, then a click asks the
// control under the mouse for help, which its parent hears by default; Esc
// or a click outside ends it without help.
#include <gtest/gtest.h>
#include <hb_input.h>
#include <hb_recording.h>
#include <hb_testing.h>

using hbtest::message;
using hbtest::recording;

namespace {

TEST(ContextHelp, AClickAfterScContextHelpAsksTheControlUnderTheMouse) {
  struct row {
    const char* name;
    bool escape_first;
    bool click_outside;
    bool helped;
  };
  const row rows[] = {
      {"click on the control", false, false, true},
      {"esc ends it", true, false, false},
      {"a click outside ends it", false, true, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    HbTestReset(HB_RESET_INPUT);
    HWND frame = hbtest::make_parent();
    HWND button = hbtest::make_control(frame, "Button", "Go", WS_VISIBLE | BS_PUSHBUTTON, 77, 40, 30, 80, 24);
    SetWindowContextHelpId(button, 5150);
    SetFocus(frame);
    recording().clear();
    SendMessageA(frame, WM_SYSCOMMAND, SC_CONTEXTHELP, 0);
    if (r.escape_first) hbtest::press(VK_ESCAPE);
    if (r.click_outside) {
      RECT w;
      GetWindowRect(frame, &w);
      HbInputClick(VK_LBUTTON, w.right + 20, w.bottom + 20);
      hbtest::pump();
    }
    hbtest::click(button, POINT{10, 10});
    std::vector<message> help = recording().received(WM_HELP, frame);
    ASSERT_EQ(help.size(), r.helped ? 1u : 0u);
    if (r.helped) {
      auto hi = help[0].as<HELPINFO>();
      EXPECT_EQ(hi.iContextType, HELPINFO_WINDOW);
      EXPECT_EQ(hi.hItemHandle, button);
      EXPECT_EQ(hi.iCtrlId, 77);
      EXPECT_EQ(hi.dwContextId, 5150u);
      POINT at = hbtest::screen_point(button, POINT{10, 10});
      EXPECT_EQ(hi.MousePos.x, at.x);
      EXPECT_EQ(hi.MousePos.y, at.y);
    }
    EXPECT_NE(GetCapture(), frame);
    DestroyWindow(frame);
  }
}

}  // namespace
