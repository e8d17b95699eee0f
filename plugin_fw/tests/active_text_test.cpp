// The hyper-text description control in a real window: words and layout,
// scroll bars, handles, links driven by clicks and keys and reported to the
// parent, scrolling, and the focus frame on a picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hb_input.h"
#include "hb_pictures.h"
#include "hb_recording.h"
#include "plugin_fw/ui/active_text_ctrl.h"

namespace {

constexpr UINT control_id = 100;

// Gives each test a new parent window with one control in it. The helpers build content through
// the control's messages, as its users would, and read the reported notifications back from the
// recording; the layout is checked directly on the control's lists, since the handles it gives out
// are pointers to list nodes.
class ActiveText : public ::testing::Test {
 protected:
  void SetUp() override {
    parent = hbtest::make_parent(RECT{20, 20, 320, 220});
    hbtest::recording().keep<atn_current_changed_info>(atn_current_changed);
    hbtest::recording().keep<atn_activated_info>(atn_activated);
    control.init_styles();
    // The tests read word rectangles right after inserting an item, without asking for a layout
    // themselves.
    control.auto_layout = 1;
    // The control is 160 by 60 pixels. The line breaks, the scroll steps and the empty corner that
    // is clicked below depend on this size.
    ASSERT_TRUE(control.create_control(WS_CHILD | WS_VISIBLE, RECT{10, 10, 10 + width, 10 + height},
                                       parent, control_id));
  }
  // Destroying the parent destroys the control's window with it, while the control object is still
  // there to receive its last messages.
  void TearDown() override { DestroyWindow(parent); }

  LONG_PTR paragraph(int indent = 0) {
    // The field that holds the text pointer of an item holds the indent of a paragraph, which is
    // why the text bit of the mask is set here.
    atc_item_info info{atc_mask_text, indent, 0, 0, 0, 0};
    return SendMessageA(control.window, atc_insert_paragraph, 0, reinterpret_cast<LPARAM>(&info));
  }
  // Style is a number: 0 plain, 1 link, 2 read-only; atc_get_style turns it into the handle the
  // item needs. A before of 0 appends, and the answer is the new item's handle, or 0 when the
  // control refuses.
  LONG_PTR item(LONG_PTR in, const char* text, WPARAM style, LONG_PTR data = 0,
                LONG_PTR before = 0) {
    atc_item_info info{atc_mask_text | atc_mask_data,
                       reinterpret_cast<LONG_PTR>(text),
                       0,
                       data,
                       SendMessageA(control.window, atc_get_style, style, 0),
                       in};
    return SendMessageA(control.window, atc_insert_item, before, reinterpret_cast<LPARAM>(&info));
  }
  // Three links in one paragraph, data 1, 2, 3.
  std::vector<LONG_PTR> three_links() {
    LONG_PTR p = paragraph();
    // Plain text comes first, so the first link is not the first item and there is a place to
    // click that is no link.
    item(p, "Block", 0);
    std::vector<LONG_PTR> links;
    // The data of a link is its place in the answered vector plus one, which lets a test get from
    // a notification to the handle as links[data - 1].
    for (LONG_PTR i = 1; i <= 3; ++i)
      links.push_back(item(p, ("link" + std::to_string(i)).c_str(), 1, i));
    return links;
  }
  std::vector<atn_current_changed_info> changes() const {
    std::vector<atn_current_changed_info> got;
    for (const auto& m : hbtest::recording().notifications(atn_current_changed))
      got.push_back(m.as<atn_current_changed_info>());
    return got;
  }
  std::vector<LONG_PTR> activated() const {
    std::vector<LONG_PTR> got;
    for (const auto& m : hbtest::recording().notifications(atn_activated)) {
      auto info = m.as<atn_activated_info>();
      // Checked here so that every test that looks at activations also checks which control sent
      // them.
      EXPECT_EQ(info.header.idFrom, control_id);
      got.push_back(info.data);
    }
    return got;
  }
  POINT centre_of(LONG_PTR item_handle) const {
    auto* item = reinterpret_cast<active_text_ctrl::item_list::node*>(item_handle)->data;
    // The first word stands for the item, because an item broken over lines has no single
    // rectangle.
    const RECT& r = item->first->data->rect;
    // Word rectangles are in content coordinates and clicks in client ones. A word from 100 to 116
    // has its centre at 108, which is at 58 in the window once the control has scrolled down by
    // 50.
    return POINT{(r.left + r.right) / 2 - GetScrollPos(control.window, SB_HORZ),
                 (r.top + r.bottom) / 2 - GetScrollPos(control.window, SB_VERT)};
  }
  // Windows keeps the style bit in step with the bar's visibility, so the bit answers whether the
  // bar is there.
  bool vertical_bar_shown() const { return GetWindowLongA(control.window, GWL_STYLE) & WS_VSCROLL; }
  bool horizontal_bar_shown() const {
    return GetWindowLongA(control.window, GWL_STYLE) & WS_HSCROLL;
  }

