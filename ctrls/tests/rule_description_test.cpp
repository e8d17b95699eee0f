// The rule description control and the hyperlink button in a window of the
// base library, which reflects the list's owner-draw messages to it, with a
// rule model of the test's own: headings, heights, links, clicks, marks.
#include <algorithm>
#include <string>
#include <vector>

#include "ctrls_fixture.h"
#include "hb_input.h"
#include "hb_pictures.h"
#include "interfaces/rule_entry.h"
#include "ui/win_impl.h"

namespace ctrlstest {
namespace {

// The list is subclassed through its parent and this id, and the id comes back in the low word of
// the command that reports an edit.
constexpr int kListId = 300;
constexpr int kButtonId = 301;

// One condition: plain text and a link per part.
class test_entry : public RULE_ENTRY {
 public:
  test_entry(std::vector<std::pair<std::string, std::string>> parts, bool complete, int join = 0,
             bool join_link = false)
      : parts_(std::move(parts)), complete_(complete), join_link_(join_link) {
    // The field belongs to the base class, so it is set in the body; an initializer list can name
    // only the class's own members and its bases.
    conjunction = join;
  }
  virtual ~test_entry() = default;
  const char* get_type_name() override { return "test"; }
  bool has_values() override {
    // Counts the questions, so a test can tell a check that asked the condition from one that
    // answered without it.
    ++checks;
    return complete_;
  }
  int get_line_count() override { return static_cast<int>(parts_.size()); }
  // Plays the dialog that would edit a value. The call is logged in either case; with edit_changes
  // set the condition also becomes complete, so the check that follows finds nothing missing.
  bool edit(HWND parent, int line) override {
    edits.push_back(line);
    edit_parent = parent;
    if (edit_changes) complete_ = true;
    return edit_changes;
  }
  // Gives the plain text of a part, while get_description gives the link text after it. Both
  // pointers lead into parts_, which is not changed after construction, so they hold as long as
  // the entry lives. An index outside the parts throws.
  const char* get_description_line(int line) override {
    return parts_.at(static_cast<size_t>(line)).first.c_str();
  }
  const char* get_description(int line) override {
    return parts_.at(static_cast<size_t>(line)).second.c_str();
  }
  // Answers the constructor's join_link, which has nothing to do with whether the condition is
  // complete.
  bool is_rule_ok() override { return join_link_; }

  int checks = 0;
  std::vector<int> edits;
  HWND edit_parent = nullptr;
  bool edit_changes = true;

 private:
  std::vector<std::pair<std::string, std::string>> parts_;
  bool complete_;
  bool join_link_;
};

class test_rule : public RULE {
 public:
  virtual ~test_rule() = default;
  // A position is the address of an element in entries, and null means the end or an empty rule.
  // Adding or removing entries during a walk would make positions already handed out invalid.
  position first_position() override { return entries.empty() ? nullptr : &entries.front(); }
  position next_position(position at) override {
    // With two entries the walk goes from the first element's address to the second's and then to
    // null.
    auto* p = static_cast<test_entry**>(at);
    return p + 1 < entries.data() + entries.size() ? p + 1 : nullptr;
  }
  RULE_ENTRY* entry_at(position at) override { return *static_cast<test_entry**>(at); }
  void set_changed(int flag) override { changes.push_back(flag); }
  bool is_reserved() override { return false; }
  bool is_rule_on() override { return on; }

