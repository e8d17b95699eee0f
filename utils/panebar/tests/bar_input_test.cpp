// The side bar's input: hot tracking (not while sliding, cleared after the
// mouse leaves), clicks, and the keyboard walk inside a dialog.
#include <vector>

#include <hb_input.h>

#include "bar_fixture.h"
#include "panes/xptoolbar_pane.h"

namespace {

using pbtest::bar_test;

// A collapsed pane is 24 high, so 12 below its top is the middle of the caption. Pane rectangles
// are in column coordinates; taking off the scroll position turns them into client coordinates.
POINT caption_point(WPARAM pane, int scroll = 0) {
  const RECT r = reinterpret_cast<panebar_pane*>(pane)->get_rect();
  return POINT{(r.left + r.right) / 2, r.top + 12 - scroll};
}

TEST_F(bar_test, HotTrackingWaitsForTheAnimation) {
  make_bar();
  const WPARAM first = insert(3, "Window", 2, 76);
  const WPARAM second = insert(1, "Below");
  run_animation();
  // The type has to match the pane's kind or the record is ignored; the zeros after it include
  // state 0, expanded.
  panebar_pane_info expand{PANE_INFO_TYPE | PANE_INFO_STATE, 3, nullptr, 0, 0, 0, 0};
  send_ptr(PANEBAR_SET_PANE_INFO, first, &expand);
  ASSERT_EQ(cont()->animating, 1);
  // The first pane grows downwards from a fixed top, so the mouse really is over its caption here;
  // only the running slide keeps it from turning hot.
  hbtest::move_mouse(bar, caption_point(first));
  EXPECT_FALSE(pane_of(first)->is_hot());
  run_animation();
  // The point is worked out after the slide, because the second pane has moved down by then.
  hbtest::move_mouse(bar, caption_point(second));
  EXPECT_TRUE(pane_of(second)->is_hot());
  EXPECT_FALSE(pane_of(first)->is_hot());
}

TEST_F(bar_test, LeavingTheBarClearsHotFlagsAfter400ms) {
  make_bar();
  const WPARAM pane = insert(1, "Tasks");
  hbtest::move_mouse(bar, caption_point(pane));
  ASSERT_TRUE(pane_of(pane)->is_hot());
  hbtest::move_mouse(parent, POINT{260, 300});  // beside the bar
  // The virtual clock stops at 390 ms, just short of the limit, and then goes on to 410, just past
  // it.
  HbClockAdvance(390);
  HbPumpMessages();
  EXPECT_TRUE(pane_of(pane)->is_hot());
  HbClockAdvance(20);
  HbPumpMessages();
  EXPECT_FALSE(pane_of(pane)->is_hot());
  EXPECT_EQ(cont()->hover_armed, 1);
}

// The message may come with no MSG in lParam, and the answer must then be the same as for an
// ordinary letter key.
TEST_F(bar_test, DialogCodeWithoutAMessage) {
  make_bar();
  EXPECT_EQ(send(WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTTAB);
  MSG key{bar, WM_KEYDOWN, 'A', 0, 0, {}};
  EXPECT_EQ(send(WM_GETDLGCODE, 0, reinterpret_cast<LPARAM>(&key)),
            DLGC_WANTARROWS | DLGC_WANTTAB);
}

// The dialog of the test resources: "Before", the side bar, "After".
class dialog_walk : public bar_test {
 protected:
  static constexpr int kDialog = 300, kBefore = 301, kBar = 302, kAfter = 303;
  HWND dialog = nullptr;
  // Static because the dialog procedure has no way to reach the fixture object. The list therefore
  // outlives each test, and a test clears it before it counts.
  static inline std::vector<int> commands;

  static INT_PTR CALLBACK proc(HWND, UINT message, WPARAM wparam, LPARAM) {
    // TRUE leaves the first focus to the dialog manager.
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND) commands.push_back(LOWORD(wparam));
    return FALSE;
  }
  void open() {
    dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kDialog), nullptr, proc, 0);
    ASSERT_NE(dialog, nullptr);
    // The fixture's helpers send to this handle, so from here on they drive the dialog's bar;
    // make_bar is not used in these tests.
    bar = GetDlgItem(dialog, kBar);
    ASSERT_NE(bar, nullptr);
    hbtest::pump_dialog(dialog);
  }
  // The dialog goes first, so that its bar is destroyed while the library is still attached.
  void TearDown() override {
    if (dialog) DestroyWindow(dialog);
    bar_test::TearDown();
  }
  void key(UINT vkey, unsigned modifiers = hbtest::no_modifiers) {
    hbtest::press_in_dialog(dialog, vkey, modifiers);
  }
  // The index counts from 0 and must name an existing button, as the walk does not look for the
  // end of the list.
  static xptoolbar_button* button(WPARAM pane, int index) {
    auto* node = reinterpret_cast<xptoolbar_pane*>(pane)->buttons.first;
    while (index-- > 0) node = node->next;
    return node->data;
  }
};

