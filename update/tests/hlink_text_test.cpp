// Marked texts: runs and their flags, layout and links under a point; the
// link list's clicks and space bar reaching the parent as commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <hb_testing.h>
#include <windows.h>

#include "base/module.h"
#include "hb_pictures.h"
#include "hb_test.h"
#include "update/wizard/draw_string_list.h"
#include "update/wizard/hlink_list.h"

namespace {

// A copy of the two fields that the parse tests check. The defaulted == compares text and flags
// exactly, so an unexpected extra flag fails a case; the run's rectangle is left out because
// parsing alone is under test.
struct run_view {
  std::string text;
  unsigned flags;
  bool operator==(const run_view&) const = default;
};

// gtest finds this by argument lookup and uses it to print a failed comparison. A plain first word
// shows as "Please "/0, with quotes so that a trailing blank can be seen.
std::ostream& operator<<(std::ostream& out, const run_view& r) {
  return out << '"' << r.text << "\"/" << r.flags;
}

// Copies the runs by following next from first until null. The copies do not depend on the nodes,
// and a list without runs gives an empty vector, which the empty text case expects.
std::vector<run_view> runs_of(const draw_string_list& list) {
  std::vector<run_view> out;
  for (auto* n = list.first; n; n = n->next) out.push_back({n->data->text, n->data->flags});
  return out;
}

constexpr unsigned L = kRunLink, B = kRunBold, N = kRunNewLine;

struct parse_case {
  const char* label;
  const char* text;
  std::vector<run_view> runs;
};

class HlinkText : public ::testing::Test {
 protected:
  // The module gets the test program's own instance handle. HlinkList calls this from its own
  // SetUp before it creates a window.
  void SetUp() override { get_module()->init(GetModuleHandleA(nullptr)); }
};

// A plain word keeps its trailing blank in its run, while a closing mark ends the run before the
// blank, which then becomes a run of its own. A link stays whole however many words it has; bold
// text is still cut by words, as "very " and "bold". The line flag sits on the run after the
// break: the three line ends in "a\n\n\nb" give two empty flagged runs and then a flagged "b".
TEST_F(HlinkText, ParseCutsWordsLinksBoldAndLines) {
  const parse_case cases[] = {
      {"a link in a sentence",
       "Please report this problem via this #online form# to the company",
       {{"Please ", 0},
        {"report ", 0},
        {"this ", 0},
        {"problem ", 0},
        {"via ", 0},
        {"this ", 0},
        {"online form", L},
        {" ", 0},
        {"to ", 0},
        {"the ", 0},
        {"company", 0}}},
      {"a bold word",
       "A ^bold^ word and more",
       {{"A ", 0}, {"bold", B}, {" ", 0}, {"word ", 0}, {"and ", 0}, {"more", 0}}},
      {"two bold words", "^very bold^ end", {{"very ", B}, {"bold", B}, {" ", 0}, {"end", 0}}},
      {"a caret inside a word stays", "x^y z", {{"x^y ", 0}, {"z", 0}}},
      {"two lines", "first line\nsecond", {{"first ", 0}, {"line", 0}, {"second", N}}},
      {"further line ends give empty runs", "a\n\n\nb", {{"a", 0}, {"", N}, {"", N}, {"b", N}}},
      {"brackets end runs", "name (12 Kb)", {{"name ", 0}, {"(", 0}, {"12 ", 0}, {"Kb)", 0}}},
      {"a link outside the table",
       "#no such link# here",
       {{"no such link", L}, {" ", 0}, {"here", 0}}},
      {"an unclosed link", "see #rest of it", {{"see ", 0}, {"rest of it", L}}},
      {"a link ended by a line end", "#form\nnext", {{"form", L}, {"next", N}}},
      {"empty text", "", {}},
  };
  draw_string_list list;
  // One list takes all cases in turn, so parse has to replace the former runs; appending would
  // fail from the second case on. The label names the failing case, as the loop carries on after a
  // mismatch.
  for (const parse_case& c : cases) {
    list.parse(c.text);
    EXPECT_EQ(runs_of(list), c.runs) << c.label;
    EXPECT_FALSE(list.laid_out) << c.label;
  }
}

// The font index works as two bits: 1 adds the underline and 2 adds bold, so 3 is both. The layout
// and link tests below rely on this when they measure with fonts[0] and fonts[1].
TEST_F(HlinkText, FontsAreNormalBoldAndUnderlined) {
  draw_string_list list;
  const struct {
    int index;
    LONG weight;
    BYTE underline;
  } expected[] = {{0, FW_NORMAL, 0}, {1, FW_NORMAL, 1}, {2, FW_BOLD, 0}, {3, FW_BOLD, 1}};
  for (const auto& e : expected) {
    LOGFONTA lf{};
    // GetObjectA answers 0 when the handle is no valid object, so a font that was not created
    // stops the test here instead of comparing a zeroed LOGFONTA.
    ASSERT_TRUE(GetObjectA(list.fonts[e.index], sizeof lf, &lf)) << e.index;
    EXPECT_EQ(lf.lfWeight, e.weight) << e.index;
    EXPECT_EQ(lf.lfUnderline, e.underline) << e.index;
  }
  EXPECT_EQ(list.text_color, GetSysColor(COLOR_WINDOWTEXT));
  EXPECT_EQ(list.link_color, GetSysColor(COLOR_HOTLIGHT));
  EXPECT_EQ(list.disabled_color, GetSysColor(COLOR_GRAYTEXT));
}

// Measures as the GDI sees the text, trailing blanks included, so "aaa " is wider than "aaa". The
// old font goes back before the DC is deleted, because the font passed in belongs to the caller
// and must not stay selected.
int text_width(HFONT font, const char* text) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32A(dc, text, static_cast<int>(strlen(text)), &size);
  SelectObject(dc, old);
  DeleteDC(dc);
  return size.cx;
}

