// Tool tips on the virtual clock: shown after the initial delay, hidden
// after the pop-up delay, texts from the tool or from the parent, and the
// list view's info tips.
#include <gtest/gtest.h>

#include <cstdlib>

#include <hb_testing.h>

#include <commctrl.h>

#include "lv_test_util.h"

using namespace lvtest;

namespace {

// Runs a tool tip control on a clock that moves only when a test says so, which makes delays exact
// to the millisecond. Tests register areas of the parent with add, feed the mouse through relay,
// let time pass with wait and read the parent's recorded notifications with tip_codes. The tip is
// a popup owned by the parent, so destroying the parent removes it too.
class Tips : public ::testing::Test {
 protected:
  void SetUp() override {
    HbTestReset(HB_RESET_INPUT);
    HbClockSetVirtual(TRUE);
    parent = make_parent(400, 300);
    tip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, parent,
                          nullptr, nullptr, nullptr);
    ASSERT_TRUE(tip);
  }
  void TearDown() override { DestroyWindow(parent); }
  // The window and the id together name the tool, so later messages must repeat both. The
  // rectangle is in the parent's client coordinates. With no flags the tip does not watch the
  // mouse, and events must come through relay.
  void add(UINT_PTR id, RECT r, LPSTR text, UINT flags = 0) {
    TTTOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    ti.uFlags = flags;
    ti.hwnd = parent;
    ti.uId = id;
    ti.rect = r;
    ti.lpszText = text;
    ASSERT_TRUE(SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti)));
  }
  // Hands the tip a made-up message as an application's message loop would. No real input is
  // involved and the system's pointer does not move. The position is in the parent's client
  // coordinates, like the tools' rectangles.
  void relay(UINT msg, int x, int y) {
    MSG m{};
    m.hwnd = parent;
    m.message = msg;
    m.lParam = MAKELPARAM(x, y);
    SendMessageA(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
  }
  // Advancing the clock only makes timers due. The messages have to be pumped afterwards for the
  // tip to act on them.
  void wait(DWORD ms) {
    HbClockAdvance(ms);
    HbPumpMessages();
  }
  std::vector<UINT> tip_codes() {
    std::vector<UINT> out;
    // Other controls may notify the same parent, so only codes sent by this tip are kept, in the
    // order they arrived.
    for (auto& n : recording().received(WM_NOTIFY))
      if (n.from == tip) out.push_back(n.code);
    return out;
  }
  HWND parent = nullptr, tip = nullptr;
};

