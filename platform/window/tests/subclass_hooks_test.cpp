/*
 * Tests how window procedures stack when a window is subclassed, how SetWindowLongPtrA reports and
 * announces changes, and how message hooks chain. The subclass procedures and hook callbacks
 * receive no context argument, so each one finds its way onward through a file-level variable that
 * a test fills when it installs them. A message enters at the newest link, is passed on explicitly
 * by each link, and its result travels back the same way. The expected traces and numbers
 * therefore depend on the order of installation.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <hb_testing.h>
#include "hb_recording.h"

using namespace hbtest;

namespace {

std::vector<std::string> g_trace;
WNDPROC g_prev_a = nullptr, g_prev_b = nullptr;

// Leaves the result unchanged. g_prev_a must hold the replaced procedure before any message
// reaches the window, so the test stores it straight from SetWindowLongPtrA.
LRESULT CALLBACK sub_a(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_USER) g_trace.push_back("a");
  return CallWindowProcA(g_prev_a, h, m, w, l);
}
LRESULT CALLBACK sub_b(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_USER) {
    g_trace.push_back("b");
    // The added 1 marks the result on its way back, which proves that the return value also passes
    // through this link.
    return CallWindowProcA(g_prev_b, h, m, w, l) + 1;
  }
  return CallWindowProcA(g_prev_b, h, m, w, l);
}

class SubclassHooks : public ::testing::Test {
 protected:
  void SetUp() override {
    register_recording_classes();
    recording().reset();
    g_trace.clear();
  }
};

TEST_F(SubclassHooks, SubclassChainRunsNewestFirstAndUnwinds) {
  // The handler stores 10 through r, then the comma operator makes it return true.
  recording().answer(WM_USER, [](HWND, UINT, WPARAM, LPARAM, LRESULT* r) {
    g_trace.push_back("class");
    return *r = 10, true;
  });
  HWND w = make_window(WS_POPUP);
  g_prev_a = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(sub_a)));
  EXPECT_EQ(g_prev_a, recording_proc);
  g_prev_b = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(sub_b)));
  EXPECT_EQ(g_prev_b, sub_a);
  // b records itself and calls a, a calls the class procedure, which answers 10; a returns 10 and
  // b makes it 11.
  EXPECT_EQ(SendMessageA(w, WM_USER, 0, 0), 11);
  EXPECT_EQ(g_trace, (std::vector<std::string>{"b", "a", "class"}));
  // Unwinding restores the class procedure; the class itself is untouched.
  SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_prev_a));
  g_trace.clear();
  // g_prev_a is the class procedure itself, so writing it back drops both subclasses in one step
  // and the 10 arrives without b's increment.
  EXPECT_EQ(SendMessageA(w, WM_USER, 0, 0), 10);
  EXPECT_EQ(g_trace, (std::vector<std::string>{"class"}));
  EXPECT_EQ(GetClassLongPtrA(w, GCLP_WNDPROC), reinterpret_cast<ULONG_PTR>(recording_proc));
  DestroyWindow(w);
}

TEST_F(SubclassHooks, WindowWordsAndStyles) {
  HWND w = make_window(WS_POPUP);
  // The call returns the previous value, so 0 here is the initial user data and not a failure.
  EXPECT_EQ(SetWindowLongPtrA(w, GWLP_USERDATA, 5), 0);
  EXPECT_EQ(GetWindowLongPtrA(w, GWLP_USERDATA), 5);
  // Drops the messages of creation, so that the exact list below holds only those of the style
  // change.
  recording().clear();
  LONG_PTR old = SetWindowLongPtrA(w, GWL_STYLE, WS_POPUP | WS_BORDER);
  EXPECT_EQ(static_cast<DWORD>(old) & WS_POPUP, static_cast<DWORD>(WS_POPUP));
  EXPECT_EQ(recording().messages(w), (std::vector<UINT>{WM_STYLECHANGING, WM_STYLECHANGED}));
  EXPECT_TRUE(GetWindowLongPtrA(w, GWL_STYLE) & WS_BORDER);
  DestroyWindow(w);
}

std::vector<UINT> g_hooked;
HHOOK g_hook1 = nullptr, g_hook2 = nullptr;

LRESULT CALLBACK callwnd_hook(int code, WPARAM wp, LPARAM lp) {
  auto* c = reinterpret_cast<CWPSTRUCT*>(lp);
  if (c->message >= WM_USER) g_hooked.push_back(c->message);
  return CallNextHookEx(g_hook1, code, wp, lp);
}

// Adding before the call to the next hook is what makes the order visible: if getmsg_second ran
// first, 1 would become 1 * 2 + 100 = 102.
LRESULT CALLBACK getmsg_first(int code, WPARAM wp, LPARAM lp) {
  auto* m = reinterpret_cast<MSG*>(lp);
  if (m->message == WM_USER + 1) m->wParam += 100;  // a hook may change the message
  return CallNextHookEx(g_hook2, code, wp, lp);
}
LRESULT CALLBACK getmsg_second(int code, WPARAM wp, LPARAM lp) {
  auto* m = reinterpret_cast<MSG*>(lp);
  if (m->message == WM_USER + 1) m->wParam *= 2;
  return CallNextHookEx(g_hook1, code, wp, lp);
}

TEST_F(SubclassHooks, CallWndProcHookSeesSentMessagesOnly) {
  g_hooked.clear();
  HWND w = make_window(WS_POPUP);
  g_hook1 = SetWindowsHookExA(WH_CALLWNDPROC, callwnd_hook, nullptr, GetCurrentThreadId());
  ASSERT_TRUE(g_hook1);
  SendMessageA(w, WM_USER + 5, 0, 0);
  PostMessageA(w, WM_USER + 6, 0, 0);
  HbPumpMessages();
  // The posted message is dispatched by the pump but never passes through this hook, which is
  // called for sent messages.
  EXPECT_EQ(g_hooked, (std::vector<UINT>{WM_USER + 5}));
  EXPECT_TRUE(UnhookWindowsHookEx(g_hook1));
  SendMessageA(w, WM_USER + 5, 0, 0);
  EXPECT_EQ(g_hooked.size(), 1u);
  // The handle was released above, so a second removal must report failure.
  EXPECT_FALSE(UnhookWindowsHookEx(g_hook1));
  DestroyWindow(w);
}

TEST_F(SubclassHooks, GetMessageHooksChainNewestFirst) {
  HWND w = make_window(WS_POPUP);
  g_hook1 = SetWindowsHookExA(WH_GETMESSAGE, getmsg_second, nullptr, GetCurrentThreadId());
  // A thread id of 0 does not tie the hook to one thread, yet it joins the same chain as the
  // thread's own hook and runs ahead of it.
  g_hook2 = SetWindowsHookExA(WH_GETMESSAGE, getmsg_first, nullptr, 0);
  PostMessageA(w, WM_USER + 1, 1, 0);
  MSG m;
  // The hooks run inside PeekMessageA as it takes the message out, so their changes are already in
  // m without any dispatch.
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.wParam, 202u);  // (1 + 100) * 2: the newest hook ran first
  UnhookWindowsHookEx(g_hook1);
  UnhookWindowsHookEx(g_hook2);
  DestroyWindow(w);
}

}  // namespace
