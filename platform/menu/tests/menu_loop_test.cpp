// The menu loop on real windows, driven through the input driver: what the
// owner is told, in order, for the menu bar opened by Alt, F10, a mnemonic
// and a click, for the system menu and for TrackPopupMenu; a press outside
// handed on; and the picture of a frame with its bar and an open pop-up.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <hb_testing.h>
#include <windows.h>

#include "hb_input.h"
#include "hb_pictures.h"
#include "hb_recording.h"

namespace hbtest {
namespace {

using step = std::function<void()>;

// Fixture with a real frame window, a menu bar of File and Edit, and a Recent submenu. A test
// installs a script of steps, opens a menu by key or mouse and lets the loop run; the script then
// acts whenever the loop is idle. Afterwards story() turns the messages recorded for the frame
// into short lines that are compared as a list, so order counts as much as content.
class menu_loop : public ::testing::Test {
 protected:
  void SetUp() override {
    frame_ = make_parent(RECT{40, 30, 440, 330});
    bar_ = CreateMenu();
    file_ = CreatePopupMenu();
    recent_ = CreatePopupMenu();
    edit_ = CreatePopupMenu();
    AppendMenuA(file_, MF_STRING, 101, "&Open...\tCtrl+O");
    AppendMenuA(file_, MF_STRING | MF_CHECKED, 102, "&Checked");
    AppendMenuA(file_, MF_STRING | MF_GRAYED, 103, "&Greyed");
    AppendMenuA(file_, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(recent_, MF_STRING, 111, "&One");
    AppendMenuA(recent_, MF_STRING, 112, "&Two");
    // Recent stands at position 4 of File, counting the separator. WM_MENUSELECT reports a pop-up
    // item by position and a command by id, hence "select File 4 P" beside "select File 65 ".
    AppendMenuA(file_, MF_POPUP, reinterpret_cast<UINT_PTR>(recent_), "&Recent");
    AppendMenuA(file_, MF_STRING, 104, "E&xit");
    AppendMenuA(edit_, MF_STRING, 201, "&Copy\tCtrl+C");
    AppendMenuA(edit_, MF_STRING, 202, "&Paste");
    AppendMenuA(bar_, MF_POPUP, reinterpret_cast<UINT_PTR>(file_), "&File");
    AppendMenuA(bar_, MF_POPUP, reinterpret_cast<UINT_PTR>(edit_), "&Edit");
    SetMenu(frame_, bar_);
    // GetSystemMenu creates the system menu here and stores it, so the loop later reports this
    // same handle and name() can resolve it.
    names_ = {{bar_, "bar"},
              {file_, "File"},
              {recent_, "Recent"},
              {edit_, "Edit"},
              {GetSystemMenu(frame_, FALSE), "sys"}};
    pump();
    // Drops what the setup itself caused, so that a story begins with the test's own messages.
    recording().clear();
  }
  void TearDown() override {
    // Removes the handler, so that no script carries over into the next test.
    HbSetMenuHandler(nullptr, nullptr);
    DestroyWindow(frame_);
  }

  // Runs the steps, one each time the loop is idle.
  menu_script script(std::vector<step> steps) {
    // The steps are copied into the handler, as the parameter is gone by the time the loop runs. n
    // counts the idle calls from 0, and returning false after the last step makes the loop close.
    return menu_script([steps](HWND, int n) {
      if (n >= static_cast<int>(steps.size())) return false;
      steps[static_cast<size_t>(n)]();
      return true;
    });
  }

  // A handle that was not registered becomes "?", so an unexpected menu shows up as a failed
  // comparison.
  std::string name(LPARAM menu) {
    auto it = names_.find(reinterpret_cast<HMENU>(menu));
    return it == names_.end() ? "?" : it->second;
  }

  // What the frame was told about its menus, one line a message.
  std::vector<std::string> story() {
    std::vector<std::string> out;
    for (const message& m : recording().log(frame_)) {
      char line[96];
      switch (m.msg) {
        case WM_ENTERMENULOOP: out.push_back(m.wparam ? "enter tracked" : "enter"); break;
        case WM_EXITMENULOOP: out.push_back(m.wparam ? "exit tracked" : "exit"); break;
        case WM_INITMENU: out.push_back("init " + name(static_cast<LPARAM>(m.wparam))); break;
        case WM_INITMENUPOPUP:
          // The low word is the position of the item that opens the pop-up and the high word is
          // set for a window menu, so the system menu gives "open sys 0 sys".
          std::snprintf(line, sizeof line, "open %s %d%s",
                        name(static_cast<LPARAM>(m.wparam)).c_str(), LOWORD(m.lparam),
                        HIWORD(m.lparam) ? " sys" : "");
          out.push_back(line);
          break;
        case WM_UNINITMENUPOPUP:
          out.push_back("close " + name(static_cast<LPARAM>(m.wparam)));
          break;
        case WM_MENUSELECT: {
          UINT flags = HIWORD(m.wparam);
          // This pair of values is how WM_MENUSELECT says that the menu has closed, so it is
          // handled before the flags are read as bits.
          if (flags == 0xFFFF && m.lparam == 0) {
            out.push_back("select none");
            break;
          }
          std::string marks;
          // The order of this list fixes the order of the letters: a greyed item under the mouse
          // is always "GM", and the system menu's title is "PS".
          for (auto [bit, mark] : {std::pair{MF_POPUP, 'P'},
                                   {MF_GRAYED, 'G'},
                                   {MF_CHECKED, 'C'},
                                   {MF_MOUSESELECT, 'M'},
                                   {MF_SYSMENU, 'S'}})
            if (flags & bit) marks += mark;
          // The item is printed in hexadecimal: command 101 appears as 65 and 201 as C9. Without
          // marks the line ends in a space, which the expected texts must include.
          std::snprintf(line, sizeof line, "select %s %X %s", name(m.lparam).c_str(),
                        LOWORD(m.wparam), marks.c_str());
          out.push_back(line);
          break;
        }
        case WM_COMMAND: out.push_back("command " + std::to_string(LOWORD(m.wparam))); break;
        case WM_SYSCOMMAND:
          // Leaves out the two commands that merely start a menu loop. The low four bits are
          // masked off because the system uses them itself.
          if ((m.wparam & 0xFFF0) != SC_KEYMENU && (m.wparam & 0xFFF0) != SC_MOUSEMENU) {
            std::snprintf(line, sizeof line, "syscommand %X", static_cast<unsigned>(m.wparam));
            out.push_back(line);
          }
          break;
      }
    }
    return out;
  }

  // The steps of a person moving to an item and clicking it.
  step hover(HMENU menu, int pos) {
    // The point is worked out when the step runs, not when the script is built, because a pop-up
    // has no place on the screen until it is open.
    return [this, menu, pos] {
      POINT p = menu_item_point(frame_, menu, pos);
      HbInputMouseMove(p.x, p.y);
    };
  }
  // Goes through real input at the item's centre of attention, the point menu_item_point gives, so
  // the loop's own hit testing is covered too.
  step click_item(HMENU menu, int pos, UINT button = VK_LBUTTON) {
    return [this, menu, pos, button] {
      POINT p = menu_item_point(frame_, menu, pos);
      HbInputClick(button, p.x, p.y);
    };
  }
  static step key(UINT vkey) {
    return [vkey] { HbInputKeyPress(vkey); };
  }

  HWND frame_ = nullptr;
  HMENU bar_ = nullptr, file_ = nullptr, recent_ = nullptr, edit_ = nullptr;
  std::map<HMENU, std::string> names_;
};

struct bar_case {
  const char* name;
  std::function<void(HWND)> start;  // outside the loop; pumps
  std::vector<int> keys;            // pressed one at each idle of the loop
  std::vector<std::string> expected;
};

class bar_by_keys : public menu_loop, public ::testing::WithParamInterface<bar_case> {};

// Besides the story, checks that the loop cleans up: no pop-up window remains and the mouse
// capture is released.
TEST_P(bar_by_keys, tells_the_owner_in_order) {
  const bar_case& c = GetParam();
  std::vector<step> steps;
  for (int k : c.keys) steps.push_back(key(static_cast<UINT>(k)));
  auto s = script(steps);
  c.start(frame_);
  pump();
  EXPECT_EQ(story(), c.expected);
  EXPECT_EQ(HbFindWindow("#32768", nullptr), nullptr);
  EXPECT_EQ(GetCapture(), nullptr);
}

// In the arrows case, Alt+F opens File on 65 hex (101), and two Downs go to 66, which is checked,
// and 67, which is greyed. Return on the greyed item adds no line and leaves the menu open, so two
// Ups lead back to 65 and the second Return sends command 101. Commands come after "exit", since
// the loop ends before the owner hears of the choice. The last case has no keys: its script stops
// at the first idle call, and the open menu still closes in order.
INSTANTIATE_TEST_SUITE_P(
    menus, bar_by_keys,
    ::testing::Values(
        bar_case{"alt_then_escape",
                 [](HWND) { press(VK_MENU); },
                 {VK_ESCAPE},
                 {"enter", "init bar", "select bar 0 P", "select none", "exit"}},
        bar_case{"alt_again_leaves_and_its_release_does_not_reenter",
                 [](HWND) { press(VK_MENU); },
                 {VK_MENU},
                 {"enter", "init bar", "select bar 0 P", "select none", "exit"}},
        bar_case{"alt_down_enter_chooses",
                 [](HWND) { press(VK_MENU); },
                 {VK_DOWN, VK_RETURN},
                 {"enter", "init bar", "select bar 0 P", "open File 0", "select File 65 ",
                  "close File", "select none", "exit", "command 101"}},
        bar_case{"f10_right_down_then_escapes",
                 [](HWND) { press(VK_F10); },
                 {VK_RIGHT, VK_DOWN, VK_ESCAPE, VK_ESCAPE},
                 {"enter", "init bar", "select bar 0 P", "select bar 1 P", "open Edit 1",
                  "select Edit C9 ", "close Edit", "select none", "exit"}},
        bar_case{"mnemonics_open_a_submenu",
                 [](HWND) { press('F', with_alt); },
                 {'R', VK_RETURN},
                 {"enter", "init bar", "select bar 0 P", "open File 0", "select File 65 ",
                  "select File 4 P", "open Recent 4", "select Recent 6F ", "close Recent",
                  "close File", "select none", "exit", "command 111"}},
        bar_case{"arrows_pass_the_checked_and_greyed_items",
                 [](HWND) { press('F', with_alt); },
                 {VK_DOWN, VK_DOWN, VK_RETURN, VK_UP, VK_UP, VK_RETURN},
                 {"enter", "init bar", "select bar 0 P", "open File 0", "select File 65 ",
                  "select File 66 C", "select File 67 G", "select File 66 C", "select File 65 ",
                  "close File", "select none", "exit", "command 101"}},
        bar_case{
            "right_from_an_item_moves_to_the_next_title",
            [](HWND) { press('F', with_alt); },
            {VK_RIGHT, VK_LEFT, VK_ESCAPE, VK_ESCAPE},
            {"enter", "init bar", "select bar 0 P", "open File 0", "select File 65 ", "close File",
             "select bar 1 P", "open Edit 1", "select Edit C9 ", "close Edit", "select bar 0 P",
             "open File 0", "select File 65 ", "close File", "select none", "exit"}},
        bar_case{"alt_space_opens_the_system_menu",
                 [](HWND) { press(VK_SPACE, with_alt); },
                 {'N'},
                 {"enter", "init sys", "select sys 0 PS", "open sys 0 sys", "select sys F120 GS",
                  "select sys F020 S", "close sys", "select none", "exit", "syscommand F020"}},
        bar_case{"a_handler_that_stops_closes_the_loop",
                 [](HWND) { press('E', with_alt); },
                 {},
                 {"enter", "init bar", "select bar 1 P", "open Edit 1", "select Edit C9 ",
                  "close Edit", "select none", "exit"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(menu_loop, the_owner_prepares_a_popup_before_it_shows) {
  // Both start at the failing value, so the test can't pass if the handler or the first step never
  // runs.
  bool shown_before = true, added_shown = false;
  recording().answer(WM_INITMENUPOPUP, [&](HWND, UINT, WPARAM w, LPARAM, LRESULT*) {
    shown_before = HbFindWindow("#32768", nullptr) != nullptr;
    AppendMenuA(reinterpret_cast<HMENU>(w), MF_STRING, 203, "&Added");
    return false;
  });
  // The added item has index 2, after Copy and Paste. Alt+E selects Copy on opening, so a single
  // Up wraps round to the added item and Return chooses 203.
  auto s = script({[&] {
                     RECT r;
                     added_shown = GetMenuItemRect(frame_, edit_, 2, &r) && r.bottom > r.top;
                   },
                   key(VK_UP), key(VK_RETURN)});
  press('E', with_alt);
  pump();
  // The answer captures locals of this test by reference, so it is taken away before they go out
  // of scope.
  recording().answer(WM_INITMENUPOPUP, nullptr);
  EXPECT_FALSE(shown_before);
  EXPECT_TRUE(added_shown);
  std::vector<std::string> told = story();
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told.back(), "command 203");
}

TEST_F(menu_loop, a_click_opens_a_title_and_the_mouse_chooses) {
  // Clicking the greyed item at 2 neither chooses nor closes, which is why the story has no line
  // for it. Hovering over position 4 is enough to open Recent, and its second item is 112, or 70
  // hex.
  auto s = script({hover(file_, 1), hover(file_, 2), click_item(file_, 2), hover(file_, 4),
                   hover(recent_, 1), click_item(recent_, 1)});
  // Only sends the click on the title; the loop and the script run inside pump(). Opened by mouse,
  // File starts without a selected item, unlike when opened by key.
  ASSERT_TRUE(HbOpenMenuBarPopup(frame_, 0));
  pump();
  EXPECT_EQ(story(),
            (std::vector<std::string>{"enter", "init bar", "select bar 0 PM", "open File 0",
                                      "select File 66 CM", "select File 67 GM", "select File 4 PM",
                                      "open Recent 4", "select Recent 70 M", "close Recent",
                                      "close File", "select none", "exit", "command 112"}));
}

TEST_F(menu_loop, moving_along_the_bar_switches_the_open_title_and_a_press_closes_it) {
  // Moving to Edit closes File and opens Edit without a click. The second step then presses the
  // title that is already open, which ends the loop instead of opening Edit again.
  auto s = script({hover(bar_, 1), [this] { HbOpenMenuBarPopup(frame_, 1); }});
  ASSERT_TRUE(HbOpenMenuBarPopup(frame_, 0));
  pump();
  EXPECT_EQ(story(), (std::vector<std::string>{
                         "enter", "init bar", "select bar 0 PM", "open File 0", "close File",
                         "select bar 1 PM", "open Edit 1", "close Edit", "select none", "exit"}));
}

TEST_F(menu_loop, a_press_outside_closes_and_reaches_the_window_under_it) {
  HWND button = make_control(frame_, "BUTTON", "Push", BS_PUSHBUTTON, 7, 200, 150, 80, 24);
  recording().watch(button);
  pump();
  // Cleared a second time, to drop the messages from creating the button.
  recording().clear();
  auto s = script({[button] {
    POINT p = screen_point(button, POINT{10, 10});
    HbInputClick(VK_LBUTTON, p.x, p.y);
  }});
  ASSERT_TRUE(HbOpenMenuBarPopup(frame_, 0));
  pump();
  // The button's click comes after the loop has ended.
  EXPECT_EQ(story(),
            (std::vector<std::string>{"enter", "init bar", "select bar 0 PM", "open File 0",
                                      "close File", "select none", "exit", "command 7"}));
  // Exactly one press and one release: the click that closes the menu is handed on, neither
  // swallowed nor delivered twice.
  EXPECT_EQ(recording().count(WM_LBUTTONDOWN, button), 1u);
  EXPECT_EQ(recording().count(WM_LBUTTONUP, button), 1u);
  EXPECT_EQ(recording().codes(), std::vector<int>{BN_CLICKED});
}

TEST_F(menu_loop, the_picture_of_the_bar_and_an_open_popup) {
  bool compared = false;
  auto s = menu_script([&](HWND, int n) {
    // The first idle call only moves the mouse. The pictures are taken at the next one, when the
    // highlight on the checked item has been handled.
    if (n == 0) {
      POINT p = menu_item_point(frame_, file_, 1);
      HbInputMouseMove(p.x, p.y);
      return true;
    }
    HWND popup = HbFindWindow("#32768", nullptr);
    EXPECT_NE(popup, nullptr);
    // Ends the loop rather than going on without a pop-up; compared then stays false and the test
    // fails at its end as well.
    if (!popup) return false;
    // The frame from its menu bar down (the caption is the frame's own
    // drawing), with the pop-up laid over it where the screen shows it.
    RedrawWindow(frame_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
    picture frame = picture_of(frame_), menu = picture_of(popup);
    RECT f, m, bar;
    GetWindowRect(frame_, &f);
    GetWindowRect(popup, &m);
    GetMenuItemRect(frame_, bar_, 0, &bar);
    // Height of the part above the bar within the frame's picture. Rows are copied from there on,
    // so row 0 of shown is the top of the bar.
    int top = bar.top - f.top;
    picture shown(frame.width(), frame.height() - top);
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) shown.set_pixel(x, y, frame.pixel(x, y + top));
    // Shifts the pop-up from screen coordinates into the cropped picture: columns count from the
    // frame's left edge, rows from the top of the bar.
    for (int y = 0; y < menu.height(); ++y)
      for (int x = 0; x < menu.width(); ++x)
        shown.set_pixel(m.left - f.left + x, m.top - bar.top + y, menu.pixel(x, y));
    EXPECT_TRUE(picture_matches_reference(shown, "menu_bar_open"));
    compared = true;
    return false;
  });
  ASSERT_TRUE(HbOpenMenuBarPopup(frame_, 0));
  pump();
  // Catches a loop that ended before the second idle call, when no picture would have been
  // compared.
  EXPECT_TRUE(compared);
}

// --- TrackPopupMenu -------------------------------------------------------------------------

class tracked : public menu_loop {
 protected:
  void SetUp() override {
    // Comes first because names_ is filled there and frame_ is needed to work out at_.
    menu_loop::SetUp();
    popup_ = CreatePopupMenu();
    AppendMenuA(popup_, MF_STRING, 301, "&Copy");
    AppendMenuA(popup_, MF_STRING | MF_GRAYED, 302, "&Paste");
    AppendMenuA(popup_, MF_STRING, 303, "&Delete");
    names_[popup_] = "ctx";
    at_ = screen_point(frame_, POINT{50, 40});
  }
  void TearDown() override {
    // This pop-up belongs to no window or menu bar, so the test destroys it itself.
    DestroyMenu(popup_);
    menu_loop::TearDown();
  }
  // Doesn't return until the menu has closed, so the script must be installed before the call.
  // With TPM_RETURNCMD the result is the chosen command or 0, otherwise TRUE.
  UINT track(UINT flags) {
    return static_cast<UINT>(TrackPopupMenu(popup_, flags, at_.x, at_.y, 0, frame_, nullptr));
  }
  HMENU popup_ = nullptr;
  POINT at_{};
};

TEST_F(tracked, keys_choose_and_return_the_command) {
  // Nothing is selected on opening, so the first Down lands on 301 and the second on 302. Return
  // does nothing on that greyed item, and the third Down and last Return choose 303. No command
  // line follows, as the choice is returned instead.
  auto s = script({key(VK_DOWN), key(VK_DOWN), key(VK_RETURN), key(VK_DOWN), key(VK_RETURN)});
  EXPECT_EQ(track(TPM_RETURNCMD), 303u);
  pump();
  EXPECT_EQ(story(),
            (std::vector<std::string>{"enter tracked", "init ctx", "open ctx 0", "select ctx 12D ",
                                      "select ctx 12E G", "select ctx 12F ", "close ctx",
                                      "select none", "exit tracked"}));
}

TEST_F(tracked, the_mouse_chooses_and_the_command_follows_the_loop) {
  auto s = script({click_item(popup_, 1), click_item(popup_, 0)});
  // Without TPM_RETURNCMD the result says only that the menu was shown. The choice is posted as
  // WM_COMMAND and so reaches the frame in the pump() below, after "exit tracked".
  EXPECT_EQ(track(0), static_cast<UINT>(TRUE));
  pump();
  EXPECT_EQ(story(), (std::vector<std::string>{"enter tracked", "init ctx", "open ctx 0",
                                               "select ctx 12E GM", "select ctx 12D M", "close ctx",
                                               "select none", "exit tracked", "command 301"}));
}

struct button_case {
  const char* name;
  UINT flags;
  UINT expected;
};

class tracked_buttons : public tracked, public ::testing::WithParamInterface<button_case> {};

TEST_P(tracked_buttons, the_right_button_chooses_only_when_asked) {
  // With TPM_LEFTBUTTON the right click chooses nothing and Escape has to close the menu, giving
  // 0. With TPM_RIGHTBUTTON the click picks the third item, 303, and the Escape step is not
  // needed.
  auto s = script({click_item(popup_, 2, VK_RBUTTON), key(VK_ESCAPE)});
  EXPECT_EQ(track(TPM_RETURNCMD | GetParam().flags), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(menus, tracked_buttons,
                         ::testing::Values(button_case{"left_button_menu", TPM_LEFTBUTTON, 0},
                                           button_case{"right_button_menu", TPM_RIGHTBUTTON, 303}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(tracked, a_press_outside_dismisses_and_goes_on) {
  auto s = script({[this] {
    POINT p = screen_point(frame_, POINT{300, 200});
    HbInputClick(VK_LBUTTON, p.x, p.y);
  }});
  EXPECT_EQ(track(TPM_RETURNCMD), 0u);
  pump();
  // The press is sent in screen coordinates, so finding it at 300, 200 shows that it was converted
  // back to the frame's client area on the way.
  auto downs = recording().received(WM_LBUTTONDOWN, frame_);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(GET_X_LPARAM(downs[0].lparam), 300);
  EXPECT_EQ(GET_Y_LPARAM(downs[0].lparam), 200);
  std::vector<std::string> told = story();
  ASSERT_FALSE(told.empty());
  // The story ends with the loop's exit, so dismissing the menu sent no command.
  EXPECT_EQ(told.back(), "exit tracked");
}

TEST_F(tracked, cancel_mode_closes_it) {
  // Sent to the owner and not to the pop-up, so the owner's handling of WM_CANCELMODE has to end
  // the loop too.
  auto s = script({[this] { SendMessageA(frame_, WM_CANCELMODE, 0, 0); }});
  EXPECT_EQ(track(TPM_RETURNCMD), 0u);
  EXPECT_EQ(HbFindWindow("#32768", nullptr), nullptr);
}

TEST_F(tracked, without_notifications_the_owner_hears_nothing) {
  auto s = script({key(VK_DOWN), key(VK_RETURN)});
  // TPM_NONOTIFY silences the messages to the owner, but the choice still comes back as the
  // result.
  EXPECT_EQ(track(TPM_RETURNCMD | TPM_NONOTIFY), 301u);
  EXPECT_TRUE(story().empty());
}

TEST_F(tracked, nobody_driving_it_closes_at_once) {
  // No script is installed here, so the loop must not wait for input. It still sends the closing
  // messages that pair with the opening ones.
  EXPECT_EQ(track(TPM_RETURNCMD), 0u);
  EXPECT_EQ(story(), (std::vector<std::string>{"enter tracked", "init ctx", "open ctx 0",
                                               "close ctx", "select none", "exit tracked"}));
}

}  // namespace
}  // namespace hbtest