// Follows one tip through its life. Calling the double click time D: the first move starts a wait,
// D - 1 later nothing shows, and a move to another point starts again. One more millisecond would
// have ended the first wait but not the second. A repeated move to the same point does not count,
// so D - 1 later the tip appears.
TEST_F(Tips, ShownAfterTheInitialDelayAndPoppedAfterTheAutoPopDelay) {
  add(1, RECT{0, 0, 100, 50}, const_cast<LPSTR>("Hello"));
  EXPECT_EQ(SendMessageA(tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0), static_cast<LRESULT>(GetDoubleClickTime()));
  relay(WM_MOUSEMOVE, 10, 10);
  wait(GetDoubleClickTime() - 1);
  EXPECT_FALSE(IsWindowVisible(tip));
  relay(WM_MOUSEMOVE, 12, 11);  // the pointer must rest: moving starts the wait again
  wait(1);
  EXPECT_FALSE(IsWindowVisible(tip));
  relay(WM_MOUSEMOVE, 12, 11);  // no move: the wait goes on
  wait(GetDoubleClickTime() - 1);
  EXPECT_TRUE(IsWindowVisible(tip));
  EXPECT_EQ(tip_codes(), (std::vector<UINT>{TTN_SHOW}));
  TTTOOLINFOA cur{};
  cur.cbSize = sizeof cur;
  EXPECT_TRUE(SendMessageA(tip, TTM_GETCURRENTTOOLA, 0, reinterpret_cast<LPARAM>(&cur)));
  EXPECT_EQ(cur.uId, 1u);
  RECT wr{};
  GetWindowRect(tip, &wr);
  EXPECT_GT(wr.right - wr.left, 20);
  // The pixels are read back below, so the tip must have painted first.
  repaint(tip);
  // Setting the environment variable saves a picture of the tip to look at. It changes nothing in
  // the checks.
  if (const char* keep = std::getenv("HB_TIP_PICTURE")) HbSaveWindowPicture(tip, keep);
  // The tip colour with text on it inside the frame.
  RECT inner{2, 2, wr.right - wr.left - 2, wr.bottom - wr.top - 2};
  EXPECT_TRUE(has_color(tip, inner, GetSysColor(COLOR_INFOBK)));
  // Finding the background colour does not prove that there is text. Counting the pixels that
  // differ from it, inside the 2 pixel frame, does.
  int inked = 0;
  HDC dc = GetDC(tip);
  for (int y = inner.top; y < inner.bottom; ++y)
    for (int x = inner.left; x < inner.right; ++x) inked += GetPixel(dc, x, y) != GetSysColor(COLOR_INFOBK);
  ReleaseDC(tip, dc);
  EXPECT_GT(inked, 20);
  // The tip is asked for its own pop-up delay, so the test holds whatever the default is.
  wait(static_cast<DWORD>(SendMessageA(tip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0)));
  EXPECT_FALSE(IsWindowVisible(tip));
  EXPECT_EQ(tip_codes(), (std::vector<UINT>{TTN_SHOW, TTN_POP}));
}

TEST_F(Tips, CallbackTextComesFromTheToolsWindow) {
  // With this special value the tip stores no text but asks the tool's window each time it needs
  // one.
  add(7, RECT{0, 0, 100, 50}, LPSTR_TEXTCALLBACKA);
  recording().answer_notification(TTN_GETDISPINFOA, [](NMHDR* h, LRESULT*) {
    auto* di = reinterpret_cast<NMTTDISPINFOA*>(h);
    // The answer goes into the buffer that the notification brings along, because it must outlive
    // this function. The id of the tool arrives in idFrom, so tool 7 gives "tool 7".
    snprintf(di->szText, sizeof di->szText, "tool %d", static_cast<int>(h->idFrom));
    di->lpszText = di->szText;
    return false;
  });
  // The low word is the delay in milliseconds: the tip now waits 100 and not the double click
  // time.
  SendMessageA(tip, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(100, 0));
  relay(WM_MOUSEMOVE, 5, 5);
  wait(100);
  EXPECT_TRUE(IsWindowVisible(tip));
  // Counted before the text is read below, since reading the text of a callback tool may ask the
  // parent again.
  EXPECT_EQ(notes_of(TTN_GETDISPINFOA).size(), 1u);
  char buf[80] = {};
  TTTOOLINFOA ti{};
  ti.cbSize = sizeof ti;
  ti.hwnd = parent;
  ti.uId = 7;
  ti.lpszText = buf;
  SendMessageA(tip, TTM_GETTEXTA, sizeof buf, reinterpret_cast<LPARAM>(&ti));
  EXPECT_STREQ(buf, "tool 7");
  // An empty answer shows nothing.
  recording().answer_notification(TTN_GETDISPINFOA, [](NMHDR*, LRESULT*) { return false; });
  // The tip is closed and the mouse taken to (200, 200), outside the tool, so that coming back
  // counts as a new entry and starts a new wait.
  SendMessageA(tip, TTM_POP, 0, 0);
  relay(WM_MOUSEMOVE, 200, 200);
  relay(WM_MOUSEMOVE, 5, 5);
  wait(100);
  EXPECT_FALSE(IsWindowVisible(tip));
}