TEST_F(dialog_walk, TabWalksThroughTheBarAndOut) {
  open();
  // State 0 expands the pane, which brings its buttons into the walk; "More" stays collapsed and
  // offers its caption alone.
  const WPARAM tasks = insert(1, "Tasks", 0);
  add_button(tasks, 501, "First");
  add_button(tasks, 502, "Second");
  const WPARAM more = insert(1, "More");
  run_animation();
  SetFocus(GetDlgItem(dialog, kBefore));

  key(VK_TAB);
  ASSERT_EQ(GetFocus(), bar);
  EXPECT_TRUE(pane_of(tasks)->caption_focused());
  key(VK_TAB);
  EXPECT_TRUE(button(tasks, 0)->has_focus());
  EXPECT_FALSE(pane_of(tasks)->caption_focused());
  key(VK_TAB);
  EXPECT_TRUE(button(tasks, 1)->has_focus());
  key(VK_TAB);
  EXPECT_TRUE(pane_of(more)->caption_focused());
  key(VK_TAB, hbtest::with_shift);
  EXPECT_TRUE(button(tasks, 1)->has_focus());  // back to the last button
  EXPECT_EQ(cont()->keyboard_mode, 1);

  // Space presses the focused button, and its id reaches the dialog as a command. Clearing the
  // list first makes 502 the only entry expected.
  commands.clear();
  key(VK_SPACE);
  EXPECT_EQ(commands, std::vector<int>{502});

  key(VK_DOWN);
  EXPECT_TRUE(pane_of(more)->caption_focused());
  key(VK_TAB);  // past the last item
  // The bar asks the dialog to move the focus, so the dialog's messages have to run before the
  // focus is read.
  hbtest::pump_dialog(dialog);
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kAfter));
}

// Leaving backwards asks the dialog for the control before the bar.
TEST_F(dialog_walk, ShiftTabOnTheFirstCaptionLeavesBackwards) {
  open();
  const WPARAM only = insert(1, "Only");
  run_animation();
  SetFocus(GetDlgItem(dialog, kBefore));
  key(VK_TAB);
  ASSERT_EQ(GetFocus(), bar);
  key(VK_TAB, hbtest::with_shift);
  // The pane gives up its focus at once, before the dialog has handled the request to move on.
  EXPECT_FALSE(pane_of(only)->has_focus());
  hbtest::pump_dialog(dialog);
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kBefore));
}

TEST_F(dialog_walk, AClickShowsNoFocusRectangleUntilAKey) {
  open();
  const WPARAM tasks = insert(1, "Tasks", 0);
  add_button(tasks, 501, "First");
  const WPARAM more = insert(1, "More");
  run_animation();
  commands.clear();
  const RECT row = button(tasks, 0)->get_hot_rect();
  hbtest::click(bar, POINT{(row.left + row.right) / 2, (row.top + row.bottom) / 2});
  EXPECT_EQ(commands, std::vector<int>{501});
  EXPECT_EQ(GetFocus(), bar);
  // The focus came by mouse, so the bar has it without keyboard mode; the first key further down
  // turns that mode on.
  EXPECT_EQ(cont()->keyboard_mode, 0);
  EXPECT_EQ(cont()->mouse_focus, 1);
  hbtest::click(bar, caption_point(tasks));  // collapses it and focuses its caption
  run_animation();
  EXPECT_TRUE(pane_of(tasks)->caption_focused());
  EXPECT_EQ(cont()->keyboard_mode, 0);
  // The click collapsed the pane, so Down passes over its button and goes straight to the next
  // caption.
  key(VK_DOWN);
  EXPECT_TRUE(pane_of(more)->caption_focused());
  EXPECT_EQ(cont()->keyboard_mode, 1);
  EXPECT_EQ(GetFocus(), bar);
}

TEST_F(dialog_walk, TheFocusedPaneIsScrolledIntoView) {
  open();
  std::vector<WPARAM> panes;
  for (int p = 0; p < 3; ++p) {
    panes.push_back(insert(1, "Tasks", 0));
    for (int i = 0; i < 4; ++i) add_button(panes.back(), 100 + i, "Do something");
  }
  run_animation();
  RECT client{};
  GetClientRect(bar, &client);
  // Without an overflow nothing would need to scroll and the checks below would prove nothing.
  ASSERT_GT(cont()->content_height, client.bottom);
  SetFocus(GetDlgItem(dialog, kBefore));
  key(VK_TAB);
  // The first Tab reached the first caption. Four buttons, the second caption, four more buttons
  // and the third caption make exactly ten further steps.
  for (int i = 0; i < 10 && !pane_of(panes[2])->caption_focused(); ++i) key(VK_TAB);
  ASSERT_TRUE(pane_of(panes[2])->caption_focused());
  EXPECT_GT(cont()->scroll_pos, 0);
  // The rectangle is in column coordinates, so the scroll position is taken off before it is
  // compared with the client area.
  const RECT r = pane_of(panes[2])->get_rect();
  EXPECT_GE(r.top - cont()->scroll_pos, 0);
  EXPECT_LE(r.bottom - cont()->scroll_pos, client.bottom);
}

TEST_F(dialog_walk, TabIntoAnEmptyBarMovesOn) {
  open();
  SetFocus(GetDlgItem(dialog, kBefore));
  key(VK_TAB);
  // Even an empty bar takes the focus on the first Tab; with no item to go to, the second one has
  // to leave it.
  ASSERT_EQ(GetFocus(), bar);
  key(VK_TAB);
  hbtest::pump_dialog(dialog);
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kAfter));
}

}  // namespace