  static constexpr int width = 160, height = 60;
  HWND parent = nullptr;
  active_text_ctrl control;
};

// Measures the text apart from the control, with the same font, so that the expected positions do
// not come from the layout under test. DT_CALCRECT draws nothing and widens the empty rectangle,
// whose right edge is then the width.
int measured_width(const active_text_ctrl& c, const char* text, bool link) {
  HDC dc = GetDC(nullptr);
  HFONT font = CreateFontIndirectA(link ? &c.link_style.font : &c.plain_style.font);
  HGDIOBJ old = SelectObject(dc, font);
  RECT r{};
  DrawTextA(dc, text, -1, &r, DT_CALCRECT);
  // The font has to leave the device context before it is deleted.
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(nullptr, dc);
  return r.right;
}

// Needs no window: split_words works on an item alone. The cases cover separators that follow each
// other, that stand at either end, and texts that hold no word at all.
TEST(ActiveTextWords, SeparatorsGiveNoEmptyWords) {
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"one  two\n three", {"one", "two", "three"}},
      {"  lead and trail ", {"lead", "and", "trail"}},
      {" \n ", {}},
      {"", {}},
  };
  for (const auto& [text, words] : cases) {
    active_text_item item;
    split_words(item, text);
    std::vector<std::string> got;
    for (auto* w = item.first; w; w = w->next) got.push_back(w->data->text);
    EXPECT_EQ(got, words) << text;
  }
}

TEST_F(ActiveText, InsertingAParagraphDoesNotLayOutAnItemDoes) {
  LONG_PTR p = paragraph(5);
  ASSERT_NE(p, 0);
  auto* words = reinterpret_cast<active_text_ctrl::paragraph_list::node*>(p)->data;
  // Still 0 because the paragraph has not been laid out; the content height of 1 is the top margin
  // alone.
  EXPECT_EQ(words->rect.bottom, 0);
  EXPECT_EQ(control.content.bottom, 1);
  item(p, "Allow", 0);
  item(p, "TCP", 1);
  const int line = control.plain_style.line_height;
  ASSERT_GT(line, 0);
  // The path goes from the paragraph to its first item and on to that item's first word.
  const RECT first = words->first->data->first->data->rect;
  const int allow = measured_width(control, "Allow", false);
  EXPECT_EQ(first.left, 1 + 5);  // margin and indent
  EXPECT_EQ(first.top, 1);
  EXPECT_EQ(first.right, 6 + allow);
  EXPECT_EQ(first.bottom, 1 + line);
  const RECT second = words->last->data->first->data->rect;
  EXPECT_EQ(second.left, first.right + 3);  // the word gap
  EXPECT_EQ(second.top, 1);
  // One pixel follows the last line: with a line height of 13 the words reach from 1 to 14 and the
  // paragraph ends at 15.
  EXPECT_EQ(words->rect.bottom, 1 + line + 1);
  EXPECT_EQ(control.content.bottom, words->rect.bottom);
  // The content's right edge stays at the margin although the words reach further, so the text's
  // width does not count towards scrolling.
  EXPECT_EQ(control.content.right, 1);
  EXPECT_FALSE(vertical_bar_shown());
}