  // The rule does not own its entries: the tests put in addresses of local variables, which have
  // to outlive the use of the rule.
  std::vector<test_entry*> entries;
  std::vector<int> changes;
  bool on = true;
};

// A parent window of the base library; it reflects WM_MEASUREITEM and
// WM_DRAWITEM to its controls and keeps the commands it receives.
class parent_window : public win_impl {
 public:
  // Only wParam is passed in, so lParam is taken from the message being handled. Both are kept
  // because the list puts its window there and the hyperlink button 0.
  LRESULT on_command(WPARAM wparam) override {
    commands.push_back({wparam, current.lParam});
    return 0;
  }
  // Paints a plain background of the system's button colour; the answer 1 says that the erasing is
  // done.
  LRESULT on_erase_bkgnd(HDC hdc) override {
    RECT area{};
    GetClientRect(window, &area);
    FillRect(hdc, &area, GetSysColorBrush(COLOR_BTNFACE));
    return 1;
  }
  std::vector<std::pair<WPARAM, LPARAM>> commands;
};

class RuleDescription : public CtrlsModule {
 protected:
  void SetUp() override {
    install_shipped();
    // Set before the window is made. From here click_at moves the clock itself, so the time
    // between two clicks does not depend on how fast the test runs.
    HbClockSetVirtual(TRUE);
    ASSERT_TRUE(parent.create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{20, 20, 340, 240}, "Rule",
                              nullptr, nullptr));
  }
  void TearDown() override {
    // Destroying the parent takes its child controls along, before the base fixture tears down.
    // The window is null if SetUp failed to create it.
    if (parent.window) DestroyWindow(parent.window);
    CtrlsModule::TearDown();
  }
  // A style passed in replaces the default set instead of adding to it; only WS_CHILD and
  // WS_VISIBLE are always there. The font is the one line_height measures, so item heights can be
  // compared with multiples of it.
  HWND make_list(DWORD style = LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS | LBS_NOTIFY |
                               LBS_NOINTEGRALHEIGHT | LBS_DISABLENOSCROLL | WS_VSCROLL) {
    HWND list =
        CreateWindowExA(WS_EX_CLIENTEDGE, "LISTBOX", "", WS_CHILD | WS_VISIBLE | style, 10, 10, 240,
                        160, parent.window, reinterpret_cast<HMENU>(kListId), nullptr, nullptr);
    SendMessageA(list, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
    return list;
  }
  HWND subclass() {
    return export_of<subclass_rule_description_fn>(subclass_rule_description_name)(parent.window,
                                                                                   kListId);
  }
  static int height_of(HWND list, int item) {
    return static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, static_cast<WPARAM>(item), 0));
  }
  static RECT item_rect(HWND list, int item) {
    RECT box{};
    SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&box));
    return box;
  }
  // The points of an item's rows where a colour is drawn, one per row of
  // text (the first pixel found in each line of the given height, from the
  // left or from the right).
  static std::vector<POINT> color_points(HWND list, int item, COLORREF color, int line_height,
                                         bool from_right = false) {
    // Pixels are read from the window, so it has to be painted up to date first.
    hbtest::repaint(list);
    const RECT box = item_rect(list, item);
    std::vector<POINT> found;
    // The item is cut into bands of one text line from its top, the last one ending at the item's
    // bottom. With a line height of 13 and an item 26 high, the bands start 0 and 13 below the
    // top.
    for (int top = box.top; top < box.bottom; top += line_height) {
      std::vector<POINT> in_row;
      for (int y = top; y < std::min<int>(top + line_height, box.bottom); ++y)
        for (int x = box.left; x < box.right; ++x)
          if (hbtest::pixel(list, x, y) == color) in_row.push_back({x, y});
      // A band without the colour adds no point, so an index in the result counts the bands where
      // the colour was found, not the item's lines.
      if (in_row.empty()) continue;
      auto by_x = [](POINT a, POINT b) { return a.x < b.x; };
      const POINT p = from_right ? *std::max_element(in_row.begin(), in_row.end(), by_x)
                                 : *std::min_element(in_row.begin(), in_row.end(), by_x);
      // Steps one pixel inwards from the outermost one found, so that the point does not lie on
      // the very edge of the text.
      found.push_back({from_right ? p.x - 1 : p.x + 1, p.y});
    }
    return found;
  }
  // A click of its own: far enough from the one before not to be a double
  // click.
  static void click_at(HWND list, POINT at) {
    HbClockAdvance(1000);
    hbtest::click(list, at);
  }
  // The height comes from the font and not from the letters, so any sample text on one line would
  // do. The old font is selected again before the shared screen DC is released.
  static int line_height() {
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, GetStockObject(DEFAULT_GUI_FONT));
    SIZE size{};
    GetTextExtentPoint32A(screen, "WWW", 3, &size);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    return size.cy;
  }

  parent_window parent;
};