// The two tools touch at x = 100 without overlapping, so the mouse passes from one to the other
// with no empty space between them.
TEST_F(Tips, AnotherToolReshowsSoonerAndClicksHide) {
  add(1, RECT{0, 0, 100, 50}, const_cast<LPSTR>("one"));
  add(2, RECT{100, 0, 200, 50}, const_cast<LPSTR>("two"));
  relay(WM_MOUSEMOVE, 10, 10);
  wait(500);
  ASSERT_TRUE(IsWindowVisible(tip));
  // Entering the other tool hides the tip at once. It returns after the shorter reshow delay, and
  // the current tool then proves that it belongs to tool 2.
  relay(WM_MOUSEMOVE, 150, 10);
  EXPECT_FALSE(IsWindowVisible(tip));
  wait(static_cast<DWORD>(SendMessageA(tip, TTM_GETDELAYTIME, TTDT_RESHOW, 0)));
  EXPECT_TRUE(IsWindowVisible(tip));
  TTTOOLINFOA cur{};
  cur.cbSize = sizeof cur;
  SendMessageA(tip, TTM_GETCURRENTTOOLA, 0, reinterpret_cast<LPARAM>(&cur));
  EXPECT_EQ(cur.uId, 2u);
  relay(WM_LBUTTONDOWN, 150, 10);
  EXPECT_FALSE(IsWindowVisible(tip));
  relay(WM_MOUSEMOVE, 151, 10);
  wait(1000);
  EXPECT_FALSE(IsWindowVisible(tip));  // not again until the mouse leaves the tool
  // Deleting and deactivating.
  EXPECT_EQ(SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 2);
  // Only the window and the id matter for deleting, so the other fields stay zero.
  TTTOOLINFOA del{};
  del.cbSize = sizeof del;
  del.hwnd = parent;
  del.uId = 1;
  SendMessageA(tip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&del));
  EXPECT_EQ(SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
  SendMessageA(tip, TTM_ACTIVATE, FALSE, 0);
  // Tool 1 is gone, so (10, 10) is outside every tool. The move back to 150 enters tool 2 afresh,
  // which would show the tip if the control were still active.
  relay(WM_MOUSEMOVE, 10, 10);
  relay(WM_MOUSEMOVE, 150, 10);
  wait(1000);
  EXPECT_FALSE(IsWindowVisible(tip));
  // The answer is the previous width, and -1 means that none was set.
  EXPECT_EQ(SendMessageA(tip, TTM_SETMAXTIPWIDTH, 0, 200), -1);
  EXPECT_EQ(SendMessageA(tip, TTM_GETMAXTIPWIDTH, 0, 0), 200);
}

TEST_F(Tips, SubclassedToolSeesTheMouseByItself) {
  HWND button = CreateWindowExA(0, hbtest::kRecordingParentClass, "b", WS_CHILD | WS_VISIBLE, 50, 50, 80, 30, parent,
                                nullptr, nullptr, nullptr);
  TTTOOLINFOA ti{};
  ti.cbSize = sizeof ti;
  // TTF_IDISHWND makes the id a window handle, so the whole window is the tool and no rectangle is
  // needed. TTF_SUBCLASS lets the tip watch that window's messages itself, which is why nothing is
  // relayed here.
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = parent;
  ti.uId = reinterpret_cast<UINT_PTR>(button);
  ti.lpszText = const_cast<LPSTR>("a button");
  SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
  hbtest::move_mouse(button, {10, 10});
  wait(GetDoubleClickTime());
  EXPECT_TRUE(IsWindowVisible(tip));
}