TEST_F(ActiveText, LinesBreakAndTheVerticalBarComesOnlyWhenNeeded) {
  LONG_PTR p = paragraph(20);
  item(p, "alpha beta gamma delta epsilon zeta eta theta", 0);
  auto* words = reinterpret_cast<active_text_ctrl::paragraph_list::node*>(p)->data->first->data;
  // The loop lays the words out again by its own count, from the margin of 1 plus the indent of
  // 20.
  int x = 21;
  int y = 1;
  const int line = control.plain_style.line_height;
  // Continuation lines start at the margin, without the indent.
  for (auto* w = words->first; w; w = w->next) {
    int w_width = measured_width(control, w->data->text.c_str(), false);
    // A word may end at 159 but not beyond. With x at 121, a word of 38 stays on the line, while
    // one of 39 moves to the next, which starts one pixel below the line height.
    if (width - 1 < x + w_width) {
      x = 1;
      y += line + 1;
    }
    EXPECT_EQ(w->data->rect.left, x) << w->data->text;
    EXPECT_EQ(w->data->rect.top, y) << w->data->text;
    x += w_width + 3;
  }
  // Without at least one break the loop above would have shown nothing about continuation lines.
  EXPECT_GT(y, 1);
  EXPECT_FALSE(vertical_bar_shown());
  // Items are added until the content is higher than the control; the insertion that passes 60
  // pixels must itself have brought the bar.
  LONG_PTR more = paragraph();
  while (control.content.bottom <= height) item(more, "more words to fill the control", 0);
  EXPECT_TRUE(vertical_bar_shown());
  // The bar takes room from the client area; resizing lays out again but
  // leaves the bars to the next request.
  control.update_scroll_bars();
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  GetScrollInfo(control.window, SB_VERT, &info);
  // The range covers the whole content and the page is the visible height, so the thumb shows how
  // much of the text is in view.
  EXPECT_EQ(info.nMax, control.content.bottom);
  RECT client{};
  GetClientRect(control.window, &client);
  EXPECT_EQ(info.nPage, static_cast<UINT>(client.bottom));
}

TEST_F(ActiveText, WordWiderThanTheControlStandsAloneWithoutAHorizontalBar) {
  LONG_PTR p = paragraph();
  item(p, "a WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW b", 0);
  auto* words = reinterpret_cast<active_text_ctrl::paragraph_list::node*>(p)->data->first->data;
  // The long word does not fit after "a" and moves to the next line. It does not fit there either,
  // but stays at the margin and runs past the right edge, and "b" has to start a line of its own
  // below it.
  const RECT wide = words->first->next->data->rect;
  EXPECT_EQ(wide.left, 1);
  EXPECT_GT(wide.top, 1);
  EXPECT_GT(wide.right, width);
  EXPECT_GT(words->last->data->rect.top, wide.top);
  // Even a word that is cut off leaves the content's width alone, which is why no horizontal bar
  // appears.
  EXPECT_EQ(control.content.right, 1);
  EXPECT_FALSE(horizontal_bar_shown());
}

