// Status, window and plain panes: lines and body height, the hosted window's placing and clicks.
#include <gtest/gtest.h>

#include <hb_recording.h>

#include "panebar_fixture.h"
#include "panes/pane_factory.h"
#include "panes/xpgeneric_pane.h"
#include "panes/xpstatus_pane.h"
#include "panes/xpwindow_pane.h"

namespace {

// Covers the pane kinds that derive from the base pane, and the factory that picks one by number.
// A status pane splits its text into a list of lines, set_rect turns that list into a body height,
// and measure adds the body only while the pane is expanded. A window pane uses set_rect to place,
// resize or hide a hosted child window, and passes body clicks on to it. Clicks and space answer
// RELAYOUT_ANIMATE when they flip a pane. The window tests read a message recording, which they
// clear just before the step under test.
std::vector<std::string> lines_of(const xpstatus_pane& p) {
  std::vector<std::string> out;
  for (auto* n = p.lines.first; n; n = n->next) out.emplace_back(n->data.c_str());
  return out;
}

// A line feed at the end adds no empty line, and a carriage return stays part of its line.
TEST(StatusPane, TextsSplitAtLineFeedsAndEarlierLinesStay) {
  xpstatus_pane p;
  p.set_status_text("one\ntwo\n");
  EXPECT_EQ(lines_of(p), (std::vector<std::string>{"one", "two"}));
  xpstatus_pane q;
  q.set_status_text("one\r\ntwo");
  EXPECT_EQ(lines_of(q), (std::vector<std::string>{"one\r", "two"}));
  q.set_status_text("three");
  EXPECT_EQ(lines_of(q), (std::vector<std::string>{"one\r", "two", "three"}));
  // status_text holds just the latest text, while the line list keeps growing. Null adds no line,
  // so the count stays 3.
  EXPECT_STREQ(q.status_text.c_str(), "three");
  q.set_status_text(nullptr);
  EXPECT_EQ(q.lines.count, 3);
}

struct body_case {
  const char* text;
  int body;
};

// The text height is cut to an integer once, after summing: two lines give 18.4 + 12.8 = 31.2, cut
// to 31, and 20 + 1 + 31 = 52.
TEST(StatusPane, BodyHeightFromTheLinesAndTheCaptionFont) {
  auto style = pbtest::builtin_style();
  // Margins 10 + 10, paddings 0 + 1, text int((n - 1) 8 2.3 + 8 1.6).
  const body_case cases[] = {{"one", 33}, {"one\ntwo", 52}, {"a\nb\nc", 70}};
  for (const body_case& t : cases) {
    xpstatus_pane p;
    p.set_status_text(t.text);
    // The body height is worked out here, so the text has to be set first.
    p.set_rect(RECT{10, 10, 190, 34}, 0);
    EXPECT_EQ(p.expanded_height, t.body) << t.text;
    EXPECT_EQ(p.get_expanded_height(), 24 + t.body) << t.text;
    // get_expanded_height includes the 24-pixel caption whether or not the pane is open. measure
    // gives the current height, so it grows only after set_state(0) expands the pane.
    EXPECT_EQ(p.measure(), 24);
    p.set_state(0);
    EXPECT_EQ(p.measure(), 24 + t.body);
  }
}

TEST(StatusPane, CaptionClicksAndSpaceFlipWithoutAnimating) {
  xpstatus_pane p;
  p.set_rect(RECT{10, 10, 190, 34}, 0);
  // The caption spans 10 to 34 and its bottom edge still counts, unlike in an ordinary RECT; 35 is
  // already body. The click also takes the focus, which the space key needs further down.
  EXPECT_EQ(p.on_lbutton_up(event_lbuttonup{POINT{50, 34}}), RELAYOUT_ANIMATE);
  EXPECT_TRUE(p.is_expanded());
  EXPECT_TRUE(p.is_toggled());
  EXPECT_TRUE(p.has_focus());
  EXPECT_FALSE(p.is_animating());
  EXPECT_EQ(p.on_lbutton_up(event_lbuttonup{POINT{50, 35}}), 0);  // the body
  EXPECT_EQ(p.on_press_space(event_press_space{}), RELAYOUT_ANIMATE);
  EXPECT_FALSE(p.is_expanded());
  p.set_focus(false);
  EXPECT_EQ(p.on_press_space(event_press_space{}), 0);
  // A record of another type is refused as a whole with 0, so the image stays 0. With type 2, this
  // pane's own kind, the same record is applied and answered with 1.
  panebar_pane_info info{PANE_INFO_IMAGE, 1, nullptr, 0, 7, 0, 0};
  EXPECT_EQ(p.set_info(&info), 0);  // another kind's record
  EXPECT_EQ(p.get_image(), 0);
  info.type = 2;
  EXPECT_EQ(p.set_info(&info), 1);
  EXPECT_EQ(p.get_image(), 7);
}

TEST(PlainPane, NoHeightAndNoReaction) {
  xpgeneric_pane p;
  p.set_state(0);
  EXPECT_EQ(p.measure(), 0);
  EXPECT_EQ(p.on_lbutton_up(event_lbuttonup{POINT{0, 0}}), 0);
  p.set_focus(true);
  EXPECT_EQ(p.on_press_space(event_press_space{}), 0);
  // The pane holds the focus at this point and gives it up even though the event offers it, so the
  // focus never rests on a pane that has nothing to show.
  EXPECT_EQ(p.on_focus_change(event_focus_change{1}), RELAYOUT_REPAINT);  // passes the focus on
  EXPECT_FALSE(p.has_focus());
}

TEST(PaneFactory, TheKindSelectsTheClass) {
  for (int kind = 0; kind < 4; ++kind) {
    auto p = make_pane(kind, nullptr);
    ASSERT_TRUE(p);
    // The type starts at -1, which no kind uses, so an unwritten record can be told from one that
    // was filled in.
    panebar_pane_info info{PANE_INFO_TYPE, -1, nullptr, 0, 0, 0, 0};
    p->get_info(&info);
    EXPECT_EQ(info.type, kind == 0 ? -1 : kind);  // a plain pane writes nothing
  }
  EXPECT_FALSE(make_pane(4, nullptr));
  EXPECT_FALSE(make_pane(-1, nullptr));
}

// Heights of 76, 24 and 50 stand for fully open, caption only and part way. In the "sliding" row
// the window height of 50 is simply the size the hosted window was created with, because it is
// hidden without being placed.
struct window_case {
  const char* name;
  bool keep_visible;
  int height;  // of the pane's rectangle
  bool visible;
  int window_height;
  UINT flags;  // the placing flags seen by the hosted window; 0: not placed
};

// The side bar stand-in: a child of a recording parent, hosting a recording child.
struct hosted_setup {
  // Members are initialised in the order they are declared, and each window is the parent of the
  // next, so these lines cannot be reordered.
  HWND parent = hbtest::make_parent();
  HWND bar = hbtest::make_window(WS_CHILD | WS_VISIBLE, parent, 1, "bar", 0, 0, 200, 300);
  HWND hosted = hbtest::make_window(WS_CHILD | WS_VISIBLE, bar, 2, "hosted", 0, 0, 50, 50);
};

TEST(WindowPane, PlacingTheHostedWindowInTheThreeCases) {
  // Masks the flags this test compares, so that others in the same call, such as one for the
  // z-order, do not matter.
  constexpr UINT kFlagsSeen =
      SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_NOREDRAW | SWP_NOCOPYBITS | SWP_DEFERERASE;
  const window_case cases[] = {
      {"expanded", false, 76, true, 52, SWP_SHOWWINDOW},
      {"expanded kept", true, 76, true, 52, SWP_SHOWWINDOW | SWP_NOCOPYBITS | SWP_NOREDRAW},
      {"sliding", false, 50, false, 50, 0},
      {"sliding kept", true, 50, true, 52, SWP_SHOWWINDOW | SWP_NOREDRAW},
      {"collapsed", false, 24, false, 0,
       SWP_DEFERERASE | SWP_NOCOPYBITS | SWP_HIDEWINDOW | SWP_NOREDRAW},
      {"collapsed kept", true, 24, false, 0,
       SWP_DEFERERASE | SWP_NOCOPYBITS | SWP_HIDEWINDOW | SWP_NOREDRAW},
  };
  for (const window_case& t : cases) {
    // Each row gets new windows, so the hosted one starts out visible and 50 x 50 whatever the row
    // before did to it.
    hosted_setup s;
    xpwindow_pane p(s.bar);
    p.set_window(s.hosted);
    p.set_expanded_height(76);
    if (t.keep_visible) p.set_option(1);
    p.set_option(0);  // the option cannot be cleared
    EXPECT_EQ(p.keep_visible, t.keep_visible ? 1 : 0) << t.name;
    // Drops the messages from creating and attaching the window, so the first position change
    // recorded below comes from set_rect.
    hbtest::recording().clear();
    p.set_rect(RECT{10, 47, 190, 47 + t.height}, 5);
    EXPECT_EQ(IsWindowVisible(s.hosted) != FALSE, t.visible) << t.name;
    RECT r;
    GetWindowRect(s.hosted, &r);
    // GetWindowRect answers in screen coordinates; mapping the two corners makes them relative to
    // the bar, as the pane's rectangle is.
    MapWindowPoints(nullptr, s.bar, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.bottom - r.top, t.window_height) << t.name;
    if (t.flags) {
      EXPECT_EQ(r.left, 10) << t.name;
      // The window starts below the caption, moved up by the second argument of set_rect: 47 + 24
      // - 5 = 66. The hot rectangle is not moved by it.
      EXPECT_EQ(r.top, 47 + 24 - 5) << t.name;
      EXPECT_EQ(r.right - r.left, 180) << t.name;
      auto changing = hbtest::recording().received(WM_WINDOWPOSCHANGING, s.hosted);
      ASSERT_FALSE(changing.empty()) << t.name;
      EXPECT_EQ(changing.front().as<WINDOWPOS>().flags & kFlagsSeen, t.flags) << t.name;
    }
    // Set part way open even for a kept window, which stays visible at its full 52 pixels.
    EXPECT_EQ(p.hidden_for_animation, t.height == 50 ? 1 : 0) << t.name;
    EXPECT_EQ(p.get_hot_rect().bottom, 47 + 24) << t.name;
  }
}

TEST(WindowPane, BodyClicksReachTheHostedWindowInItsCoordinates) {
  hosted_setup s;
  xpwindow_pane p(s.bar);
  p.set_window(s.hosted);
  p.set_expanded_height(76);
  p.set_state_bits(PANE_EXPANDED);
  p.set_rect(RECT{10, 47, 190, 123}, 5);  // the hosted window at (10, 66)
  hbtest::recording().clear();
  // The click point does not include the shift of 5, so the body starts at 47 + 24 = 71 and the
  // hosted window receives (50 - 10, 81 - 71) = (40, 10). The answer is 0 because the pane itself
  // does not change.
  EXPECT_EQ(p.on_lbutton_up(event_lbuttonup{POINT{50, 81}}), 0);
  auto ups = hbtest::recording().received(WM_LBUTTONUP, s.hosted);
  ASSERT_EQ(ups.size(), 1u);
  EXPECT_EQ(ups[0].wparam, 0u);
  EXPECT_EQ(ups[0].lparam, MAKELPARAM(40, 10));
  EXPECT_TRUE(p.is_expanded());

  EXPECT_EQ(p.on_lbutton_up(event_lbuttonup{POINT{50, 60}}), RELAYOUT_ANIMATE);  // the caption
  EXPECT_FALSE(p.is_expanded());
  EXPECT_TRUE(p.is_animating());
  EXPECT_TRUE(p.has_focus());
  // Clears the mark left by the click, so that the check after the space key proves that space
  // sets it again. Unlike a status pane, a window pane animates when flipped.
  p.set_animating(false);
  EXPECT_EQ(p.on_press_space(event_press_space{}), RELAYOUT_ANIMATE);
  EXPECT_TRUE(p.is_expanded());
  EXPECT_TRUE(p.is_animating());
}

// The pane owns the window handed to set_window: after the pane is deleted the handle is no longer
// valid, so the caller must not use or destroy it.
TEST(WindowPane, DeletingThePaneDestroysTheHostedWindow) {
  hosted_setup s;
  auto p = std::make_unique<xpwindow_pane>(s.bar);
  p->set_window(s.hosted);
  EXPECT_EQ(p->get_window(), s.hosted);
  p.reset();
  EXPECT_FALSE(IsWindow(s.hosted));
}

}  // namespace
