/*
 * Feeds synthetic keyboard and mouse input into the queue, pumps it, and checks which windows
 * received which messages, in what order and with what parameters. The recorder is shared by all
 * windows, so the fixture resets it and the input state before each test. A typical test makes its
 * windows, clears the log so that creation messages do not count, injects input, pumps, and then
 * reads each window's filtered log.
 */
#include <gtest/gtest.h>

#include <hb_testing.h>
#include "hb_recording.h"

using namespace hbtest;

namespace {

class Input : public ::testing::Test {
 protected:
  void SetUp() override {
    register_recording_classes();
    recording().reset();
    HbTestReset(HB_RESET_INPUT);
  }
  // Drops focus, activation, painting and hit-test messages, so that exact sequences can be
  // compared. It returns copies, which stay valid when the recorder is cleared.
  static std::vector<message> input_log(HWND w) {
    std::vector<message> out;
    for (auto& e : recording().log(w)) {
      // The three messages named singly lie outside both the keyboard and the mouse range.
      if ((e.msg >= WM_KEYFIRST && e.msg <= WM_KEYLAST) || (e.msg >= WM_MOUSEFIRST && e.msg <= WM_MOUSELAST) ||
          e.msg == WM_SETCURSOR || e.msg == WM_CONTEXTMENU || e.msg == WM_HELP)
        out.push_back(e);
    }
    return out;
  }
  static std::vector<UINT> msgs(const std::vector<message>& l) {
    std::vector<UINT> out;
    for (auto& e : l) out.push_back(e.msg);
    return out;
  }
};

TEST_F(Input, TypingGivesKeyDownCharKeyUpWithKeyState) {
  HWND w = make_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  ASSERT_EQ(GetFocus(), w);
  SHORT shift_seen = 0;
  // Runs for both characters, so the value left is the one seen at 'B'. Shift has to be read
  // inside the handler: after the pump it is up again.
  recording().answer(WM_CHAR, [&](HWND, UINT, WPARAM, LPARAM, LRESULT* r) {
    shift_seen = GetKeyState(VK_SHIFT);
    return *r = 0, true;
  });
  recording().clear();
  HbInputText("aB");
  HbPumpMessages();
  auto log = input_log(w);
  // The 'a' gives the first three messages. The 'B' is wrapped in Shift: Shift down at index 3, B
  // down, its character, B up, Shift up at index 7.
  EXPECT_EQ(msgs(log), (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_KEYDOWN, WM_KEYDOWN, WM_CHAR, WM_KEYUP,
                                          WM_KEYUP}));
  EXPECT_EQ(log[1].wparam, static_cast<WPARAM>('a'));
  EXPECT_EQ(log[4].wparam, static_cast<WPARAM>('B'));
  // A letter's virtual key code is its upper-case ASCII code, so key down and character agree for
  // 'B' but would differ for 'a'.
  EXPECT_EQ(log[5].wparam, static_cast<WPARAM>('B'));
  EXPECT_TRUE(log[2].lparam & (KF_UP << 16));
  EXPECT_TRUE(shift_seen & 0x8000);  // state was posted with the messages
  EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000);
  DestroyWindow(w);
}

TEST_F(Input, AltMakesSystemKeys) {
  HWND w = make_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  recording().clear();
  HbInputKey(VK_MENU, TRUE);
  HbInputKeyPress('X');
  HbInputKey(VK_MENU, FALSE);
  HbPumpMessages();
  auto m = msgs(input_log(w));
  // The first and last entries are Alt itself; the three between them are X.
  EXPECT_EQ(m, (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSCHAR, WM_SYSKEYUP, WM_SYSKEYUP}));
  DestroyWindow(w);
}

TEST_F(Input, ClickGoesToTheWindowUnderThePointWithCursorAndFlags) {
  HWND top = make_window(WS_POPUP | WS_VISIBLE, nullptr, 0, "top", 100, 100, 200, 200);
  HWND child = make_window(WS_CHILD | WS_VISIBLE, top, 7, "kid", 10, 10, 50, 50);
  HbPumpMessages();
  recording().clear();
  HbInputClick(VK_LBUTTON, 120, 130);  // 10,20 inside the child
  HbPumpMessages();
  auto log = input_log(child);
  ASSERT_GE(log.size(), 5u);
  // Move, press and release are each preceded by a cursor query, which puts the press at index 3
  // and the release at index 5.
  EXPECT_EQ(msgs(log), (std::vector<UINT>{WM_SETCURSOR, WM_MOUSEMOVE, WM_SETCURSOR, WM_LBUTTONDOWN, WM_SETCURSOR,
                                          WM_LBUTTONUP}));
  // Client coordinates: the child's origin is at 100 + 10 = 110 on both axes, so 120,130 becomes
  // 10,20.
  EXPECT_EQ(LOWORD(log[3].lparam), 10);
  EXPECT_EQ(HIWORD(log[3].lparam), 20);
  EXPECT_EQ(log[3].wparam, static_cast<WPARAM>(MK_LBUTTON));
  // wParam tells which buttons are down after the event, so the release carries none.
  EXPECT_EQ(log[5].wparam, 0u);
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
  EXPECT_EQ(WindowFromPoint(POINT{120, 130}), child);
  DestroyWindow(top);
}

