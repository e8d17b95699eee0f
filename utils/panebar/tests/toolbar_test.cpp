// Toolbar panes and buttons: heights and rows, the focus walks, using buttons and their information
// record.
#include <gtest/gtest.h>

#include <hb_recording.h>

#include <cstring>

#include "panebar_fixture.h"
#include "panes/xptoolbar_pane.h"

namespace {

// These tests drive a toolbar pane directly, without the real side bar: a helper fills button
// records, and a setup object adds them to a pane, opens it and gives it a rectangle. Events are
// then handed to the pane's handlers, and the tests look at the returned relayout code, the focus
// and checked state of the buttons, and the WM_COMMAND messages recorded at the parent window. Row
// positions are valid only after the setup has laid the pane out, so tests that click add their
// buttons first.
panebar_button_info button(int id, const char* text, int state = 1, int style = 0) {
  panebar_button_info b{};
  b.mask = BUTTON_INFO_ID | BUTTON_INFO_TEXT | BUTTON_INFO_STATE | BUTTON_INFO_STYLE;
  b.command_id = id;
  b.text = const_cast<char*>(text);
  b.state = state;
  b.style = style;
  return b;
}

// A toolbar pane in a side bar stand-in whose parent records the commands.
struct toolbar_setup {
  // Members are built in this order and destroyed in reverse: the bar needs the parent, the pane
  // needs the bar, and the style is there before the pane and outlives it.
  std::unique_ptr<ExplorerBarInfo> style = pbtest::builtin_style();
  HWND parent = hbtest::make_parent();
  HWND bar = hbtest::make_window(WS_CHILD | WS_VISIBLE, parent, 1, "bar", 0, 0, 200, 300);
  xptoolbar_pane pane{bar};