TEST_F(ActiveText, StylesAndHandles) {
  // The plain style answers 0, the same as the unknown number 3. An item inserted with style 0 is
  // a plain one, as the check on plain_item shows.
  EXPECT_EQ(SendMessageA(control.window, atc_get_style, 0, 0), 0);
  LONG_PTR link = SendMessageA(control.window, atc_get_style, 1, 0);
  LONG_PTR read_only = SendMessageA(control.window, atc_get_style, 2, 0);
  EXPECT_NE(link, 0);
  EXPECT_NE(read_only, link);
  EXPECT_EQ(SendMessageA(control.window, atc_get_style, 3, 0), 0);
  LONG_PTR p = paragraph();
  LONG_PTR plain = item(p, "plain", 0, 7);
  auto* plain_item = reinterpret_cast<active_text_ctrl::item_list::node*>(plain)->data;
  EXPECT_EQ(plain_item->style, &control.plain_style);
  atc_item_info got{atc_mask_data, 0, 0, 0, 0, 0};
  EXPECT_EQ(SendMessageA(control.window, atc_get_item, plain, reinterpret_cast<LPARAM>(&got)), 1);
  EXPECT_EQ(got.data, 7);
  LONG_PTR other = paragraph();
  LONG_PTR elsewhere = item(other, "elsewhere", 0);
  // Handles of the wrong kind, of another paragraph, made up or zero.
  const LONG_PTR wrong[] = {0, p, link, 0x12345, elsewhere};
  for (LONG_PTR h : wrong) {
    SCOPED_TRACE(h);
    // The handle named elsewhere belongs to a living item, so reading and changing it are not
    // refusals to test. The paragraph handle is left out here and tried with atc_delete_item after
    // the loop.
    if (h != p && h != elsewhere) {
      EXPECT_EQ(SendMessageA(control.window, atc_get_item, h, reinterpret_cast<LPARAM>(&got)), 0);
      EXPECT_EQ(SendMessageA(control.window, atc_set_item, h, reinterpret_cast<LPARAM>(&got)), 0);
    }
    if (h != elsewhere) {
      // A place of 0 would mean appending and succeed, so the made-up handle takes its turn
      // instead.
      EXPECT_EQ(item(p, "x", 0, 0, h ? h : 0x12345), 0);
    }
    // Of the handles in the list, p is a real paragraph and must survive, as the rest of the test
    // still uses it.
    if (h != p && h != other) {
      EXPECT_EQ(SendMessageA(control.window, atc_clear_paragraph, h, 0), 0);
      EXPECT_EQ(SendMessageA(control.window, atc_delete_paragraph, h, 0), 0);
    }
  }
  EXPECT_EQ(SendMessageA(control.window, atc_delete_item, p, 0), 0);
  // An item's handle is no place among the paragraphs.
  atc_item_info para{0, 0, 0, 0, 0, 0};
  EXPECT_EQ(
      SendMessageA(control.window, atc_insert_paragraph, plain, reinterpret_cast<LPARAM>(&para)),
      0);
  // The item still has its one word, so the refused calls have not altered it.
  EXPECT_EQ(plain_item->count, 1);
  // A removed item's handle is refused afterwards.
  EXPECT_EQ(SendMessageA(control.window, atc_delete_item, plain, 0), 1);
  EXPECT_EQ(SendMessageA(control.window, atc_delete_item, plain, 0), 0);
}

TEST_F(ActiveText, TabAndShiftTabWrapAndReportTheChange) {
  auto links = three_links();
  SetFocus(control.window);
  // Cleared after the links are built and the focus is set, so that what is recorded comes from
  // the keys alone.
  hbtest::recording().clear();
  hbtest::press(VK_TAB);
  hbtest::press(VK_TAB);
  hbtest::press(VK_TAB);                      // from the third to the first
  hbtest::press(VK_TAB, hbtest::with_shift);  // from the first to the third
  hbtest::press(VK_DOWN);
  hbtest::press(VK_UP);
  auto got = changes();
  // Pairs of the new and the old link, starting from the first link as the current one. The third
  // Tab wraps from 3 to 1 and Shift+Tab goes back from 1 to 3; then Down moves on like Tab, from 3
  // to 1, and Up moves back like Shift+Tab, from 1 to 3.
  const std::pair<LONG_PTR, LONG_PTR> expected[] = {{2, 1}, {3, 2}, {1, 3}, {3, 1}, {1, 3}, {3, 1}};
  ASSERT_EQ(got.size(), std::size(expected));
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].new_data, expected[i].first) << i;
    EXPECT_EQ(got[i].old_data, expected[i].second) << i;
    EXPECT_EQ(got[i].new_item, links[expected[i].first - 1]) << i;
  }
  // The third link is current after the last move, so Enter and Space both report 3.
  hbtest::press(VK_RETURN);
  hbtest::press(VK_SPACE);
  EXPECT_EQ(activated(), (std::vector<LONG_PTR>{3, 3}));
}

TEST_F(ActiveText, EnterWithoutLinksSendsNothing) {
  item(paragraph(), "only plain text", 0);
  SetFocus(control.window);
  hbtest::press(VK_RETURN);
  // Tab has no link to move to, so no change is reported either.
  hbtest::press(VK_TAB);
  EXPECT_TRUE(activated().empty());
  EXPECT_TRUE(changes().empty());
}