TEST_F(Input, RightClickBringsAContextMenuToTheParent) {
  HWND top = make_window(WS_POPUP | WS_VISIBLE, nullptr, 0, "top", 0, 0, 200, 200);
  HWND child = make_window(WS_CHILD | WS_VISIBLE, top, 7, "kid", 0, 0, 50, 50);
  HbPumpMessages();
  recording().clear();
  HbInputClick(VK_RBUTTON, 5, 6);
  HbPumpMessages();
  auto child_msgs = msgs(input_log(child));
  EXPECT_NE(std::find(child_msgs.begin(), child_msgs.end(), static_cast<UINT>(WM_CONTEXTMENU)), child_msgs.end());
  // The child leaves the message unanswered, and default processing hands it to the parent.
  auto top_log = input_log(top);
  auto it = std::find_if(top_log.begin(), top_log.end(), [](const message& e) { return e.msg == WM_CONTEXTMENU; });
  ASSERT_NE(it, top_log.end());
  // wParam still names the window that was clicked, not the one now receiving the message.
  EXPECT_EQ(reinterpret_cast<HWND>(it->wparam), child);
  EXPECT_EQ(GET_X_LPARAM(it->lparam), 5);
  EXPECT_EQ(GET_Y_LPARAM(it->lparam), 6);
  DestroyWindow(top);
}

TEST_F(Input, DoubleClickNeedsTheClassStyle) {
  HWND plain = make_window(WS_POPUP | WS_VISIBLE, nullptr, 0, "plain", 0, 0, 100, 100);
  HWND dbl = make_window(WS_POPUP | WS_VISIBLE, nullptr, 0, "dbl", 200, 0, 100, 100, kRecordingDoubleClickClass);
  HbPumpMessages();
  recording().clear();
  HbInputDoubleClick(VK_LBUTTON, 10, 10);
  HbInputDoubleClick(VK_LBUTTON, 210, 10);
  HbPumpMessages();
  auto p = msgs(input_log(plain));
  auto d = msgs(input_log(dbl));
  // A double click is two presses. Without the class style both arrive as plain presses; with it
  // the second one is replaced by the double-click message.
  EXPECT_EQ(std::count(p.begin(), p.end(), static_cast<UINT>(WM_LBUTTONDOWN)), 2);
  EXPECT_EQ(std::count(p.begin(), p.end(), static_cast<UINT>(WM_LBUTTONDBLCLK)), 0);
  EXPECT_EQ(std::count(d.begin(), d.end(), static_cast<UINT>(WM_LBUTTONDOWN)), 1);
  EXPECT_EQ(std::count(d.begin(), d.end(), static_cast<UINT>(WM_LBUTTONDBLCLK)), 1);
  DestroyWindow(plain);
  DestroyWindow(dbl);
}

TEST_F(Input, CaptureTakesTheMouseAndWheelGoesToTheFocus) {
  // b is created last: it is active and has the focus.
  HWND a = make_window(WS_POPUP | WS_VISIBLE, nullptr, 0, "a", 0, 0, 100, 100);
  HWND b = make_window(WS_POPUP | WS_VISIBLE, nullptr, 0, "b", 300, 0, 100, 100);
  HbPumpMessages();
  SetCapture(a);
  recording().clear();
  // The point lies inside b, which spans 300 to 400, so only the capture can bring the move to a.
  HbInputMouseMove(350, 50);
  HbInputWheel(-120, 350, 50);
  HbPumpMessages();
  auto la = input_log(a);
  ASSERT_FALSE(la.empty());
  auto move = std::find_if(la.begin(), la.end(), [](const message& e) { return e.msg == WM_MOUSEMOVE; });
  ASSERT_NE(move, la.end());
  EXPECT_EQ(GET_X_LPARAM(move->lparam), 350);  // client coordinates of a
  auto bm = msgs(input_log(b));
  EXPECT_EQ(std::count(bm.begin(), bm.end(), static_cast<UINT>(WM_MOUSEMOVE)), 0);
  ReleaseCapture();
  EXPECT_EQ(GetCapture(), nullptr);
  auto lb = input_log(b);
  auto wheel = std::find_if(lb.begin(), lb.end(), [](const message& e) { return e.msg == WM_MOUSEWHEEL; });
  ASSERT_NE(wheel, lb.end());
  // The delta is signed: read as an unsigned word, -120 would be 65416.
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel->wparam), -120);
  DestroyWindow(a);
  DestroyWindow(b);
}