// Takes one list through its states: no model, a complete rule, the rule switched off, and a
// failed check. Item 0 is the heading and the conditions follow from item 1, so two conditions
// make three items.
TEST_F(RuleDescription, HeadingsFollowTheModelAndTheCheck) {
  HWND list = make_list();
  ASSERT_EQ(subclass(), list);
  const int line = line_height();
  EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 0);  // filled by the first model
  SendMessageA(list, rule_ctrl::set_rule, 0, 0);
  EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 1);
  EXPECT_EQ(height_of(list, 0), 3 * line);
  EXPECT_TRUE(hbtest::matches_reference(list, "no_rule"));

  test_entry protocol({{"Where the protocol is ", "TCP"}}, true);
  test_entry port({{"where the remote port is ", "80, 443"}}, false, 2);
  test_rule rule;
  rule.entries = {&protocol, &port};
  SendMessageA(list, rule_ctrl::set_rule, 0, reinterpret_cast<LPARAM>(&rule));
  EXPECT_EQ(SendMessageA(list, 1213, 0, 0), reinterpret_cast<LRESULT>(&rule));
  EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 3);
  // Complete and on: no heading (the list takes a height of 0 as its
  // default item height, so the item stays as an empty line).
  EXPECT_EQ(height_of(list, 1), line);
  EXPECT_TRUE(hbtest::matches_reference(list, "two_conditions"));

  // The field is changed behind the list's back, so the message 1214 is sent before the heading is
  // looked at again.
  rule.on = false;
  SendMessageA(list, 1214, 0, 0);
  EXPECT_GT(height_of(list, 0), 0);
  EXPECT_TRUE(hbtest::matches_reference(list, "rule_off"));

  // The 1 in wParam forces the check. It answers 0 because port is incomplete, and only that
  // condition gets marked; 1210 then answers 1.
  EXPECT_EQ(SendMessageA(list, rule_ctrl::check_rule, 1, 0), 0);
  EXPECT_EQ(SendMessageA(list, 1210, 0, 0), 1);
  EXPECT_EQ(port.marked, 1);
  EXPECT_EQ(protocol.marked, 0);
  EXPECT_GT(height_of(list, 0), line);  // the longer heading wraps
  EXPECT_TRUE(hbtest::matches_reference(list, "incomplete_marked"));
  // The rule and its entries are locals and die with this function, but the list window lives
  // until TearDown. Taking the model away first keeps the list from holding pointers to them.
  SendMessageA(list, rule_ctrl::set_rule, 0, 0);
}

// The count of checks shows when the condition is really asked: 0 after an unforced check with no
// marks, 1 after a forced one, 2 after an unforced one that found marks, and still 2 once the
// marks are cleared.
TEST_F(RuleDescription, ChecksWithoutForceAfterClearingCallNoCondition) {
  HWND list = make_list();
  subclass();
  test_entry first({{"Where ", "x"}}, false);
  test_rule rule;
  rule.entries = {&first};
  SendMessageA(list, rule_ctrl::set_rule, 0, reinterpret_cast<LPARAM>(&rule));
  EXPECT_EQ(SendMessageA(list, rule_ctrl::check_rule, 0, 0), 1);  // no earlier marks
  EXPECT_EQ(first.checks, 0);
  EXPECT_EQ(SendMessageA(list, rule_ctrl::check_rule, 1, 0), 0);
  EXPECT_EQ(first.checks, 1);
  EXPECT_EQ(SendMessageA(list, rule_ctrl::check_rule, 0, 0), 0);  // marks left: checked again
  EXPECT_EQ(first.checks, 2);
  // Clearing takes away the mark and with it the reason to look again: the unforced check below
  // answers 1 although the condition is as incomplete as before.
  SendMessageA(list, 1215, 0, 0);
  EXPECT_EQ(first.marked, 0);
  EXPECT_EQ(SendMessageA(list, 1210, 0, 0), 0);
  EXPECT_EQ(SendMessageA(list, rule_ctrl::check_rule, 0, 0), 1);
  EXPECT_EQ(first.checks, 2);
  SendMessageA(list, rule_ctrl::set_rule, 0, 0);
  EXPECT_EQ(SendMessageA(list, rule_ctrl::check_rule, 1, 0), 1);  // no model
}

