// Captions and panes: texts, flags, focus handlers, state bits, the information record and the main
// pane.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "items/panebar_pane.h"
#include "panes/xpgeneric_pane.h"

namespace {

// Exercises the caption and the pane built on it without any window or painting. Setters change
// text, image, height and focus, and the tests read them back through getters, flags, state bits
// or an information record. Handlers and events answer with a relayout code, 0 meaning nothing to
// redo. The last test covers the one piece of state that panes share, the main pane, which depends
// on the order in which panes are made and deleted.
struct text_case {
  const char* text;  // null: no text
  int size;
  bool buffer;
  const char* expected;  // what the buffer holds afterwards
  int length;
};

TEST(Caption, GetTextCutsToTheBufferAndAnswersTheFullLength) {
  const text_case cases[] = {
      {"Trashcan", 4, true, "Tra", 8},     {"Trashcan", 9, true, "Trashcan", 8},
      {"Trashcan", 8, true, "Trashca", 8}, {"Trashcan", 1, true, "", 8},
      {"Trashcan", 0, true, "#####", 8},   // nothing written
      {"Trashcan", 4, false, "#####", 8},  // no buffer
      {nullptr, 4, true, "", 0},
  };
  for (const text_case& t : cases) {
    panebar_caption c;
    c.set_text(t.text);
    char buffer[16];
    // The marker text shows whether anything was written: with size 0 or no buffer it must
    // survive, while a missing text still writes an empty string. The size counts the terminator,
    // so 4 leaves room for "Tra".
    std::memset(buffer, 0, sizeof buffer);
    std::strcpy(buffer, "#####");
    EXPECT_EQ(c.get_text(t.buffer ? buffer : nullptr, t.size), t.length) << t.size;
    EXPECT_STREQ(buffer, t.expected) << (t.text ? t.text : "(none)") << " " << t.size;
  }
}

TEST(Caption, SettersRecordTheirFlagsAndAssignmentCopies) {
  panebar_caption c;
  EXPECT_EQ(c.get_flags(), 0);
  c.set_text("a");
  EXPECT_EQ(c.get_flags(), CAPTION_TEXT);
  c.set_image(3);
  c.set_height(30);
  EXPECT_EQ(c.get_flags(), CAPTION_TEXT | CAPTION_IMAGE | CAPTION_HEIGHT);
  // Null takes the text away, so the length is 0. A null buffer of size 0 serves as a plain length
  // query.
  c.set_text(nullptr);
  EXPECT_EQ(c.get_text(nullptr, 0), 0);
  c.set_text("copied");
  c.set_focus(true);
  panebar_caption d;
  // Assignment carries the focus and the flags along with text, image and height, so the copy also
  // claims the focus.
  d = c;
  char buffer[8];
  EXPECT_EQ(d.get_text(buffer, sizeof buffer), 6);
  EXPECT_STREQ(buffer, "copied");
  EXPECT_EQ(d.get_image(), 3);
  EXPECT_EQ(d.get_height(), 30);
  EXPECT_TRUE(d.has_focus());
  EXPECT_EQ(d.get_flags(), c.get_flags());
}

TEST(Caption, FocusHandlersAnswerRepaintOnlyOnChange) {
  panebar_caption c;
  EXPECT_TRUE(c.set_focus(true));
  EXPECT_FALSE(c.set_focus(true));
  EXPECT_EQ(c.on_focus_on(event_focus_on{}), 0);
  EXPECT_EQ(c.on_focus_off(event_focus_off{}), RELAYOUT_REPAINT);
  EXPECT_EQ(c.on_focus_off(event_focus_off{}), 0);
  // dispatch calls the handler for the event's type on the item; the value 1 gives the focus and 0
  // takes it away. The plain caption has no reaction to space or a mouse button, hence the 0
  // answers further down.
  EXPECT_EQ(event_focus_change{1}.dispatch(c), RELAYOUT_REPAINT);
  EXPECT_TRUE(c.has_focus());
  EXPECT_EQ(event_focus_change{0}.dispatch(c), RELAYOUT_REPAINT);
  EXPECT_FALSE(c.has_focus());
  EXPECT_EQ(event_press_space{}.dispatch(c), 0);
  const event_lbuttonup up(POINT{1, 2});
  EXPECT_EQ(up.dispatch(c), 0);
  EXPECT_EQ(up.get_point().y, 2);
}

struct state_case {
  int32_t start;  // the state bits before
  int32_t value;
  int32_t bits;  // after
  int32_t reported;
};

// In the reported value, 2 means collapsed and 1 is the client's flag. Setting 0 expands, and
// setting a value with 2 in it collapses. Setting exactly 1 leaves the expansion alone, so a
// collapsed pane then reports 2 + 1 = 3.
TEST(Pane, SetStateMapsOntoTheBits) {
  const state_case cases[] = {
      {0, 1, PANE_CLIENT_FLAG, 3},  // the flag only: stays collapsed
      {0, 0, PANE_EXPANDED, 0},     // expand
      {PANE_EXPANDED, 2, 0, 2},     // collapse
      {PANE_EXPANDED, 1, PANE_EXPANDED | PANE_CLIENT_FLAG, 1},
      {PANE_EXPANDED, 3, PANE_CLIENT_FLAG, 3},
  };
  for (const state_case& t : cases) {
    panebar_pane p;
    p.set_state_bits(t.start);
    p.set_state(t.value);
    EXPECT_EQ(p.state, t.bits) << t.start << " " << t.value;
    EXPECT_EQ(p.get_state(), t.reported) << t.start << " " << t.value;
    // set_state marks the pane as animating even when the expansion did not change, as in the
    // first row. A caller that wants it at rest has to call set_animating(false) afterwards.
    EXPECT_TRUE(p.is_animating());
  }
}

TEST(Pane, ANewPaneAndItsRectangles) {
  panebar_pane p;
  EXPECT_EQ(p.get_height(), 24);
  EXPECT_EQ(p.get_flags(), 0);
  EXPECT_FALSE(p.is_expanded());
  EXPECT_EQ(p.get_state(), 2);
  EXPECT_EQ(p.measure(), 0);
  p.set_rect(RECT{10, 47, 190, 71}, 5);
  EXPECT_EQ(p.get_rect().bottom, 71);
  // The hot rectangle is the 24-pixel caption strip in the same coordinates as the rectangle
  // passed in; the second argument, 5, does not shift it.
  EXPECT_EQ(p.get_hot_rect().top, 47);
  EXPECT_EQ(p.get_hot_rect().bottom, 71);
  EXPECT_EQ(p.get_hot_rect().right, 190);
  p.toggle_second_bit();
  p.toggle_expanded();
  EXPECT_TRUE(p.is_toggled());
  EXPECT_EQ(*p.state_address(), PANE_TOGGLED | PANE_EXPANDED);
}

TEST(Pane, InformationRecordBothWays) {
  panebar_pane p;
  panebar_pane_info set{PANE_INFO_TEXT | PANE_INFO_IMAGE | PANE_INFO_STATE | PANE_INFO_HEIGHT,
                        2,
                        const_cast<char*>("Trashcan"),
                        0,
                        5,
                        0,
                        76};
  // The base pane answers 0 here and yet applies the record, as the values read back below show.
  EXPECT_EQ(p.set_info(&set), 0);
  char buffer[4];
  // text_size works both ways: on entry it is the buffer's capacity, 4, and on return the full
  // text length, 8. The type goes from 9 to 0 although the mask does not ask for it.
  panebar_pane_info get{
      PANE_INFO_TEXT | PANE_INFO_IMAGE | PANE_INFO_STATE | PANE_INFO_HEIGHT, 9, buffer, 4, 0, 0, 0};
  EXPECT_EQ(p.get_info(&get), 1);
  EXPECT_EQ(get.type, 0);
  EXPECT_STREQ(buffer, "Tra");
  EXPECT_EQ(get.text_size, 8);
  EXPECT_EQ(get.image, 5);
  EXPECT_EQ(get.state, 0);
  EXPECT_EQ(get.expanded_height, 76);

  // A plain pane answers 1 both ways but ignores the record: the type and size keep their values
  // and no caption flag gets set.
  xpgeneric_pane plain;
  panebar_pane_info untouched{0xFF, 7, nullptr, 3, 4, 5, 6};
  EXPECT_EQ(plain.get_info(&untouched), 1);
  EXPECT_EQ(plain.set_info(&untouched), 1);
  EXPECT_EQ(untouched.type, 7);
  EXPECT_EQ(untouched.text_size, 3);
  EXPECT_EQ(plain.get_flags(), 0);
}

TEST(MainPane, TheFirstPaneUntilItIsDeleted) {
  // The main pane is shared by the whole process, so a pane still alive from an earlier test could
  // fail this line.
  ASSERT_EQ(panebar_pane::main(), nullptr);
  auto first = std::make_unique<panebar_pane>();
  panebar_pane second;
  EXPECT_EQ(panebar_pane::main(), first.get());
  // Deleting the main pane clears the pointer and does not promote the second pane, although that
  // one is still alive.
  first.reset();
  EXPECT_EQ(panebar_pane::main(), nullptr);  // until the next paint names one
  panebar_pane::set_main(&second);
  EXPECT_EQ(panebar_pane::main(), &second);
}

}  // namespace