TEST_F(Input, F1AsksForHelpUpTheParentChain) {
  HWND top = make_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 0, "top");
  HWND child = make_window(WS_CHILD | WS_VISIBLE, top, 33, "kid", 0, 0, 50, 50);
  SetFocus(child);
  int ctrl = 0;
  HWND item = nullptr;
  // Returning false leaves the message to default processing, which passes it up from the child;
  // only top answers. The fields are copied out because the structure is only good during the
  // call.
  recording().answer(WM_HELP, [&](HWND h, UINT, WPARAM, LPARAM lp, LRESULT* r) {
    if (h != top) return false;
    auto* hi = reinterpret_cast<HELPINFO*>(lp);
    ctrl = hi->iCtrlId;
    item = static_cast<HWND>(hi->hItemHandle);
    return *r = TRUE, true;
  });
  HbInputKeyPress(VK_F1);
  HbPumpMessages();
  EXPECT_EQ(ctrl, 33);
  EXPECT_EQ(item, child);
  DestroyWindow(top);
}

TEST_F(Input, FocusAndActivationMessages) {
  HWND a = make_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 0, "a");
  HWND edit = make_window(WS_CHILD | WS_VISIBLE, a, 1, "e", 0, 0, 20, 20);
  HWND b = make_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 0, "b");
  EXPECT_EQ(GetActiveWindow(), b);
  recording().clear();
  // SetFocus returns the previous focus window. Focusing a child also activates its top-level
  // window, here a.
  EXPECT_EQ(SetFocus(edit), b);
  EXPECT_EQ(GetActiveWindow(), a);
  EXPECT_EQ(GetFocus(), edit);
  auto bm = recording().messages(b);
  EXPECT_NE(std::find(bm.begin(), bm.end(), static_cast<UINT>(WM_KILLFOCUS)), bm.end());
  auto em = recording().messages(edit);
  // Exactly one message: activation is reported to a, not to its child.
  EXPECT_EQ(em, (std::vector<UINT>{WM_SETFOCUS}));
  DestroyWindow(a);  // focus and activation move on
  EXPECT_EQ(GetActiveWindow(), b);
  EXPECT_EQ(GetFocus(), b);
  DestroyWindow(b);
  EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(Input, StandardCursorsHaveFixedHandles) {
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  ASSERT_TRUE(arrow);
  EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), arrow);
  EXPECT_NE(LoadCursorA(nullptr, IDC_SIZEWE), arrow);
  // 1 is not the identifier of a standard cursor, so the load gives null.
  EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCEA(1)), nullptr);
  HCURSOR old = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  // SetCursor returns the cursor it replaces, so this call both restores the old one and shows
  // that the wait cursor was set.
  EXPECT_EQ(SetCursor(old), LoadCursorA(nullptr, IDC_WAIT));
}

}  // namespace

namespace {

TEST_F(Input, PostedMessagesComeBeforeInput) {
  HWND w = make_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  // Empties the queue first, so that the two peeks below see only what this test puts in.
  HbPumpMessages();
  HbInputKeyPress('A');
  PostMessageA(w, WM_USER, 0, 0);
  MSG m;
  // The key was queued first, yet the posted message is retrieved ahead of it.
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER));
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_KEYDOWN));
  DestroyWindow(w);
}

}  // namespace

namespace {

TEST_F(Input, ATransparentChildLetsTheClickThrough) {
  HWND top = make_window(WS_POPUP | WS_VISIBLE, nullptr, 0, "top", 0, 0, 200, 200);
  HWND label = make_window(WS_CHILD | WS_VISIBLE, top, 5, "label", 0, 0, 50, 50);
  // The transparent answer makes the hit search go on to the window beneath, here the parent.
  // Other windows return false and keep their default hit test.
  recording().answer(WM_NCHITTEST, [label](HWND h, UINT, WPARAM, LPARAM, LRESULT* r) {
    if (h != label) return false;
    return *r = HTTRANSPARENT, true;
  });
  HbPumpMessages();
  recording().clear();
  HbInputClick(VK_LBUTTON, 10, 10);
  HbPumpMessages();
  auto t = msgs(input_log(top));
  EXPECT_EQ(std::count(t.begin(), t.end(), static_cast<UINT>(WM_LBUTTONDOWN)), 1);
  auto l = msgs(input_log(label));
  EXPECT_EQ(std::count(l.begin(), l.end(), static_cast<UINT>(WM_LBUTTONDOWN)), 0);
  DestroyWindow(top);
}

}  // namespace