TEST_F(HlinkText, LayoutWrapsAtTheWidthAndAtLineMarks) {
  draw_string_list list;
  // The line height is the cy of a single character: GDI reports the font's height there, whatever
  // the letter. The lambda runs at once, so the DC work stays out of the test's scope.
  const int line = [&] {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, list.fonts[0]);
    SIZE s{};
    GetTextExtentPoint32A(dc, "S", 1, &s);
    SelectObject(dc, old);
    DeleteDC(dc);
    return static_cast<int>(s.cy);
  }();
  list.parse("aaa bbb ccc\nddd");
  const int two_words = text_width(list.fonts[0], "aaa ") + text_width(list.fonts[0], "bbb ");
  // The width holds "aaa " and "bbb " with 2 pixels to spare, too few for "ccc". That run
  // therefore starts the second line, and "ddd" starts the third because of its line mark: four
  // runs on three lines.
  list.layout(two_words + 2);
  std::vector<POINT> corners;
  for (auto* n = list.first; n; n = n->next)
    corners.push_back({n->data->rect.left, n->data->rect.top});
  ASSERT_EQ(corners.size(), 4u);
  EXPECT_EQ(corners[0].x, 0);
  EXPECT_EQ(corners[1].x, text_width(list.fonts[0], "aaa "));
  EXPECT_EQ(corners[1].y, 0);
  EXPECT_EQ(corners[2].x, 0) << "ccc wraps";
  EXPECT_EQ(corners[2].y, line);
  EXPECT_EQ(corners[3].x, 0) << "a line mark";
  EXPECT_EQ(corners[3].y, 2 * line);
  // When a width is given, the layout reports that width and not the widest line; only the height
  // follows from the text.
  EXPECT_EQ(list.layout_size.cx, two_words + 2);
  EXPECT_EQ(list.layout_size.cy, 3 * line);
  EXPECT_TRUE(list.laid_out);

  list.layout(0);  // no width: one line up to the mark, as wide as the widest
  EXPECT_EQ(list.layout_size.cy, 2 * line);
  // The first line is now "aaa bbb ccc". Doubling the width of "aaa " stands in for "bbb " as
  // well, which counts on a and b being equally wide in this font.
  EXPECT_EQ(list.layout_size.cx,
            text_width(list.fonts[0], "aaa ") * 2 + text_width(list.fonts[0], "ccc"));

  list.no_wrapping = true;
  list.layout(10);
  EXPECT_EQ(list.layout_size.cy, 2 * line) << "only the line mark breaks";
}