// A link that wraps is clickable on both lines; a click edits the value,
// clears the mark, tells the model and the parent, and checks again.
TEST_F(RuleDescription, LinksAreClickableOnEveryLineAndReportTheEdit) {
  HWND list = make_list();
  subclass();
  const int line = line_height();
  test_entry wrapped({{"Where the application is ",
                       "C:\\Program Files\\Mail Client\\mail.exe or any other client"},
                      {" and the port is ", "25"}},
                     false);
  test_rule rule;
  rule.entries = {&wrapped};
  SendMessageA(list, rule_ctrl::set_rule, 0, reinterpret_cast<LPARAM>(&rule));
  // The forced check marks the incomplete condition, and a marked condition has its links drawn in
  // red instead of blue. The red points below depend on this.
  SendMessageA(list, rule_ctrl::check_rule, 1, 0);
  ASSERT_EQ(wrapped.marked, 1);
  const int height = height_of(list, 1);
  EXPECT_GE(height, 2 * line);
  EXPECT_TRUE(hbtest::matches_reference(list, "wrapped_link"));

  const std::vector<POINT> red = color_points(list, 1, RGB(255, 0, 0), line);
  ASSERT_GE(red.size(), 2u);
  const std::vector<POINT> plain = color_points(list, 1, GetSysColor(COLOR_WINDOWTEXT), line);
  ASSERT_FALSE(plain.empty());

  // With no change made, the click still reaches edit(), but the mark stays and neither the rule
  // nor the parent hears of it.
  wrapped.edit_changes = false;
  click_at(list, plain.back());  // the plain text between the two links: nothing
  EXPECT_TRUE(wrapped.edits.empty());
  click_at(list, red[1]);  // the link's second line, no change made
  EXPECT_EQ(wrapped.edits, std::vector<int>{0});
  EXPECT_EQ(wrapped.marked, 1);
  EXPECT_TRUE(parent.commands.empty());

  wrapped.edit_changes = true;
  click_at(list, red[0]);
  EXPECT_EQ(wrapped.edits, (std::vector<int>{0, 0}));
  EXPECT_EQ(wrapped.edit_parent, parent.window);
  EXPECT_EQ(wrapped.marked, 0);
  // One entry for two clicks on the link: the click that changed nothing left no trace here.
  EXPECT_EQ(rule.changes, std::vector<int>{1});
  ASSERT_EQ(parent.commands.size(), 1u);
  EXPECT_EQ(parent.commands[0].first, MAKEWPARAM(kListId, rule_ctrl::changed));
  EXPECT_EQ(parent.commands[0].second, reinterpret_cast<LPARAM>(list));
  EXPECT_EQ(SendMessageA(list, 1210, 0, 0), 0);  // checked again: complete now
  // The edit changes no text, so the item keeps its height; only the colours and the heading
  // differ.
  EXPECT_EQ(height_of(list, 1), height);
  EXPECT_TRUE(hbtest::matches_reference(list, "wrapped_link_edited"));

  // The second link's index.
  const std::vector<POINT> blue = color_points(list, 1, RGB(0, 0, 255), line, true);
  ASSERT_FALSE(blue.empty());
  click_at(list, blue.back());
  EXPECT_EQ(wrapped.edits.back(), 1);
  SendMessageA(list, rule_ctrl::set_rule, 0, 0);
}

