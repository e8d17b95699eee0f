// The toolbar through its messages: buttons, strings and images added as the
// grid's header bar, the viewer and the column choosers add them; layouts,
// hit tests, states and the record size; the flat style's transparency.
#include <gtest/gtest.h>

#include "bars_test_util.h"

using namespace barstest;

namespace {

// Each test gets its own 700 x 300 parent. Destroying it destroys the child toolbars too, so tests
// need not clean those up. The expected rectangles of the autosize test depend on this size.
class Toolbar : public ::testing::Test {
 protected:
  void SetUp() override { parent = make_parent(700, 300); }
  void TearDown() override { DestroyWindow(parent); }
  HWND parent = nullptr;
};

// Asks for the text by command id and leaves the answer unchecked. The buffer starts zeroed, so a
// query that writes nothing reads as an empty string. The text has to fit 64 bytes with its
// terminator, and the return copies it into a std::string before the buffer goes.
std::string text_of(HWND tb, int command) {
  char buf[64] = {};
  TBBUTTONINFOA bi{};
  bi.cbSize = sizeof bi;
  bi.dwMask = TBIF_TEXT;
  bi.pszText = buf;
  bi.cchText = sizeof buf;
  SendMessageA(tb, TB_GETBUTTONINFOA, command, reinterpret_cast<LPARAM>(&bi));
  return buf;
}

// Works like text_of but for the button's application data. The record starts zeroed, so a failed
// query reads as 0, which is why the values tested with it are not zero.
DWORD_PTR data_of(HWND tb, int command) {
  TBBUTTONINFOA bi{};
  bi.cbSize = sizeof bi;
  bi.dwMask = TBIF_LPARAM;
  SendMessageA(tb, TB_GETBUTTONINFOA, command, reinterpret_cast<LPARAM>(&bi));
  return bi.lParam;
}

TEST_F(Toolbar, HeaderBarButtonsStringsAndImageRoom) {
  HWND tb = make_header_toolbar(parent);
  ASSERT_TRUE(tb);
  EXPECT_EQ(SendMessageA(tb, TB_BUTTONCOUNT, 0, 0), 3);
  EXPECT_FALSE(GetWindowLongA(tb, GWL_STYLE) & TBSTYLE_TRANSPARENT);
  // State 0 means that Refresh starts disabled while the other two start enabled. The texts keep
  // their ampersands, because the toolbar hands back the stored string and not what it draws.
  const struct {
    int command;
    const char* text;
    int state;
    DWORD_PTR data;
  } cases[] = {{kRefresh, "&Refresh", 0, 1},
               {kEditFilter, "&Edit filter", TBSTATE_ENABLED, 3},
               {kRemoveFilter, "&Remove filter", TBSTATE_ENABLED, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(text_of(tb, c.command), c.text);
    EXPECT_EQ(state_of(tb, c.command), c.state);
    EXPECT_EQ(data_of(tb, c.command), c.data);
  }

  // One row of equal buttons, each as wide as the widest text and the image
  // room, and the toolbar moved to (3, 3) with its maximum size.
  RECT first = button_rect(tb, kRefresh);
  // The size depends on the font, so it is measured on the first button and the rest is checked
  // against it. With a width of 110 the lefts would be 0, 110 and 220 and the maximum width 330.
  int w = first.right - first.left, h = first.bottom - first.top;
  EXPECT_EQ(first.left, 0);
  EXPECT_EQ(first.top, 0);
  for (int i = 0; i < 3; ++i) {
    RECT r = button_rect(tb, cases[i].command);
    EXPECT_EQ(r.left, i * w);
    EXPECT_EQ(r.right, (i + 1) * w);
    EXPECT_EQ(r.bottom, h);
  }
  SIZE s = max_size(tb);
  EXPECT_EQ(s.cx, 3 * w);
  EXPECT_EQ(s.cy, h);
  RECT wr{};
  GetWindowRect(tb, &wr);
  // The window rectangle is in screen coordinates. Mapping from a null window turns it into the
  // parent's client coordinates, and the count of 2 covers both corners of the RECT.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&wr), 2);
  EXPECT_EQ(wr.left, 3);
  EXPECT_EQ(wr.top, 3);
  EXPECT_EQ(wr.right - wr.left, s.cx);

  // The four blank images of the missing bitmap keep the image room beside
  // the text: the same buttons without images are narrower by the image
  // and its gap.
  HWND bare = CreateWindowExA(0, TOOLBARCLASSNAMEA, nullptr,
                              WS_CHILD | TBSTYLE_LIST | TBSTYLE_FLAT | CCS_NODIVIDER, 0, 0, 0, 0,
                              parent, nullptr, nullptr, nullptr);
  // The toolbar numbers its strings in the order they are added, so Remove filter becomes string
  // 3, the one the button below names. Another order would give the button another text and spoil
  // the width comparison.
  for (UINT id : {IDS_REFRESH, IDS_ADD_FILTER, IDS_EDIT_FILTER, IDS_REMOVE_FILTER})
    SendMessageA(bare, TB_ADDSTRINGA, reinterpret_cast<WPARAM>(module()), id);
  TBBUTTON b[] = {button(0, 1, TBSTATE_ENABLED, BTNS_SHOWTEXT, 3)};
  SendMessageA(bare, TB_ADDBUTTONSA, 1, reinterpret_cast<LPARAM>(b));
  RECT br = button_rect(bare, 1);
  // Both toolbars size this button by the same widest text, so the font cancels out and only 16
  // pixels of image and 4 of gap remain.
  EXPECT_EQ(w - (br.right - br.left), 16 + 4);
}

// Covers the ways a text reaches a button: an index into the toolbar's own strings, filled from a
// list or a resource, or a pointer in the button record.
TEST_F(Toolbar, StringsFromAListAndFromResources) {
  HWND tb = CreateWindowExA(0, TOOLBARCLASSNAMEA, nullptr, WS_CHILD, 0, 0, 0, 0, parent, nullptr,
                            nullptr, nullptr);
  // The list ends at an empty string. The written \0 closes "Two" and the literal's own terminator
  // closes the list. The answer is the index of the first string added, so 0 here and 2 for the
  // resource string that follows two others.
  EXPECT_EQ(SendMessageA(tb, TB_ADDSTRINGA, 0, reinterpret_cast<LPARAM>("One\0Two\0")), 0);
  EXPECT_EQ(SendMessageA(tb, TB_ADDSTRINGA, reinterpret_cast<WPARAM>(module()), IDS_EDIT_FILTER),
            2);
  EXPECT_EQ(SendMessageA(tb, TB_ADDSTRINGA, reinterpret_cast<WPARAM>(module()), 12345),
            -1);  // no such string
  // Neither a module nor a list: nothing is added and the answer is -1, as for a missing resource.
  EXPECT_EQ(SendMessageA(tb, TB_ADDSTRINGA, 0, 0), -1);
  char own[] = "Own text";
  // The last argument is either a small index or a pointer. Indexes 1 and 2 pick "Two" and the
  // resource string. Index 9 is past the three strings held, and such a button is still added but
  // has an empty text.
  TBBUTTON b[] = {button(0, 1, TBSTATE_ENABLED, 0, 1), button(0, 2, TBSTATE_ENABLED, 0, 2),
                  button(0, 3, TBSTATE_ENABLED, 0, reinterpret_cast<INT_PTR>(own)),
                  button(0, 4, TBSTATE_ENABLED, 0, 9), button(0, 5)};
  ASSERT_TRUE(SendMessageA(tb, TB_ADDBUTTONSA, 5, reinterpret_cast<LPARAM>(b)));
  own[0] = 'X';  // the toolbar keeps a copy
  const struct {
    int command;
    const char* text;
  } cases[] = {{1, "Two"}, {2, "&Edit filter"}, {3, "Own text"}, {4, ""}, {5, ""}};
  for (const auto& c : cases) EXPECT_EQ(text_of(tb, c.command), c.text) << c.command;
}

// Checks the whole geometry of the viewer's bar in fixed pixels, then uses the same geometry for
// the hit tests and for reading buttons by index.
TEST_F(Toolbar, ViewerToolbarLayoutAndHitTests) {
  viewer_bars v = make_viewer_bars(parent);
  ASSERT_TRUE(v.toolbar);
  HWND tb = v.toolbar;
  EXPECT_EQ(GetParent(tb), v.rebar);
  EXPECT_EQ(GetDlgCtrlID(tb), 1000);
  // Seven buttons and two separators: separators count as buttons, so they take up indexes as
  // well.
  EXPECT_EQ(SendMessageA(tb, TB_BUTTONCOUNT, 0, 0), 9);
  // Buttons of 32 x 32 and separators of 8 in one row from the left edge.
  const struct {
    int command;
    int left;
  } places[] = {{kBack, 0},     {kForward, 32},  {kUpLevel, 72},     {kShowConsole, 104},
                {kExport, 136}, {kLiveLog, 168}, {kContextHelp, 208}};
  // The separators explain the jumps. Forward ends at 64 and 8 more pixels put Up at 72. Live log
  // ends at 200, so help starts at 208 and ends at 240, the total width: 7 * 32 + 2 * 8.
  for (const auto& p : places) {
    RECT r = button_rect(tb, p.command);
    EXPECT_EQ(r.left, p.left) << p.command;
    EXPECT_EQ(r.right, p.left + 32) << p.command;
    EXPECT_EQ(r.top, 0) << p.command;
    EXPECT_EQ(r.bottom, 32) << p.command;
  }
  SIZE s = max_size(tb);
  EXPECT_EQ(s.cx, 240);
  EXPECT_EQ(s.cy, 32);
  // TB_GETRECT looks the button up by command id, so an id that no button has must answer FALSE.
  RECT none{};
  EXPECT_FALSE(SendMessageA(tb, TB_GETRECT, 4242, reinterpret_cast<LPARAM>(&none)));

  // A button's index; off the buttons a negative number: the separator's or
  // the nearest button's to the left, negated (-1 for none).
  const struct {
    POINT p;
    int hit;
  } hits[] = {{{16, 16}, 0},  {{40, 0}, 1},   {{66, 10}, -2}, {{72, 31}, 3}, {{239, 31}, 8},
              {{203, 4}, -7}, {{260, 5}, -8}, {{16, 32}, -1}, {{-3, 5}, -1}};
  // The point (66, 10) lies in the separator at 64 to 72, which has index 2, hence -2. The point
  // (203, 4) lies in the one with index 7. At x = 260 the row is over and button 8 is the nearest
  // to the left, hence -8. Edges are exclusive: x = 239 still hits button 8, but y = 32 is already
  // below the row.
  for (const auto& h : hits) {
    // The message takes a pointer to a writable POINT, so it gets a copy and the table stays
    // constant.
    POINT p = h.p;
    EXPECT_EQ(SendMessageA(tb, TB_HITTEST, 0, reinterpret_cast<LPARAM>(&p)), h.hit)
        << p.x << "," << p.y;
  }
  TBBUTTON got{};
  // This message counts by index, separators included. Back is 0, Forward 1 and the separator 2,
  // so index 3 is Up.
  ASSERT_TRUE(SendMessageA(tb, TB_GETBUTTON, 3, reinterpret_cast<LPARAM>(&got)));
  EXPECT_EQ(got.idCommand, kUpLevel);
  EXPECT_EQ(got.fsStyle, BTNS_BUTTON);
  EXPECT_EQ(got.dwData, 3u);
  // Valid indexes run from 0 to 8, so 9 is the first one refused.
  EXPECT_FALSE(SendMessageA(tb, TB_GETBUTTON, 9, reinterpret_cast<LPARAM>(&got)));
}

TEST_F(Toolbar, ChooserToolbarTakesItsPlaceholdersRectangleAndTheBitmapsImages) {
  // The rectangle given is 79 x 24, while three buttons need only 69 x 22. The toolbar must keep
  // the placeholder's size and not shrink to its buttons.
  HWND tb = make_chooser_toolbar(parent, RECT{11, 21, 90, 45}, 100, 1005, 1017, 1018);
  ASSERT_TRUE(tb);
  RECT wr{};
  GetWindowRect(tb, &wr);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&wr), 2);
  EXPECT_EQ(wr.left, 11);
  EXPECT_EQ(wr.top, 21);
  EXPECT_EQ(wr.right, 90);
  EXPECT_EQ(wr.bottom, 45);
  // 16 x 15 images in buttons of 23 x 22.
  const int commands[] = {1005, 1017, 1018};
  for (int i = 0; i < 3; ++i) {
    // The lefts come to 0, 23 and 46, with no separator or gap between the buttons.
    RECT r = button_rect(tb, commands[i]);
    EXPECT_EQ(r.left, 23 * i);
    EXPECT_EQ(r.right - r.left, 23);
    EXPECT_EQ(r.bottom - r.top, 22);
  }
  // The bitmap's size is fixed once images exist; more images follow on.
  EXPECT_FALSE(SendMessageA(tb, TB_SETBITMAPSIZE, 0, MAKELPARAM(24, 24)));
  TBADDBITMAP again{module(), IDB_ARROWS};
  // The answer is the index of the first new image. It is 3 because the toolbar already holds
  // images 0 to 2 from its own bitmap.
  EXPECT_EQ(SendMessageA(tb, TB_ADDBITMAP, 3, reinterpret_cast<LPARAM>(&again)), 3);
  TBADDBITMAP standard{HINST_COMMCTRL, 0};
  // HINST_COMMCTRL names the common controls' built-in bitmaps instead of a module's resource. The
  // toolbar is expected to refuse them with -1.
  EXPECT_EQ(SendMessageA(tb, TB_ADDBITMAP, 1, reinterpret_cast<LPARAM>(&standard)), -1);
}