TEST_F(Tips, ListViewInfoTipAsksTheParent) {
  HWND list = make_list(parent, LVS_REPORT, 400, 300);
  // A column of 60 pixels holds "short" but cuts off the second text. The difference between the
  // two rows rests on this.
  add_column(list, 0, "Name", 60);
  add_item(list, 0, "short");
  add_item(list, 1, "a text far too long for its column");
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_INFOTIP);
  HWND lv_tip = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETTOOLTIPS, 0, 0));
  ASSERT_TRUE(lv_tip);
  std::vector<std::pair<int, DWORD>> asked;
  recording().answer_notification(LVN_GETINFOTIPA, [&](NMHDR* h, LRESULT*) {
    auto* it = reinterpret_cast<NMLVGETINFOTIPA*>(h);
    asked.push_back({it->iItem, it->dwFlags});
    // Only row 1 gets an addition. The text is already in the buffer, so the room left is its size
    // less the present length less one for the terminator, which strncat writes on top of the
    // count.
    if (it->iItem == 1) strncat(it->pszText, " (more)", static_cast<size_t>(it->cchTextMax) - strlen(it->pszText) - 1);
    return false;
  });
  HbPumpMessages();
  RECT r = item_rect(list, 1, LVIR_LABEL);
  hbtest::move_mouse(list, {r.left + 5, r.top + 5});
  wait(GetDoubleClickTime());
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], (std::pair<int, DWORD>{1, 0}));  // folded: the text came filled in
  EXPECT_TRUE(IsWindowVisible(lv_tip));
  char buf[80] = {};
  TTTOOLINFOA ti{};
  ti.cbSize = sizeof ti;
  ti.hwnd = list;
  // The list registers itself as the tool, so its handle is both the window and the id.
  ti.uId = reinterpret_cast<UINT_PTR>(list);
  ti.lpszText = buf;
  SendMessageA(lv_tip, TTM_GETTEXTA, sizeof buf, reinterpret_cast<LPARAM>(&ti));
  EXPECT_STREQ(buf, "a text far too long for its column (more)");
  // Another row: the tip goes and comes back for it.
  RECT r0 = item_rect(list, 0, LVIR_LABEL);
  hbtest::move_mouse(list, {r0.left + 5, r0.top + 5});
  EXPECT_FALSE(IsWindowVisible(lv_tip));
  wait(GetDoubleClickTime());
  ASSERT_EQ(asked.size(), 3u);  // one more for the text, one for the new row
  // LVGIT_UNFOLDED says that the label is wholly visible, in contrast to the 0 that came for the
  // cut text of row 1.
  EXPECT_EQ(asked.back(), (std::pair<int, DWORD>{0, static_cast<DWORD>(LVGIT_UNFOLDED)}));
  EXPECT_FALSE(IsWindowVisible(lv_tip));  // the parent added nothing to a text that fits
}

TEST_F(Tips, LabelTipShowsCutTextsOnly) {
  HWND list = make_list(parent, LVS_REPORT, 400, 300);
  add_column(list, 0, "Name", 60);
  add_item(list, 0, "short");
  add_item(list, 1, "a text far too long for its column");
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_LABELTIP);
  HWND lv_tip = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETTOOLTIPS, 0, 0));
  ASSERT_TRUE(lv_tip);
  HbPumpMessages();
  // Rests the mouse just inside a row's label for the full initial delay, so that a tip which is
  // going to show has shown by the time it returns.
  auto hover = [&](int i) {
    RECT r = item_rect(list, i, LVIR_LABEL);
    hbtest::move_mouse(list, {r.left + 5, r.top + 5});
    wait(GetDoubleClickTime());
  };
  hover(0);
  EXPECT_FALSE(IsWindowVisible(lv_tip));
  hover(1);
  EXPECT_TRUE(IsWindowVisible(lv_tip));
  EXPECT_TRUE(notes_of(LVN_GETINFOTIPA).empty());  // only info tips ask the parent
  char buf[80] = {};
  TTTOOLINFOA ti{};
  ti.cbSize = sizeof ti;
  ti.hwnd = list;
  ti.uId = reinterpret_cast<UINT_PTR>(list);
  ti.lpszText = buf;
  SendMessageA(lv_tip, TTM_GETTEXTA, sizeof buf, reinterpret_cast<LPARAM>(&ti));
  EXPECT_STREQ(buf, "a text far too long for its column");
}

}  // namespace
