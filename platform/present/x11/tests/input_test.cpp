// Input from the display: clicks and keys sent to X windows through the
// server reach the layer's windows as the input driver's would; pop-ups
// show as override-redirect windows that hold the pointer while they have
// the mouse; a modal dialog's owner refuses clicks and the box waits for
// the person.
#include <clocale>
#include <thread>

#include <commctrl.h>

#include "display_kit.h"
#include "hb_input.h"
#include "hb_recording.h"

// The X headers come after the test framework's, whose names they would take.
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace hbtest {
namespace {

class input : public presented {
 protected:
  void SetUp() override {
    presented::SetUp();
    top_ = make_parent(RECT{60, 50, 460, 330});
    edit_ = make_control(top_, "EDIT", "", WS_BORDER | ES_AUTOHSCROLL, 10, 20, 20, 200, 24);
    settle();
    x_ = x_window(top_);
    ASSERT_NE(x_, 0u);
    recording().watch(edit_);
    recording().clear();
  }
  // The windows go before the display: their controls free their state.
  void TearDown() override {
    if (IsWindow(top_)) DestroyWindow(top_);
    presented::TearDown();
  }
  // A point of a window, in the X window's coordinates.
  POINT at(HWND hwnd, POINT client) {
    ClientToScreen(hwnd, &client);
    RECT shown = x_place(x_);
    return POINT{client.x - shown.left, client.y - shown.top};
  }
  HWND top_ = nullptr, edit_ = nullptr;
  Window x_ = 0;
};

TEST_F(input, a_click_reaches_the_control_under_it) {
  POINT p = at(edit_, POINT{30, 10});
  click(x_, p.x, p.y);
  settle();
  auto downs = recording().received(WM_LBUTTONDOWN, edit_);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(GET_X_LPARAM(downs[0].lparam), 30);
  EXPECT_EQ(GET_Y_LPARAM(downs[0].lparam), 10);
  EXPECT_EQ(recording().count(WM_LBUTTONUP, edit_), 1u);
  EXPECT_EQ(GetFocus(), edit_);
}

struct typing_case {
  const char* name;
  KeySym modifier;  // held around the key (0: none)
  unsigned state;
  KeySym sym;
  UINT vkey;         // the key's WM_KEYDOWN (0: it has none and types alone)
  const char* text;  // what the edit holds after it (UTF-8)
  const char16_t* chars;  // its WM_CHAR messages
};

class typing : public input, public ::testing::WithParamInterface<typing_case> {};

TEST_P(typing, keys_reach_the_focus_as_key_and_character_messages) {
  const typing_case& c = GetParam();
  SetFocus(edit_);
  recording().clear();
  if (c.modifier) key(x_, c.modifier, true);
  key_press(x_, c.sym, c.state);
  if (c.modifier) key(x_, c.modifier, false, c.state);
  settle();
  auto downs = recording().received(WM_KEYDOWN, edit_);
  bool seen = false;
  for (auto& m : downs) seen |= m.wparam == c.vkey;
  EXPECT_EQ(seen, c.vkey != 0);
  EXPECT_EQ(text_of(edit_), c.text);
  std::u16string chars;
  for (auto& m : recording().received(WM_CHAR, edit_)) chars += static_cast<char16_t>(m.wparam);
  EXPECT_TRUE(chars == c.chars);
}

INSTANTIATE_TEST_SUITE_P(input, typing,
                         ::testing::Values(typing_case{"letter", 0, 0, XK_a, 'A', "a", u"a"},
                                           typing_case{"shifted_letter", XK_Shift_L, ShiftMask, XK_b, 'B', "B", u"B"},
                                           typing_case{"digit", 0, 0, XK_7, '7', "7", u"7"},
                                           typing_case{"space", 0, 0, XK_space, VK_SPACE, " ", u" "},
                                           typing_case{"accented_letter", 0, 0, XK_eacute, 0, "\xC3\xA9", u"\u00E9"},
                                           typing_case{"delete_types_nothing", 0, 0, XK_Delete, VK_DELETE, "", u""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(input, keys_with_modifiers_reach_their_handlers) {
  struct chord {
    KeySym sym;
    std::vector<KeySym> held;
    unsigned state;
    UINT vkey;
    bool ctrl, shift;
  };
  SetFocus(top_);
  for (const chord& c : {chord{XK_Tab, {XK_Control_L}, ControlMask, VK_TAB, true, false},
                         chord{XK_d, {XK_Control_L, XK_Shift_R}, ControlMask | ShiftMask, 'D', true, true}}) {
    recording().clear();
    bool ctrl = false, shift = false;
    recording().answer(WM_KEYDOWN, [&](HWND, UINT, WPARAM w, LPARAM, LRESULT*) {
      if (w == c.vkey) {
        ctrl = GetKeyState(VK_CONTROL) < 0;
        shift = GetKeyState(VK_SHIFT) < 0;
      }
      return false;
    });
    for (KeySym h : c.held) key(x_, h, true);
    key_press(x_, c.sym, c.state);
    for (KeySym h : c.held) key(x_, h, false, c.state);
    settle();
    recording().answer(WM_KEYDOWN, nullptr);
    EXPECT_EQ(ctrl, c.ctrl) << c.vkey;
    EXPECT_EQ(shift, c.shift) << c.vkey;
  }
}

TEST_F(input, f1_asks_for_help) {
  SetFocus(edit_);
  key_press(x_, XK_F1);
  settle();
  auto help = recording().received(WM_HELP, top_);
  ASSERT_EQ(help.size(), 1u);
  EXPECT_EQ(help[0].as<HELPINFO>().hItemHandle, edit_);
}

TEST_F(input, alt_keys_are_system_keys) {
  SetFocus(top_);
  key(x_, XK_Alt_L, true);
  key_press(x_, XK_f, Mod1Mask);
  key(x_, XK_Alt_L, false, Mod1Mask);
  settle();
  auto sys = recording().received(WM_SYSKEYDOWN, top_);
  ASSERT_EQ(sys.size(), 2u);
  EXPECT_EQ(sys[0].wparam, static_cast<WPARAM>(VK_MENU));
  EXPECT_EQ(sys[1].wparam, static_cast<WPARAM>('F'));
  auto chars = recording().received(WM_SYSCHAR, top_);
  ASSERT_EQ(chars.size(), 1u);
  EXPECT_EQ(chars[0].wparam, static_cast<WPARAM>('f'));
}

// The display's input method is opened in the environment's locale; the
// program's own character locale stays as it was.
TEST(presenting, leaves_the_programs_character_locale) {
  private_display display(320, 200);
  ASSERT_TRUE(display.ok()) << display.why();
  std::string before = std::setlocale(LC_CTYPE, nullptr);
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  ASSERT_TRUE(HbPresentStart(display.name().c_str()));
  EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C.UTF-8");
  HbPresentStop();
  std::setlocale(LC_CTYPE, before.c_str());
}

struct press_case {
  const char* name;
  Time second;  // the display's time of the second press (the first at 1000)
  int moved;    // pixels between the presses
  size_t double_clicks;
};

class presses : public input, public ::testing::WithParamInterface<press_case> {};

TEST_P(presses, two_presses_make_a_double_click_within_its_time_and_distance) {
  const press_case& c = GetParam();
  HWND target = make_window(WS_CHILD | WS_VISIBLE, top_, 20, "", 20, 100, 200, 100, kRecordingDoubleClickClass);
  settle();
  recording().clear();
  POINT p = at(target, POINT{50, 50});
  click(x_, p.x, p.y, 1000);
  click(x_, p.x + c.moved, p.y, c.second);
  settle();
  EXPECT_EQ(recording().count(WM_LBUTTONDBLCLK, target), c.double_clicks);
  EXPECT_EQ(recording().count(WM_LBUTTONDOWN, target), 2 - c.double_clicks);
}

INSTANTIATE_TEST_SUITE_P(input, presses,
                         ::testing::Values(press_case{"quick", 1200, 0, 1}, press_case{"slow", 1700, 0, 0},
                                           press_case{"apart", 1200, 5, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(input, the_wheel_and_the_right_button) {
  SetFocus(top_);
  POINT p = at(top_, POINT{300, 200});
  button(x_, Button4, true, p.x, p.y);
  button(x_, Button4, false, p.x, p.y);
  button(x_, Button3, true, p.x, p.y);
  button(x_, Button3, false, p.x, p.y);
  settle();
  auto wheel = recording().received(WM_MOUSEWHEEL, top_);
  ASSERT_EQ(wheel.size(), 1u);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel[0].wparam), WHEEL_DELTA);
  auto menu = recording().received(WM_CONTEXTMENU, top_);
  ASSERT_EQ(menu.size(), 1u);
  POINT screen{300, 200};
  ClientToScreen(top_, &screen);
  EXPECT_EQ(GET_X_LPARAM(menu[0].lparam), screen.x);
  EXPECT_EQ(GET_Y_LPARAM(menu[0].lparam), screen.y);
}

// A control whose drop-down is a pop-up window of its own.
struct drop_down_case {
  const char* name;
  const char* control_class;
  DWORD style;
  const char* pop_up_class;
  bool (*dropped)(HWND control);
};

class drop_downs : public input, public ::testing::WithParamInterface<drop_down_case> {};

TEST_P(drop_downs, a_drop_down_shows_as_an_override_redirect_pop_up_that_escape_closes) {
  const drop_down_case& c = GetParam();
  HWND control = make_control(top_, c.control_class, "", c.style, 30, 20, 60, 160, 24);
  if (std::string(c.control_class) == "COMBOBOX") {
    SetWindowPos(control, nullptr, 0, 0, 160, 120, SWP_NOMOVE | SWP_NOZORDER);
    for (const char* item : {"red", "green", "blue"})
      SendMessageA(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  }
  settle();
  RECT r;
  GetClientRect(control, &r);
  POINT p = at(control, POINT{r.right - 8, r.bottom / 2});
  click(x_, p.x, p.y);
  settle();
  ASSERT_TRUE(c.dropped(control));
  HWND list = HbFindWindow(c.pop_up_class, nullptr);
  ASSERT_NE(list, nullptr);
  Window popup = x_window(list);
  ASSERT_NE(popup, 0u);
  EXPECT_TRUE(override_redirect(popup));
  EXPECT_EQ(transient_for(popup), x_);
  EXPECT_TRUE(viewable(popup));
  RECT lr, shown = x_place(popup);
  GetWindowRect(list, &lr);
  EXPECT_EQ(shown.left, lr.left);
  EXPECT_EQ(shown.top, lr.top);
  EXPECT_EQ(shown.right, lr.right);
  key_press(x_, XK_Escape);
  settle();
  EXPECT_FALSE(c.dropped(control));
  EXPECT_FALSE(viewable(popup));
}

INSTANTIATE_TEST_SUITE_P(
    input, drop_downs,
    ::testing::Values(
        drop_down_case{"combo_box", "COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL, "ComboLBox",
                       [](HWND h) { return SendMessageA(h, CB_GETDROPPEDSTATE, 0, 0) != 0; }},
        drop_down_case{"date_picker", DATETIMEPICK_CLASSA, 0, "HbDateDropDown",
                       [](HWND h) { return SendMessageA(h, DTM_GETMONTHCAL, 0, 0) != 0; }}),
    [](const auto& info) { return std::string(info.param.name); });

// Whether another client can take the pointer (the presenter holds it not).
bool pointer_free(Display* d) {
  bool free = XGrabPointer(d, DefaultRootWindow(d), False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None,
                           CurrentTime) == GrabSuccess;
  if (free) XUngrabPointer(d, CurrentTime);
  XSync(d, False);
  return free;
}

bool keyboard_free(Display* d) {
  bool free = XGrabKeyboard(d, DefaultRootWindow(d), False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
  if (free) XUngrabKeyboard(d, CurrentTime);
  XSync(d, False);
  return free;
}

TEST_F(input, a_pop_up_with_the_mouse_captured_holds_pointer_and_keyboard) {
  HWND popup = CreateWindowExA(WS_EX_TOOLWINDOW, kRecordingClass, "", WS_POPUP | WS_BORDER, 120, 120, 150, 90, top_,
                               nullptr, nullptr, nullptr);
  ShowWindow(popup, SW_SHOWNOACTIVATE);
  settle();
  EXPECT_TRUE(override_redirect(x_window(popup)));
  EXPECT_TRUE(pointer_free(x()));
  SetCapture(popup);
  settle();
  EXPECT_FALSE(pointer_free(x()));
  EXPECT_FALSE(keyboard_free(x()));
  ReleaseCapture();
  settle();
  EXPECT_TRUE(pointer_free(x()));
  EXPECT_TRUE(keyboard_free(x()));
  // A framed window with the mouse captured holds the pointer alone.
  SetCapture(top_);
  settle();
  EXPECT_FALSE(pointer_free(x()));
  EXPECT_TRUE(keyboard_free(x()));
  ReleaseCapture();
  DestroyWindow(popup);
}

TEST_F(input, a_message_box_waits_for_the_person_and_its_owner_refuses_clicks) {
  XSelectInput(x(), DefaultRootWindow(x()), SubstructureNotifyMask);
  XSync(x(), False);
  RECT owner_client;
  GetClientRect(top_, &owner_client);
  POINT owner_middle = at(top_, POINT{owner_client.right / 2, owner_client.bottom - 20});
  // A box the person never answers waits for ever.
  wait_guard guard(kWaitMs, "the person's answer to the message box");
  // The person, on a thread of its own: waits for the box to show, clicks
  // its owner, then the box's OK (the box's own default is Cancel).
  std::thread person([&] {
    HWND box = nullptr;
    while (!box) {
      XEvent e;
      XNextEvent(x(), &e);
      if (e.type == ClientMessage) return;  // the box went without the person
      if (e.type == MapNotify) box = HbFindWindow(nullptr, "Question");
    }
    click(x_, owner_middle.x, owner_middle.y);
    Window shown = x_window(box);
    RECT ok, place = x_place(shown);
    GetWindowRect(GetDlgItem(box, IDOK), &ok);
    click(shown, (ok.left + ok.right) / 2 - place.left, (ok.top + ok.bottom) / 2 - place.top);
    XSync(x(), False);
  });
  int answer = MessageBoxA(top_, "Sure?", "Question", MB_OKCANCEL | MB_DEFBUTTON2);
  // Should the box have gone by itself, the person stops waiting.
  Display* other = XOpenDisplay(display_->name().c_str());
  XEvent stop{};
  stop.xclient.type = ClientMessage;
  stop.xclient.window = DefaultRootWindow(other);
  stop.xclient.format = 32;
  XSendEvent(other, DefaultRootWindow(other), False, SubstructureNotifyMask, &stop);
  XCloseDisplay(other);
  person.join();
  EXPECT_EQ(answer, IDOK);
  EXPECT_EQ(recording().count(WM_LBUTTONDOWN, top_), 0u);
  EXPECT_EQ(recording().count(WM_LBUTTONUP, top_), 0u);
}

}  // namespace
}  // namespace hbtest