TEST_F(HlinkText, LinksShowTheirTableTextAndAreFoundUnderAPoint) {
  link_entry table[] = {{7, "Form", "the form"}, {8, "other", ""}, {0, "", ""}};
  // An entry without a display text of its own gets its key as the display, so entry 8 shows
  // "other". Entry 7 keeps "the form", as the check on shown_text proves.
  fill_link_displays(table);
  EXPECT_EQ(table[1].display, "other");
  draw_string_list list;
  list.links = table;
  list.parse("use #form# or #none#");
  // This points at a run inside the list, so it must not be used after another parse. The same
  // pointer is read again after draw, once the run's rectangle has been filled in.
  const string_run* form = list.first_link();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(list.shown_text(*form), "the form") << "keys match ignoring case";
  EXPECT_EQ(find_link(table, "OTHER"), &table[1]);
  EXPECT_EQ(find_link(table, "none"), nullptr);

  HDC dc = CreateCompatibleDC(nullptr);
  // Made from a memory DC that still holds its default bitmap, this one is monochrome. That is
  // enough here, since only rectangles and hits are checked and not colours.
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 400, 40);
  HGDIOBJ old = SelectObject(dc, bitmap);
  // The list has not been laid out yet, so drawing has to do it. It also fixes the origin, 10
  // across and 20 down, that hit_test later takes off a point.
  list.draw(dc, RECT{10, 20, 400, 60}, false);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  // The run is as wide as its display text in the underlined font, not as wide as the key "form"
  // that stands between the marks.
  EXPECT_EQ(form->rect.right - form->rect.left, text_width(list.fonts[1], "the form"));

  SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  // Run rectangles are relative to the text's corner, so the drawing origin is added, and 2 more
  // pixels put the point inside the run. The last check below leaves out the origin and has to
  // miss.
  const POINT on_link{10 + form->rect.left + 2, 20 + form->rect.top + 2};
  EXPECT_TRUE(list.hit_test(on_link));
  EXPECT_EQ(GetCursor(), link_cursor());
  EXPECT_NE(link_cursor(), LoadCursorA(nullptr, IDC_HAND)) << "the module's own cursor";
  // The arrow is set again because the hit above changed the cursor. The check after the miss can
  // then tell that hit_test left the cursor alone.
  SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  EXPECT_FALSE(list.hit_test(POINT{10 + 1, 20 + 2})) << "the word before the link";
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
  EXPECT_FALSE(list.hit_test(POINT{form->rect.left + 2, form->rect.top + 2}))
      << "relative to the origin";
}

// A run that reaches past the right edge ends in an ellipsis, runs beyond it
// are left out; disabled text is grey, links included.
TEST_F(HlinkText, DrawingCutsAtTheEdgeAndGreysDisabledText) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // Compatible with the screen and not with the memory DC, whose default bitmap would make this
  // one monochrome and lose the link colour and the grey.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 40);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all{0, 0, 200, 40};
  // A new bitmap's pixels are undefined, and the picture is compared as a whole, including the
  // parts that no text covers.
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  draw_string_list cut;
  cut.links = wizard_links();
  cut.no_wrapping = true;
  cut.parse("Use the #online form# or ^write^ to us");
  // The text gets 148 pixels, from 2 to 150, and no_wrapping keeps it on one line, so it has to be
  // cut at the edge. The grey text has its own strip from 20 down, clear of this one.
  cut.draw(dc, RECT{2, 2, 150, 20}, false);
  draw_string_list grey;
  grey.links = wizard_links();
  grey.set_enabled(false);
  grey.parse("Disabled ^bold^ #online form#");
  grey.draw(dc, RECT{2, 20, 198, 38}, false);
  // The bitmap is taken out of the DC before it is saved, since GDI functions that read a bitmap's
  // bits require that it is not selected.
  SelectObject(dc, old);
  DeleteDC(dc);
  const std::string file = hbtest::make_temp_dir("draw") + "/marked_text.png";
  ASSERT_TRUE(HbSaveBitmapPicture(bitmap, file.c_str()));
  DeleteObject(bitmap);
  EXPECT_TRUE(hbtest::picture_matches_reference(hbtest::picture::load(file), "marked_text"));
}

// A parent that reflects owner-draw messages and records the commands
// (not the list's notifications).
struct recording_parent : win_impl {
  std::vector<WPARAM> commands;
  LRESULT on_command(WPARAM wparam) override {
    // WM_COMMAND from a control carries the control's window handle in lParam, while a command
    // sent like a menu choice has 0 there. LBS_NOTIFY makes the box send such notifications on
    // clicks, and they would otherwise mix with the link commands.
    if (current.lParam == 0) commands.push_back(wparam);
    return 0;
  }
};