// TB_BUTTONSTRUCTSIZE tells the toolbar how far apart the records of an array lie. With a wrong
// size every record after the first would be read from the wrong place, so adding must fail as a
// whole.
TEST_F(Toolbar, RecordSizeIsChecked) {
  HWND tb = CreateWindowExA(0, TOOLBARCLASSNAMEA, nullptr, WS_CHILD, 0, 0, 0, 0, parent, nullptr,
                            nullptr, nullptr);
  TBBUTTON b[] = {button(0, 1), button(1, 2)};
  SendMessageA(tb, TB_BUTTONSTRUCTSIZE, 20, 0);  // another platform's record
  EXPECT_FALSE(SendMessageA(tb, TB_ADDBUTTONSA, 2, reinterpret_cast<LPARAM>(b)));
  // The count shows that no button was added before the refusal.
  EXPECT_EQ(SendMessageA(tb, TB_BUTTONCOUNT, 0, 0), 0);
  // The refusal is not final: once the right size is announced, the same toolbar takes the same
  // records.
  SendMessageA(tb, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  EXPECT_TRUE(SendMessageA(tb, TB_ADDBUTTONSA, 2, reinterpret_cast<LPARAM>(b)));
  EXPECT_EQ(SendMessageA(tb, TB_BUTTONCOUNT, 0, 0), 2);

  // CreateToolbarEx with records of another size makes no toolbar.
  EXPECT_EQ(CreateToolbarEx(parent, WS_VISIBLE, 7, 0, nullptr, 0, b, 2, 0, 0, 0, 0, 20), nullptr);
  // Looking for the id shows that the failed call left no child window behind.
  EXPECT_EQ(HbFindControl(parent, 7), nullptr);
}

// Commands address the buttons here, except for the last query, which goes by index. The changes
// build on one another because all of them act on one toolbar.
TEST_F(Toolbar, StatesByCommand) {
  viewer_bars v = make_viewer_bars(parent);
  HWND tb = v.toolbar;
  // The frame's start-up: the console button enabled and checked.
  TBBUTTONINFOA bi{};
  bi.cbSize = sizeof bi;
  bi.dwMask = TBIF_STATE;
  bi.fsState = TBSTATE_ENABLED | TBSTATE_CHECKED;
  EXPECT_TRUE(SendMessageA(tb, TB_SETBUTTONINFOA, kShowConsole, reinterpret_cast<LPARAM>(&bi)));
  EXPECT_EQ(state_of(tb, kShowConsole), TBSTATE_ENABLED | TBSTATE_CHECKED);

  const struct {
    const char* what;
    UINT msg;
    int command;
    // TB_SETSTATE reads this as the complete new state, TB_ENABLEBUTTON as a yes or no that
    // changes only the enabled bit.
    LPARAM value;
    LRESULT answer;
    int state_after;
  } cases[] = {
      {"live log pressed", TB_SETSTATE, kLiveLog, TBSTATE_ENABLED | TBSTATE_PRESSED, TRUE,
       TBSTATE_ENABLED | TBSTATE_PRESSED},
      {"back disabled", TB_SETSTATE, kBack, 0, TRUE, 0},
      {"back enabled again", TB_ENABLEBUTTON, kBack, TRUE, TRUE, TBSTATE_ENABLED},
      {"export disabled", TB_ENABLEBUTTON, kExport, FALSE, TRUE, 0},
      {"no such button", TB_SETSTATE, 4242, TBSTATE_ENABLED, FALSE, -1},
      {"no such button to enable", TB_ENABLEBUTTON, 4242, TRUE, FALSE, -1},
  };
  // The rows run in order on the same toolbar. Back is first set to 0, so the next row can show
  // that enabling brings TBSTATE_ENABLED back. For the unknown id 4242 the message answers FALSE
  // and state_of gives -1.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SendMessageA(tb, c.msg, static_cast<WPARAM>(c.command), c.value), c.answer);
    EXPECT_EQ(state_of(tb, c.command), c.state_after);
  }

  // A record of another size and a width of one's own are refused.
  TBBUTTONINFOA wrong = bi;
  wrong.cbSize = 20;
  // The two messages report failure differently: setting answers FALSE, while getting answers -1,
  // since 0 is a valid button index.
  EXPECT_FALSE(SendMessageA(tb, TB_SETBUTTONINFOA, kBack, reinterpret_cast<LPARAM>(&wrong)));
  EXPECT_EQ(SendMessageA(tb, TB_GETBUTTONINFOA, kBack, reinterpret_cast<LPARAM>(&wrong)), -1);
  TBBUTTONINFOA sized = bi;
  sized.dwMask = TBIF_SIZE;
  sized.cx = 50;
  EXPECT_FALSE(SendMessageA(tb, TB_SETBUTTONINFOA, kBack, reinterpret_cast<LPARAM>(&sized)));
  // By index: the answer is the button's index.
  TBBUTTONINFOA by_index{};
  by_index.cbSize = sizeof by_index;
  // TBIF_BYINDEX makes the toolbar read the message's first argument as an index. Without it, 8
  // would be taken for a command id.
  by_index.dwMask = TBIF_BYINDEX | TBIF_COMMAND | TBIF_LPARAM;
  EXPECT_EQ(SendMessageA(tb, TB_GETBUTTONINFOA, 8, reinterpret_cast<LPARAM>(&by_index)), 8);
  EXPECT_EQ(by_index.idCommand, kContextHelp);
  EXPECT_EQ(by_index.lParam, 7u);
}