TEST_F(ActiveText, ClicksOnLinksPlainTextAndEmptySpace) {
  auto links = three_links();
  hbtest::recording().clear();
  // The first link is current from its attachment: a click only activates.
  hbtest::click(control.window, centre_of(links[0]));
  EXPECT_EQ(GetFocus(), control.window);
  EXPECT_TRUE(changes().empty());
  EXPECT_EQ(activated(), std::vector<LONG_PTR>{1});
  // A click on a link that is not current does both: it reports the change from 1 to 3 and
  // activates link 3.
  hbtest::click(control.window, centre_of(links[2]));
  ASSERT_EQ(changes().size(), 1u);
  EXPECT_EQ(changes()[0].new_data, 3);
  EXPECT_EQ(changes()[0].old_data, 1);
  EXPECT_EQ(activated(), (std::vector<LONG_PTR>{1, 3}));
  hbtest::recording().clear();
  // The point 155, 55 lies in the lower right corner, past the words. A click there leaves no link
  // current, reported as a change to item 0.
  hbtest::click(control.window, POINT{width - 5, height - 5});
  ASSERT_EQ(changes().size(), 1u);
  EXPECT_EQ(changes()[0].new_item, 0);
  EXPECT_EQ(changes()[0].old_item, links[2]);
  EXPECT_EQ(control.link_style.current, nullptr);
  // With no link current, a click on empty space still reports a change, with both items and the
  // old data 0.
  hbtest::click(control.window, POINT{width - 5, height - 5});
  ASSERT_EQ(changes().size(), 2u);
  EXPECT_EQ(changes()[1].new_item | changes()[1].old_item | changes()[1].old_data, 0);
  // The item "Block", which is plain text. Unlike empty space, it takes a click without any
  // report.
  auto* block = control.paragraphs.first->data->first->data;
  hbtest::recording().clear();
  const RECT& r = block->first->data->rect;
  hbtest::click(control.window, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  EXPECT_TRUE(changes().empty());
  EXPECT_TRUE(activated().empty());
}

TEST_F(ActiveText, RemovingTheCurrentLinkMakesTheNextOrTheLastCurrent) {
  auto links = three_links();
  SetFocus(control.window);
  hbtest::press(VK_TAB);  // the second
  ASSERT_EQ(SendMessageA(control.window, atc_delete_item, links[1], 0), 1);
  // The next link takes over from the removed one. After link 3 goes too there is no next, and the
  // last one left, link 1, becomes current.
  EXPECT_EQ(control.link_style.current->data->data, 3);
  ASSERT_EQ(SendMessageA(control.window, atc_delete_item, links[2], 0), 1);
  EXPECT_EQ(control.link_style.current->data->data, 1);
  LONG_PTR p = reinterpret_cast<LONG_PTR>(control.paragraphs.first);
  ASSERT_EQ(SendMessageA(control.window, atc_delete_paragraph, p, 0), 1);
  EXPECT_EQ(control.link_style.current, nullptr);
  // Links are also kept in a list of their style, which has to lose them when their paragraph is
  // deleted.
  EXPECT_TRUE(control.link_style.links.count == 0);
}

TEST_F(ActiveText, ScrollingByPagesAndLinesStopsAtTheEnd) {
  LONG_PTR p = paragraph();
  for (int i = 0; i < 12; ++i) item(p, "words enough to need scrolling", 0);
  ASSERT_TRUE(vertical_bar_shown());
  struct scroll_case {
    UINT code;
    int thumb;
    int expected;
  };
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  GetScrollInfo(control.window, SB_VERT, &info);
  // The last position that still fills a page.
  const int end = info.nMax - static_cast<int>(info.nPage) + 1;
  // The steps below go as far as 60 before the thumb is dragged, so the end must lie beyond that
  // for them to show their full size.
  ASSERT_GT(end, 70);
  // The cases run in order on one control, each from where the one before stopped. A page moves by
  // 50 and a line by 10; going up stops at 0, and a thumb position of 30000 stops at the end,
  // where a further page down changes nothing.
  const scroll_case cases[] = {
      {SB_PAGEDOWN, 0, 50},
      {SB_LINEDOWN, 0, 60},
      {SB_LINEUP, 0, 50},
      {SB_PAGEUP, 0, 0},
      {SB_LINEUP, 0, 0},
      {SB_THUMBTRACK, 30, 30},
      {SB_THUMBPOSITION, 30000, end},
      {SB_PAGEDOWN, 0, end},
  };
  for (const auto& c : cases) {
    SendMessageA(control.window, WM_VSCROLL, MAKEWPARAM(c.code, c.thumb), 0);
    EXPECT_EQ(GetScrollPos(control.window, SB_VERT), c.expected) << c.code;
  }
}

TEST_F(ActiveText, KeyboardScrollsTheCurrentLinkIntoView) {
  LONG_PTR p = paragraph();
  LONG_PTR first = item(p, "top", 1, 1);
  // The filler puts the second link below the visible part, while the first stays at the top of
  // the content.
  for (int i = 0; i < 10; ++i) item(p, "filler text between the links", 0);
  LONG_PTR last = item(p, "bottom", 1, 2);
  SetFocus(control.window);
  hbtest::press(VK_TAB);
  auto* bottom = reinterpret_cast<active_text_ctrl::item_list::node*>(last)->data;
  RECT client{};
  // Scrolling goes just far enough to show the link with one pixel below it: a word ending at 150
  // in a client area 60 high gives 150 + 1 - 60 = 91.
  GetClientRect(control.window, &client);
  EXPECT_EQ(GetScrollPos(control.window, SB_VERT),
            bottom->first->data->rect.bottom + 1 - client.bottom);
  // Wraps to the first link, which brings the view back to the top.
  hbtest::press(VK_TAB);
  EXPECT_EQ(GetScrollPos(control.window, SB_VERT), 0);
  EXPECT_EQ(control.link_style.current->data->handle, reinterpret_cast<void*>(first));
}

TEST_F(ActiveText, FocusFrameAroundTheCurrentLink) {
  LONG_PTR p = paragraph();
  item(p, "Block TCP to", 0);
  // Long enough to be broken over two lines at this width, so the first picture shows a frame
  // around a link in pieces. The short second link gives the frame on a single line.
  item(p, "any remote address", 1, 1);
  item(p, "from", 0);
  item(p, "port 80", 1, 2);
  SetFocus(control.window);
  EXPECT_TRUE(hbtest::matches_reference(control.window, "focus_frame_wrapped"));
  hbtest::press(VK_TAB);
  EXPECT_TRUE(hbtest::matches_reference(control.window, "focus_frame_one_line"));
  // The link stays current when the focus leaves, but the picture without focus is compared with a
  // reference of its own.
  SetFocus(parent);
  EXPECT_TRUE(hbtest::matches_reference(control.window, "no_focus"));
}

TEST_F(ActiveText, ClearAndTheOwnersHelpers) {
  // The owner's methods take the place of the messages here. The mask says which of the following
  // numbers count: 4 is the indent and 9 the value.
  LONG_PTR p = control.add_paragraph(atc_mask_text | atc_mask_value, 4, 9);
  auto* paragraph = reinterpret_cast<active_text_ctrl::paragraph_list::node*>(p)->data;
  EXPECT_EQ(paragraph->indent, 4);
  EXPECT_EQ(paragraph->value, 9);
  LONG_PTR link = control.add_item("a link", 1, p);
  EXPECT_EQ(reinterpret_cast<active_text_ctrl::item_list::node*>(link)->data->style,
            &control.link_style);
  LONG_PTR read_only = control.add_item("read only", 2, p);
  EXPECT_EQ(reinterpret_cast<active_text_ctrl::item_list::node*>(read_only)->data->style,
            &control.read_only_style);
  control.clear();
  EXPECT_EQ(control.paragraphs.count, 0);
  EXPECT_EQ(control.link_style.current, nullptr);
  // Handles from before the clear are refused like those of removed items, not followed, and the
  // content is back to its top margin.
  EXPECT_EQ(SendMessageA(control.window, atc_delete_item, link, 0), 0);
  EXPECT_EQ(SendMessageA(control.window, atc_clear_paragraph, p, 0), 0);
  EXPECT_EQ(control.content.bottom, 1);
}

}  // namespace