TEST_F(RuleDescription, TheHandCursorShowsOverLinksOnly) {
  HWND list = make_list();
  subclass();
  test_entry entry({{"Where the protocol is ", "TCP"}}, true);
  test_rule rule;
  rule.entries = {&entry};
  SendMessageA(list, rule_ctrl::set_rule, 0, reinterpret_cast<LPARAM>(&rule));
  const int line = line_height();
  const std::vector<POINT> link = color_points(list, 1, RGB(0, 0, 255), line);
  const std::vector<POINT> plain = color_points(list, 1, GetSysColor(COLOR_WINDOWTEXT), line);
  ASSERT_FALSE(link.empty());
  ASSERT_FALSE(plain.empty());
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  // Starts from a known cursor, so that the hand found later must have been set by the control.
  SetCursor(arrow);
  // WM_SETCURSOR carries a hit code but no position, so the mouse itself has to be moved to the
  // point before the message is sent.
  hbtest::move_mouse(list, plain[0]);
  SendMessageA(list, WM_SETCURSOR, reinterpret_cast<WPARAM>(list),
               MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  const HCURSOR over_plain = GetCursor();
  hbtest::move_mouse(list, link[0]);
  SendMessageA(list, WM_SETCURSOR, reinterpret_cast<WPARAM>(list),
               MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  const HCURSOR over_link = GetCursor();
  EXPECT_NE(over_link, over_plain);
  EXPECT_NE(over_link, nullptr);
  EXPECT_NE(over_link, arrow);
  SendMessageA(list, rule_ctrl::set_rule, 0, 0);
}

TEST_F(RuleDescription, AWrongStyleIsReportedAndSubclassedAllTheSame) {
  // LBS_SORT replaces the default styles, so this list is sorted and also lacks the owner-draw and
  // string styles.
  HWND sorted = make_list(LBS_SORT);
  // Empties the debug output, as the comparison below is with the whole of it.
  HbTestReset(HB_RESET_DEBUG_OUTPUT);
  EXPECT_EQ(subclass(), sorted);
  EXPECT_STREQ(HbDebugOutput(),
               "Can't subclass LISTBOX control, it must have LBS_OWNERDRAWFIXED | LBS_HASSTRINGS "
               "and not have "
               "LBS_SORT styles");
  // No child of the parent has the id 999, so there is nothing to subclass and the answer is null.
  EXPECT_EQ(
      export_of<subclass_rule_description_fn>(subclass_rule_description_name)(parent.window, 999),
      nullptr);
  DestroyWindow(sorted);  // the control goes with its window
}

TEST_F(RuleDescription, TheHyperlinkButtonDrawsAsALinkAndReportsClicksAndSpace) {
  HWND button = CreateWindowExA(
      0, "BUTTON", "Visit the product page", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 200, 24,
      parent.window, reinterpret_cast<HMENU>(kButtonId), nullptr, nullptr);
  // Takes the button's own window, unlike the list's export, which takes the parent and an id.
  ASSERT_TRUE(export_of<subclass_hyperlink_button_fn>("SubclassHiperlinkButton")(button));
  EXPECT_TRUE(hbtest::matches_reference(button, "link_button"));
  hbtest::click(button);
  EXPECT_EQ(GetFocus(), button);
  ASSERT_EQ(parent.commands.size(), 1u);
  // The high word is 0, the value of BN_CLICKED, but lParam is 0 too, where a plain button would
  // send its window. A parent has to tell the button by its id.
  EXPECT_EQ(parent.commands[0], (std::pair<WPARAM, LPARAM>{MAKEWPARAM(kButtonId, 0), 0}));
  EXPECT_TRUE(hbtest::matches_reference(button, "link_button_focused"));
  // Cleared so that the comparison after the key press covers that press alone, and fails if it
  // sends two commands.
  parent.commands.clear();
  hbtest::press(VK_SPACE);  // with the focus on the button
  EXPECT_EQ(parent.commands,
            (std::vector<std::pair<WPARAM, LPARAM>>{{MAKEWPARAM(kButtonId, 0), 0}}));
  // The text is changed after subclassing, so the picture shows whether the link is drawn from the
  // new text.
  SetWindowTextA(button, "Help");
  EXPECT_TRUE(hbtest::matches_reference(button, "link_button_new_text"));
  SendMessageA(button, WM_SETCURSOR, reinterpret_cast<WPARAM>(button),
               MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_NE(GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
  DestroyWindow(button);
}

}  // namespace
}  // namespace ctrlstest