// Each row creates a toolbar at the same place and size, asks it to size itself, and compares
// where it ends up.
TEST_F(Toolbar, AutoSizeTakesThePlaceItsStylesName) {
  // One button of 23 x 22 under the divider: a toolbar 24 high.
  const struct {
    const char* what;
    DWORD style;
    RECT expected;
  } cases[] = {
      {"along the parent's top", CCS_TOP, {0, 0, 700, 24}},
      {"along the parent's bottom", CCS_BOTTOM, {0, 276, 700, 300}},
      {"where it is, its own width", CCS_TOP | CCS_NOPARENTALIGN, {50, 60, 150, 84}},
      {"not at all", CCS_TOP | CCS_NORESIZE, {50, 60, 150, 70}},
  };
  // The height of 24 is the button's 22 and 2 for the divider. At the bottom the top edge is 300 -
  // 24 = 276. Without parent alignment the toolbar stays at (50, 60) and 100 wide, so only its
  // bottom moves, to 84. With CCS_NORESIZE even the height of 10 stays, giving 70.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HWND tb = CreateWindowExA(0, TOOLBARCLASSNAMEA, nullptr, WS_CHILD | WS_VISIBLE | c.style, 50,
                              60, 100, 10, parent, nullptr, nullptr, nullptr);
    TBBUTTON b[] = {button(0, 1)};
    SendMessageA(tb, TB_ADDBUTTONSA, 1, reinterpret_cast<LPARAM>(b));
    SendMessageA(tb, TB_AUTOSIZE, 0, 0);
    RECT r{};
    GetWindowRect(tb, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    // RECT has no comparison of its own. As vectors, all four edges are compared at once and a
    // failure prints them.
    EXPECT_EQ(
        std::vector<LONG>({r.left, r.top, r.right, r.bottom}),
        std::vector<LONG>({c.expected.left, c.expected.top, c.expected.right, c.expected.bottom}));
    DestroyWindow(tb);
  }
  // CreateToolbarEx places a toolbar that may size itself along the top.
  TBBUTTON b[] = {button(0, 1), button(1, 2)};
  HWND made =
      CreateToolbarEx(parent, WS_VISIBLE, 9, 0, nullptr, 0, b, 2, 0, 0, 0, 0, sizeof(TBBUTTON));
  ASSERT_TRUE(made);
  RECT r{};
  GetWindowRect(made, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(std::vector<LONG>({r.left, r.top, r.right, r.bottom}),
            std::vector<LONG>({0, 0, 700, 24}));
}