// A real list box in a visible parent, so that clicks and keys take the system's usual path. The
// box is attached and given its links before any string is added, and the texts' indexes 0, 1 and
// 2 are used by the tests.
class HlinkList : public HlinkText {
 protected:
  void SetUp() override {
    HlinkText::SetUp();
    ASSERT_TRUE(parent.create(WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, RECT{50, 50, 450, 250},
                              "parent", nullptr, nullptr));
    // With variable owner draw the box asks its parent for an item's height as the string is
    // added, and the parent reflects the question to the list. LBS_HASSTRINGS makes the box keep
    // the strings itself, which leaves the item data free for the parsed text. Without LBS_SORT
    // the items stay in the order of adding.
    HWND box = CreateWindowExA(0, "ListBox", "",
                               WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_OWNERDRAWVARIABLE |
                                   LBS_HASSTRINGS | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                               10, 10, 360, 150, parent.window, reinterpret_cast<HMENU>(1012),
                               nullptr, nullptr);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(list.attach(box, false));
    list.set_links(wizard_links());
    for (const char* text :
         {"", "Please report it via this #online form# now", "#elsewhere# nothing"})
      SendMessageA(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    HbPumpMessages();
  }
  void TearDown() override {
    // TearDown also runs when SetUp stopped early, so the parent may have no window. Destroying
    // the parent takes the list box with it while both wrapper objects still exist.
    if (parent.window) DestroyWindow(parent.window);
  }
  // The screen point of a run of an item, a few pixels inside it.
  POINT screen_point(int item, const string_run& run) {
    // An item's text starts 3 pixels in from its left edge, matching the 6 pixels that the
    // measured width leaves out of the client area. Two more pixels each way move the point inside
    // the run. The result is in screen coordinates, as the input functions expect.
    RECT ir{};
    SendMessageA(list.window, LB_GETITEMRECT, item, reinterpret_cast<LPARAM>(&ir));
    POINT pt{ir.left + 3 + run.rect.left + 2, ir.top + run.rect.top + 2};
    ClientToScreen(list.window, &pt);
    return pt;
  }
  recording_parent parent;
  hlink_list list;
};

TEST_F(HlinkList, ItemsAreMeasuredFromTheirText) {
  EXPECT_EQ(list.item_text(0), nullptr) << "the empty first item has none";
  EXPECT_EQ(list.item_text(3), nullptr);
  draw_string_list* text = list.item_text(1);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(reinterpret_cast<draw_string_list*>(SendMessageA(list.window, LB_GETITEMDATA, 1, 0)),
            text);
  // Three items were added, but the count is of parsed texts, and the empty item has none.
  EXPECT_EQ(list.count, 2);
  EXPECT_EQ(SendMessageA(list.window, LB_GETITEMHEIGHT, 1, 0), text->layout_size.cy);
  RECT client{};
  GetClientRect(list.window, &client);
  // The layout width is the client width less 3 pixels on either side, so it already allows for
  // the scroll bar when one is shown.
  EXPECT_EQ(text->layout_size.cx, client.right - 6);
  EXPECT_EQ(text->links, wizard_links());
}

// The recorded commands are not cleared between the three clicks. The final comparison with a
// single 1002 therefore also proves that the first two sent nothing late.
TEST_F(HlinkList, AClickOnTheLinkSendsItsCommandAndBesideItNothing) {
  draw_string_list* text = list.item_text(1);
  ASSERT_NE(text, nullptr);
  const string_run* link = text->first_link();
  ASSERT_NE(link, nullptr);
  const string_run* word = text->first->data;

  POINT beside = screen_point(1, *word);
  HbInputClick(VK_LBUTTON, beside.x, beside.y);
  HbPumpMessages();
  EXPECT_TRUE(parent.commands.empty());

  draw_string_list* other = list.item_text(2);
  ASSERT_NE(other, nullptr);
  POINT unknown = screen_point(2, *other->first_link());
  HbInputClick(VK_LBUTTON, unknown.x, unknown.y);
  HbPumpMessages();
  EXPECT_TRUE(parent.commands.empty()) << "a link outside the table does nothing";

  POINT on_link = screen_point(1, *link);
  // Moving first, without a click, shows that hovering alone brings up the link cursor and sends
  // no command of its own.
  HbInputMouseMove(on_link.x, on_link.y);
  HbPumpMessages();
  EXPECT_EQ(GetCursor(), link_cursor());
  HbInputClick(VK_LBUTTON, on_link.x, on_link.y);
  HbPumpMessages();
  EXPECT_EQ(parent.commands, std::vector<WPARAM>{1002});
}

// Key input goes to the window with the focus, so that is set first. The selection is moved by
// message and not by the mouse, which leaves the space bar as the sole cause of a command: item
// 2's link is not in the table and sends none, item 1's sends 1002.
TEST_F(HlinkList, TheSpaceBarSendsTheSelectedItemsLink) {
  SetFocus(list.window);
  SendMessageA(list.window, LB_SETCURSEL, 2, 0);
  HbInputKeyPress(VK_SPACE);
  HbPumpMessages();
  EXPECT_TRUE(parent.commands.empty());
  SendMessageA(list.window, LB_SETCURSEL, 1, 0);
  HbInputKeyPress(VK_SPACE);
  HbPumpMessages();
  EXPECT_EQ(parent.commands, std::vector<WPARAM>{1002});
  EXPECT_TRUE(list.focused);
}

}  // namespace