  void add(std::initializer_list<panebar_button_info> buttons) {
    // A failed assertion leaves only this function, not the test that called it.
    for (const auto& b : buttons) ASSERT_NE(pane.add_button(&b), nullptr);
    // The state must come before the measuring, because a pane in state 2 measures as its caption
    // alone. The rectangle is 180 pixels wide and starts at 10, 10, which the expected positions
    // in the tests build on.
    pane.set_state(0);
    pane.set_rect(RECT{10, 10, 190, 10 + pane.measure()}, 0);
  }
  // Walks the pane's linked list from the front; the index must be below the number of buttons.
  xptoolbar_button* at(int i) {
    auto* n = pane.buttons.first;
    while (i-- > 0) n = n->next;
    return n->data;
  }
  // Gives the whole wparam of each recorded command, so comparing it with an id also shows that
  // the high word is 0.
  std::vector<WPARAM> command_ids() {
    std::vector<WPARAM> ids;
    for (const auto& m : hbtest::recording().received(WM_COMMAND, parent)) ids.push_back(m.wparam);
    return ids;
  }
};

TEST(ToolbarPane, HeightsAndRows) {
  toolbar_setup s;
  EXPECT_EQ(s.pane.get_expanded_height(), 24);  // no buttons: the caption alone
  s.pane.set_state(0);
  EXPECT_EQ(s.pane.measure(), 24);
  s.add({button(1, "Block ads"), button(2, "Trash can"), button(3, "Options")});
  const int t = s.at(0)->line_height;
  // Guards the sums below: with a missing font and a line height near 0 they would prove little.
  ASSERT_GT(t, 8);
  // Caption 24, a gap of 5, a row of text height plus 10 for each button, and a gap of 5. With a
  // line height of 13 that is 24 + 5 + 69 + 5 = 103.
  EXPECT_EQ(s.pane.get_expanded_height(), 24 + 5 + 3 * (t + 10) + 5);
  EXPECT_EQ(s.pane.measure(), s.pane.get_expanded_height());
  // Rows start 5 pixels below the caption across the whole pane.
  const RECT first = s.at(0)->get_hot_rect();
  EXPECT_EQ(first.left, 10);
  EXPECT_EQ(first.right, 190);
  EXPECT_EQ(first.top, 10 + 24 + 5);
  EXPECT_EQ(first.bottom, first.top + t + 10);
  EXPECT_EQ(s.at(2)->get_hot_rect().top, first.top + 2 * (t + 10));
  EXPECT_EQ(s.at(1)->get_height(), t + 10);
  s.pane.set_state(2);
  EXPECT_EQ(s.pane.measure(), 24);
}

TEST(ToolbarPane, ALongTextWrapsIntoTheNarrowerRowAndAnIndentNarrowsIt) {
  toolbar_setup s;
  auto wide = button(1, "A rather long button text that has to wrap");
  auto indented = wide;
  // The helper does not set the indent bit, so it has to be added for the field to count.
  indented.mask |= BUTTON_INFO_INDENT;
  indented.indent = 60;
  s.add({button(2, "Short"), wide, indented});
  const int t = s.at(0)->line_height;
  // Without the row's 10 pixels of padding, only the wrapped text height is left to compare with
  // the line height.
  const int wrapped = s.at(1)->get_height() - 10;
  EXPECT_GE(wrapped, 2 * t);
  EXPECT_GT(s.at(2)->get_height() - 10, wrapped);
}

TEST(ToolbarPane, ForwardWalkThroughCaptionAndButtons) {
  toolbar_setup s;
  s.add({button(1, "a"), button(2, "b"), button(3, "c")});
  // Direction 1 walks forward and 0 backward. One event serves for each step, since the position
  // is kept in the pane and its buttons.
  event_focus_change forward(1);
  EXPECT_EQ(s.pane.on_focus_change(forward), RELAYOUT_REPAINT);
  EXPECT_TRUE(s.pane.caption_focused());
  s.pane.on_focus_change(forward);
  EXPECT_FALSE(s.pane.caption_focused());
  EXPECT_TRUE(s.at(0)->has_focus());
  s.pane.on_focus_change(forward);
  s.pane.on_focus_change(forward);
  EXPECT_TRUE(s.at(2)->has_focus());
  EXPECT_FALSE(s.at(1)->has_focus());
  s.pane.on_focus_change(forward);  // past the last button: the pane lets go
  EXPECT_FALSE(s.pane.has_focus());
}

// With two buttons the walk takes four steps: last button, first button, caption, and out of the
// pane.
TEST(ToolbarPane, BackwardWalkEntersAtTheLastButton) {
  toolbar_setup s;
  s.add({button(1, "a"), button(2, "b")});
  event_focus_change backward(0);
  s.pane.on_focus_change(backward);
  EXPECT_TRUE(s.at(1)->has_focus());
  s.pane.on_focus_change(backward);
  EXPECT_TRUE(s.at(0)->has_focus());
  s.pane.on_focus_change(backward);
  EXPECT_TRUE(s.pane.caption_focused());
  EXPECT_FALSE(s.at(0)->has_focus());
  s.pane.on_focus_change(backward);
  EXPECT_FALSE(s.pane.has_focus());
}

TEST(ToolbarPane, CollapsedOrEmptyPanesWalkAsACaption) {
  toolbar_setup s;
  s.add({button(1, "a")});
  s.pane.set_state(2);
  s.pane.on_focus_change(event_focus_change{1});
  EXPECT_TRUE(s.pane.caption_focused());
  s.pane.on_focus_change(event_focus_change{1});
  EXPECT_FALSE(s.pane.has_focus());
  EXPECT_FALSE(s.at(0)->has_focus());

  toolbar_setup empty;
  // Even with no buttons this call is needed, as it sets the state and the rectangle.
  empty.add({});
  empty.pane.on_focus_change(event_focus_change{0});
  EXPECT_TRUE(empty.pane.caption_focused());
  empty.pane.on_focus_change(event_focus_change{1});
  EXPECT_FALSE(empty.pane.has_focus());
}

TEST(ToolbarPane, ClearingTheFocusClearsTheButtons) {
  toolbar_setup s;
  s.add({button(1, "a"), button(2, "b")});
  // The focus is put on the button behind the pane's back, which shows that the pane finds it by
  // asking its buttons.
  s.at(1)->set_focus(true);
  EXPECT_TRUE(s.pane.has_focus());
  EXPECT_EQ(s.pane.on_focus_off(event_focus_off{}), RELAYOUT_REPAINT);
  EXPECT_FALSE(s.at(1)->has_focus());
}

TEST(ToolbarPane, ACheckButtonTogglesAndSendsAtEachUse) {
  toolbar_setup s;
  // State bit 1 means enabled and bit 2 checked, so the radio button with state 3 starts checked.
  // Style 1 is the check button and style 2 the radio look.
  s.add({button(11, "plain"), button(12, "check", 1, 1), button(13, "radio", 3, 2)});
  hbtest::recording().clear();
  const RECT row = s.at(1)->get_hot_rect();
  const POINT inside{row.left + 5, row.top + 2};
  EXPECT_EQ(s.pane.on_lbutton_up(event_lbuttonup{inside}), 0);
  EXPECT_TRUE(s.at(1)->checked());
  EXPECT_TRUE(s.at(1)->has_focus());
  s.pane.on_lbutton_up(event_lbuttonup{inside});
  EXPECT_FALSE(s.at(1)->checked());
  // Space on the focused button uses it too, without moving the focus.
  EXPECT_EQ(s.pane.on_press_space(event_press_space{}), RELAYOUT_REPAINT);
  EXPECT_TRUE(s.at(1)->checked());
  // Three uses, two clicks and one space, send three commands, whether the button went on or off.
  EXPECT_EQ(s.command_ids(), (std::vector<WPARAM>{12, 12, 12}));
  for (const auto& m : hbtest::recording().received(WM_COMMAND, s.parent)) EXPECT_EQ(m.lparam, 0);

  // The radio look toggles its checked bit as well.
  const RECT radio = s.at(2)->get_hot_rect();
  // The left top corner itself belongs to the row. As the button started checked, its first use
  // clears it.
  s.pane.on_lbutton_up(event_lbuttonup{POINT{radio.left, radio.top}});
  EXPECT_FALSE(s.at(2)->checked());
  EXPECT_FALSE(s.at(1)->has_focus());  // a click elsewhere takes it away
  EXPECT_EQ(s.command_ids().back(), 13u);
}

TEST(ToolbarPane, ADisabledButtonIgnoresClicksAndSpace) {
  toolbar_setup s;
  s.add({button(21, "disabled", 0, 1)});
  hbtest::recording().clear();
  const RECT row = s.at(0)->get_hot_rect();
  EXPECT_EQ(s.pane.on_lbutton_up(event_lbuttonup{POINT{row.left + 1, row.top + 1}}), 0);
  EXPECT_FALSE(s.at(0)->has_focus());
  // A click cannot focus a disabled button, so the focus is forced here to let the space key reach
  // it.
  s.at(0)->set_focus(true);
  s.pane.on_press_space(event_press_space{});
  EXPECT_FALSE(s.at(0)->checked());
  EXPECT_TRUE(s.command_ids().empty());
}

TEST(ToolbarPane, CaptionClickAndSpaceExpandAndAnimate) {
  toolbar_setup s;
  s.add({button(1, "a")});
  // Cleared first, so that the animation seen after the click must come from the click.
  s.pane.set_animating(false);
  // The caption starts at 10 and is 24 high, so y 34 is its lower edge and still counts as a hit;
  // the first row begins only at 39.
  EXPECT_EQ(s.pane.on_lbutton_up(event_lbuttonup{POINT{50, 34}}), RELAYOUT_ANIMATE);
  EXPECT_FALSE(s.pane.is_expanded());
  EXPECT_TRUE(s.pane.is_animating());
  EXPECT_TRUE(s.pane.caption_focused());
  // The click left the focus on the caption, so the space key toggles the pane back open.
  EXPECT_EQ(s.pane.on_press_space(event_press_space{}), RELAYOUT_REPAINT);
  EXPECT_TRUE(s.pane.is_expanded());
}

TEST(ToolbarPane, ButtonListOperations) {
  toolbar_setup s;
  s.add({button(1, "a"), button(2, "b")});
  EXPECT_EQ(s.pane.button_count(), 2);
  xptoolbar_button* first = s.pane.first_button();
  EXPECT_EQ(s.pane.next_button(first), s.at(1));
  EXPECT_EQ(s.pane.next_button(s.at(1)), nullptr);
  EXPECT_TRUE(s.pane.holds(first));
  EXPECT_TRUE(s.pane.remove_last_button());
  EXPECT_EQ(s.pane.button_count(), 1);
  s.pane.set_animating(false);
  s.pane.remove_all_buttons();
  EXPECT_TRUE(s.pane.is_animating());
  // Removing from an empty list is allowed and reports false.
  EXPECT_FALSE(s.pane.remove_last_button());
  EXPECT_EQ(s.pane.first_button(), nullptr);
}

TEST(ToolbarButton, InformationRecordBothWays) {
  toolbar_setup s;
  panebar_button_info set{};
  set.mask = 0xFF;
  set.command_id = 7;
  set.user_value = 8;
  set.state = 3;
  set.image = 4;
  set.text = const_cast<char*>("Trashcan");
  // A null text under a set mask bit is accepted and reads back as an empty string with size 0.
  set.second_text = nullptr;
  set.style = 2;
  set.indent = 16;
  xptoolbar_button* b = s.pane.add_button(&set);
  EXPECT_EQ(b->get_flags(), 0xFF);

  // Four bytes hold three characters of "Trashcan" and the terminator. The second buffer is filled
  // beforehand, so the empty string read later must have been written by the call.
  char text[4], second[8] = "xxxxxxx";
  panebar_button_info get{};
  get.mask = 0xFF;
  get.text = text;
  get.text_size = 4;
  get.second_text = second;
  get.second_text_size = 8;
  b->get_info(&get);
  EXPECT_EQ(get.command_id, 7);
  EXPECT_EQ(get.user_value, 8);
  EXPECT_EQ(get.state, 3);
  EXPECT_EQ(get.image, 4);
  EXPECT_STREQ(text, "Tra");
  EXPECT_STREQ(second, "");
  EXPECT_EQ(get.second_text_size, 0);
  EXPECT_EQ(get.style, 2);
  EXPECT_EQ(get.indent, 16);

  // A second text is cut like the first; no buffer or size 0 writes nothing.
  panebar_button_info more{};
  more.mask = BUTTON_INFO_SECOND_TEXT;
  more.second_text = const_cast<char*>("details");
  b->set_info(&more);
  panebar_button_info cut{};
  cut.mask = BUTTON_INFO_SECOND_TEXT | BUTTON_INFO_TEXT;
  char small[5] = "####";
  cut.second_text = small;
  cut.second_text_size = 5;
  cut.text = nullptr;
  cut.text_size = 10;
  b->get_info(&cut);
  EXPECT_STREQ(small, "deta");
  EXPECT_EQ(cut.second_text_size, 5);
  cut.second_text_size = 0;
  // The earlier call left "deta" here; the marks are restored so that a write in spite of size 0
  // would show.
  std::strcpy(small, "####");
  b->get_info(&cut);
  EXPECT_STREQ(small, "####");

  // A button made outside the list starts enabled with no flags, and each setter adds the bit of
  // its own field.
  xptoolbar_button fresh(&s.pane);
  EXPECT_EQ(fresh.button_state, 1);
  EXPECT_EQ(fresh.get_flags(), 0);
  fresh.set_text("x");
  fresh.set_image(2);
  EXPECT_EQ(fresh.get_flags(), BUTTON_INFO_TEXT | BUTTON_INFO_IMAGE);
}

}  // namespace
