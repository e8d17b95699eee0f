// Creating and destroying windows: the messages and their order.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "hb_recording.h"

using namespace hbtest;

namespace {

// Checks which messages windows get as they are created and destroyed, and how classes, properties
// and threads bear on their lives. The window procedure logs what it receives; a test typically
// clears the log once its windows are set up, acts, then compares the order of the entries.
// Answers installed with recording().answer let a test step into a message, to refuse a creation
// or destroy another window. clear() keeps these answers, while reset(), also run before each
// test, drops them.
class CreateDestroy : public ::testing::Test {
 protected:
  void SetUp() override {
    register_recording_classes();
    recording().reset();
  }
};

TEST_F(CreateDestroy, CreationSendsMessagesInThePlatformOrder) {
  HWND w = make_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  ASSERT_TRUE(w);
  auto msgs = recording().messages(w);
  // The first six must match exactly; from the showing on, only the relative order is checked, by
  // where each message first appears.
  std::vector<UINT> head(msgs.begin(), msgs.begin() + 6);
  EXPECT_EQ(head, (std::vector<UINT>{WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}));
  // Shown after creation: WM_SHOWWINDOW, then the position change, then activation.
  auto pos = [&](UINT m) { return std::find(msgs.begin(), msgs.end(), m) - msgs.begin(); };
  EXPECT_LT(pos(WM_MOVE), pos(WM_SHOWWINDOW));
  EXPECT_LT(pos(WM_SHOWWINDOW), pos(WM_WINDOWPOSCHANGED));
  EXPECT_LT(pos(WM_WINDOWPOSCHANGED), pos(WM_ACTIVATE));
  EXPECT_LT(pos(WM_ACTIVATE), pos(WM_SETFOCUS));
  EXPECT_EQ(GetActiveWindow(), w);
  EXPECT_EQ(GetFocus(), w);
  EXPECT_TRUE(IsWindowVisible(w));
  DestroyWindow(w);
}

TEST_F(CreateDestroy, ChildWindowGetsNoMinMaxAndNotifiesItsParent) {
  HWND parent = make_window(WS_OVERLAPPEDWINDOW);
  // Drops the parent's own creation messages, so that the front of its log below is what the child
  // caused.
  recording().clear();
  HWND child = make_window(WS_CHILD | WS_VISIBLE, parent, 42, "kid", 5, 5, 50, 20);
  ASSERT_TRUE(child);
  auto msgs = recording().messages(child);
  std::vector<UINT> head(msgs.begin(), msgs.begin() + 5);
  EXPECT_EQ(head, (std::vector<UINT>{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}));
  auto pm = recording().messages(parent);
  ASSERT_FALSE(pm.empty());
  EXPECT_EQ(pm.front(), static_cast<UINT>(WM_PARENTNOTIFY));
  EXPECT_EQ(GetDlgItem(parent, 42), child);
  EXPECT_EQ(GetDlgCtrlID(child), 42);
  EXPECT_EQ(GetParent(child), parent);
  EXPECT_EQ(GetWindow(parent, GW_CHILD), child);
  DestroyWindow(parent);
}

TEST_F(CreateDestroy, DestroyGoesDestroyParentFirstThenFreesChildrenFirst) {
  HWND p = make_window(WS_OVERLAPPEDWINDOW);
  HWND a = make_window(WS_CHILD, p, 1);
  HWND a1 = make_window(WS_CHILD, a, 2);
  HWND b = make_window(WS_CHILD, p, 3);
  recording().clear();
  ASSERT_TRUE(DestroyWindow(p));
  // Two passes over the tree are expected: WM_DESTROY goes down, parents first (p, b, a, a1), then
  // WM_NCDESTROY comes up, children first (b, a1, a, p).
  std::vector<std::pair<HWND, UINT>> seen;
  for (auto& e : recording().log())
    if (e.msg == WM_DESTROY || e.msg == WM_NCDESTROY) seen.push_back({e.hwnd, e.msg});
  // Siblings come in z-order: b (created last) is on top.
  std::vector<std::pair<HWND, UINT>> want{{p, WM_DESTROY},  {b, WM_DESTROY},    {a, WM_DESTROY},
                                          {a1, WM_DESTROY}, {b, WM_NCDESTROY},  {a1, WM_NCDESTROY},
                                          {a, WM_NCDESTROY}, {p, WM_NCDESTROY}};
  EXPECT_EQ(seen, want);
  for (HWND h : {p, a, a1, b}) EXPECT_FALSE(IsWindow(h));
}

// A child destroyed from its parent's WM_DESTROY goes at once, with its own
// messages, and the parent's destruction then passes over it.
TEST_F(CreateDestroy, AChildDestroyedFromItsParentsDestroyGoesAtOnce) {
  HWND p = make_window(WS_OVERLAPPEDWINDOW);
  HWND a = make_window(WS_CHILD, p, 1);
  HWND a1 = make_window(WS_CHILD, a, 2);
  HWND b = make_window(WS_CHILD, p, 3);
  bool gone_at_once = false;
  recording().answer(WM_DESTROY, [&](HWND hwnd, UINT, WPARAM, LPARAM, LRESULT*) {
    // Destroying a and a1 comes back into this handler, so it acts for p alone. Returning false
    // leaves the message to its normal handling.
    if (hwnd == p) gone_at_once = DestroyWindow(a) && !IsWindow(a) && !IsWindow(a1);
    return false;
  });
  recording().clear();
  ASSERT_TRUE(DestroyWindow(p));
  // The handler refers to locals of this test, so it must go before they do.
  recording().answer(WM_DESTROY, nullptr);
  EXPECT_TRUE(gone_at_once);
  std::vector<std::pair<HWND, UINT>> seen;
  for (auto& e : recording().log())
    if (e.msg == WM_DESTROY || e.msg == WM_NCDESTROY) seen.push_back({e.hwnd, e.msg});
  // Both messages of a and a1 fall inside p's WM_DESTROY, so b hears its first one only after a's
  // WM_NCDESTROY, unlike the two full passes of the test above.
  std::vector<std::pair<HWND, UINT>> want{{p, WM_DESTROY},    {a, WM_DESTROY},   {a1, WM_DESTROY},
                                          {a1, WM_NCDESTROY}, {a, WM_NCDESTROY}, {b, WM_DESTROY},
                                          {b, WM_NCDESTROY},  {p, WM_NCDESTROY}};
  EXPECT_EQ(seen, want);
  for (HWND h : {p, a, a1, b}) EXPECT_FALSE(IsWindow(h));
}

TEST_F(CreateDestroy, FailedCreationReturnsNull) {
  // Returning true makes *r the message's result; FALSE from WM_NCCREATE ends the creation.
  recording().answer(WM_NCCREATE, [](HWND, UINT, WPARAM, LPARAM, LRESULT* r) { return *r = FALSE, true; });
  EXPECT_EQ(make_window(), nullptr);
  // Removes the WM_NCCREATE answer, or the next creation would fail there and not reach WM_CREATE.
  recording().reset();
  recording().answer(WM_CREATE, [](HWND, UINT, WPARAM, LPARAM, LRESULT* r) { return *r = -1, true; });
  recording().clear();
  EXPECT_EQ(make_window(), nullptr);
  auto msgs = recording().messages();
  // By WM_CREATE the window exists, so a refusal there has to destroy it again, which WM_NCDESTROY
  // shows.
  EXPECT_NE(std::find(msgs.begin(), msgs.end(), static_cast<UINT>(WM_NCDESTROY)), msgs.end());
  recording().reset();
  EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
}

TEST_F(CreateDestroy, CreateParamsReachWmCreateAndTextIsStored) {
  int marker = 0;
  LPVOID seen = nullptr;
  recording().answer(WM_CREATE, [&](HWND, UINT, WPARAM, LPARAM lp, LRESULT* r) {
    seen = reinterpret_cast<CREATESTRUCTA*>(lp)->lpCreateParams;
    return *r = 0, true;
  });
  HWND w = CreateWindowExA(0, kRecordingClass, "Hello", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, &marker);
  ASSERT_TRUE(w);
  EXPECT_EQ(seen, &marker);
  char buf[32];
  EXPECT_EQ(GetWindowTextA(w, buf, sizeof buf), 5);
  EXPECT_STREQ(buf, "Hello");
  // The size counts the terminator: 3 leaves room for two characters, and the result counts just
  // those.
  EXPECT_EQ(GetWindowTextA(w, buf, 3), 2);
  EXPECT_STREQ(buf, "He");
  EXPECT_TRUE(SetWindowTextA(w, "Other"));
  EXPECT_EQ(GetWindowTextLengthA(w), 5);
  EXPECT_EQ(FindWindowA("hbtestwnd", "OTHER"), w);  // without regard to case
  GetClassNameA(w, buf, sizeof buf);
  EXPECT_STREQ(buf, kRecordingClass);
  DestroyWindow(w);
}

TEST_F(CreateDestroy, ClassesRegisterOnceAndKeepExtraBytes) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = recording_proc;
  wc.lpszClassName = kRecordingClass;
  // SetUp has registered this name already.
  EXPECT_EQ(RegisterClassA(&wc), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
  wc.lpszClassName = "HbExtra";
  wc.cbWndExtra = 16;
  wc.cbClsExtra = 8;
  ATOM atom = RegisterClassA(&wc);
  ASSERT_NE(atom, 0);
  HWND w = CreateWindowExA(0, MAKEINTATOM(atom), "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(w);
  // A value takes 8 bytes, so offset 8 ends at 16, the last place that fits, while 12 would end at
  // 20. The result is the previous value, 0 in a new window.
  EXPECT_EQ(SetWindowLongPtrA(w, 8, 1234), 0);
  EXPECT_EQ(GetWindowLongPtrA(w, 8), 1234);
  EXPECT_EQ(GetWindowLongPtrA(w, 12), 0);  // would run past the 16 bytes
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
  EXPECT_EQ(SetClassLongPtrA(w, 0, 77), 0u);
  EXPECT_EQ(GetClassLongPtrA(w, 0), 77u);
  // Refused while a window of the class exists; the same call succeeds once w is destroyed.
  EXPECT_FALSE(UnregisterClassA("HbExtra", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
  DestroyWindow(w);
  EXPECT_TRUE(UnregisterClassA("HbExtra", nullptr));
}

TEST_F(CreateDestroy, CloseDestroysAndOwnedWindowsGoFirst) {
  HWND owner = make_window(WS_OVERLAPPEDWINDOW);
  HWND owned = make_window(WS_POPUP, owner);
  EXPECT_EQ(GetWindow(owned, GW_OWNER), owner);
  EXPECT_EQ(GetParent(owned), owner);  // a popup's parent is its owner
  recording().clear();
  SendMessageA(owner, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(owner));
  EXPECT_FALSE(IsWindow(owned));
  // The log of all windows, since the order between two of them is in question; messages(w) would
  // show one alone.
  auto msgs = recording().log();
  ASSERT_FALSE(msgs.empty());
  auto first_destroy = std::find_if(msgs.begin(), msgs.end(), [](const message& e) { return e.msg == WM_DESTROY; });
  ASSERT_NE(first_destroy, msgs.end());
  EXPECT_EQ(first_destroy->hwnd, owned);
}

TEST_F(CreateDestroy, PropertiesLiveWithTheWindow) {
  HWND w = make_window();
  int a = 1, b = 2;
  EXPECT_TRUE(SetPropA(w, "Name", &a));
  // Keyed by an atom instead of a string, and left on the window to show below that destruction
  // drops it.
  EXPECT_TRUE(SetPropA(w, MAKEINTATOM(0xC123), &b));
  EXPECT_EQ(GetPropA(w, "NAME"), &a);
  EXPECT_EQ(GetPropA(w, MAKEINTATOM(0xC123)), &b);
  EXPECT_EQ(RemovePropA(w, "name"), &a);
  EXPECT_EQ(GetPropA(w, "Name"), nullptr);
  DestroyWindow(w);
  EXPECT_EQ(GetPropA(w, MAKEINTATOM(0xC123)), nullptr);
}

TEST_F(CreateDestroy, DestroyingFromAnotherThreadIsRefused) {
  HWND w = make_window();
  BOOL ok = TRUE;
  DWORD err = 0;
  std::thread([&] {
    ok = DestroyWindow(w);
    // The last error belongs to the thread, so it is read here and not after the join.
    err = GetLastError();
  }).join();
  EXPECT_FALSE(ok);
  EXPECT_EQ(err, static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(IsWindow(w));
  DestroyWindow(w);
}

TEST_F(CreateDestroy, WindowsOfAThreadGoWhenItEnds) {
  HWND w = nullptr;
  // The thread returns without destroying its window, so its end alone must remove it.
  std::thread([&] { w = make_window(); }).join();
  EXPECT_FALSE(IsWindow(w));
  EXPECT_EQ(FindWindowA(kRecordingClass, "test"), nullptr);
}

}  // namespace