// A parent that paints its background red.
bool paint_red(HWND hwnd, UINT, WPARAM wp, LPARAM, LRESULT* result) {
  // For WM_ERASEBKGND the first message argument is the device context to paint into, so the fill
  // goes there and not to a context fetched from the window.
  RECT r{};
  GetClientRect(hwnd, &r);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(reinterpret_cast<HDC>(wp), &r, red);
  // A brush is made at each call, so it has to be deleted at each call or GDI objects pile up.
  DeleteObject(red);
  *result = 1;
  return true;
}

// The red parent shows who painted the background. Red seen inside the toolbar came from the
// parent, and the button face colour came from the toolbar itself.
TEST_F(Toolbar, FlatToolbarShowsItsParentUntilTheTransparentStyleGoes) {
  recording().answer(WM_ERASEBKGND, paint_red);
  HWND tb = CreateWindowExA(0, TOOLBARCLASSNAMEA, nullptr,
                            WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | CCS_NORESIZE, 40, 30, 200, 40,
                            parent, nullptr, nullptr, nullptr);
  // The creation styles do not name TBSTYLE_TRANSPARENT: the toolbar adds it because of
  // TBSTYLE_FLAT. The rest of the test means nothing without it, hence the assertion.
  ASSERT_TRUE(GetWindowLongA(tb, GWL_STYLE) & TBSTYLE_TRANSPARENT);
  hbtest::repaint(tb);
  // The toolbar has no buttons and CCS_NORESIZE keeps it at 200 x 40, so the point (100, 20) is
  // plain background in its middle.
  EXPECT_EQ(hbtest::pixel(tb, 100, 20), RGB(255, 0, 0));
  // Only this one bit is cleared. TBSTYLE_FLAT stays, which shows that the transparent bit alone
  // decides who paints the background.
  SetWindowLongA(tb, GWL_STYLE, GetWindowLongA(tb, GWL_STYLE) & ~TBSTYLE_TRANSPARENT);
  hbtest::repaint(tb);
  EXPECT_EQ(hbtest::pixel(tb, 100, 20), GetSysColor(COLOR_BTNFACE));
}

}  // namespace
