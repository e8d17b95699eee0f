// Window objects: message dispatch, subclassing, reflection and their deletion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <windows.h>
#include <hb_testing.h>

#include "base/module.h"
#include "ui/win_impl.h"

namespace {

class WinImpl : public ::testing::Test {
 protected:
  void SetUp() override { get_module()->init(GetModuleHandleA(nullptr)); }
};

// A plain class whose procedure records what reaches it.
std::vector<UINT> g_class_messages;
LRESULT CALLBACK recording_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  g_class_messages.push_back(message);
  if (message == WM_APP) return 1000;
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

HWND make_recording_window(HWND parent = nullptr, int id = 0) {
  static bool registered = [] {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = recording_proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "recording";
    return RegisterClassA(&wc) != 0;
  }();
  EXPECT_TRUE(registered);
  DWORD style = parent ? WS_CHILD | WS_VISIBLE : WS_OVERLAPPEDWINDOW;
  return CreateWindowExA(0, "recording", "", style, 0, 0, 100, 50, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
}

bool count(const std::vector<UINT>& messages, UINT message) {
  return std::find(messages.begin(), messages.end(), message) != messages.end();
}

struct probe : win_impl {
  POINT last_point = {};
  std::vector<UINT> seen;
  UINT inner_seen = 0;
  MSG after_inner = {};
  HWND child_focus = nullptr;
  int child_focus_calls = 0;

  LRESULT process_message(UINT message, WPARAM wparam, LPARAM lparam) override {
    seen.push_back(message);
    return win_impl::process_message(message, wparam, lparam);
  }
  LRESULT on_lbutton_down(POINT* pt) override {
    last_point = *pt;
    return 77;
  }
  LRESULT on_command(WPARAM wparam) override {
    if (wparam == 1) {
      // A nested message to our own window, then the outer one is current again.
      SendMessageA(window, WM_COMMAND, 2, 0);
      after_inner = current;
      return 1;
    }
    inner_seen = current.message == WM_COMMAND && current.wParam == 2;
    return 2;
  }
  LRESULT on_child_focus(HWND focused) override {
    child_focus = focused;
    ++child_focus_calls;
    return 0;
  }
};

TEST_F(WinImpl, CreatedThroughDefaultClassDispatchesToHandlersAndDefaultProc) {
  probe p;
  ASSERT_TRUE(p.create(WS_OVERLAPPEDWINDOW, RECT{10, 20, 210, 120}, "probe", nullptr, nullptr));
  ASSERT_NE(p.window, nullptr);
  char cls[64] = {};
  GetClassNameA(p.window, cls, sizeof cls);
  EXPECT_STREQ(cls, "defwindowclass");
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(p.window, GWLP_WNDPROC)), p.thunk_proc());
  EXPECT_EQ(p.subclassed, 0);
  EXPECT_TRUE(count(p.seen, WM_NCCREATE));
  EXPECT_TRUE(count(p.seen, WM_CREATE));
  RECT r;
  GetWindowRect(p.window, &r);
  EXPECT_EQ(r.right - r.left, 200);
  EXPECT_EQ(r.bottom - r.top, 100);

  // Coordinates are sign-extended from their 16 bits.
  EXPECT_EQ(SendMessageA(p.window, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 65535)), 77);
  EXPECT_EQ(p.last_point.x, 5);
  EXPECT_EQ(p.last_point.y, -1);

  // Unhandled messages reach DefWindowProcA.
  EXPECT_EQ(SendMessageA(p.window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("renamed")), TRUE);
  char text[32] = {};
  GetWindowTextA(p.window, text, sizeof text);
  EXPECT_STREQ(text, "renamed");

  DestroyWindow(p.window);
  EXPECT_EQ(p.window, nullptr);
  EXPECT_EQ(p.depth, 0);
}

TEST_F(WinImpl, NestedMessageLeavesOuterMessageCurrent) {
  probe p;
  ASSERT_TRUE(p.create(WS_OVERLAPPEDWINDOW, RECT{0, 0, 100, 100}, "", nullptr, nullptr));
  EXPECT_EQ(SendMessageA(p.window, WM_COMMAND, 1, 55), 1);
  EXPECT_EQ(p.inner_seen, 1u);
  EXPECT_EQ(p.after_inner.message, static_cast<UINT>(WM_COMMAND));
  EXPECT_EQ(p.after_inner.wParam, 1u);
  EXPECT_EQ(p.after_inner.lParam, 55);
  EXPECT_EQ(p.depth, 0);
  DestroyWindow(p.window);
}

// Delete after destroy: exactly once, after the last handler returned.
int g_deleted = 0;
bool g_deleted_during_handler = false;

struct self_owned : win_impl {
  ~self_owned() override { ++g_deleted; }
  LRESULT on_nc_destroy() override {
    SendMessageA(window, WM_APP + 5, 0, 0);  // a message sent from inside the handler
    g_deleted_during_handler = g_deleted != 0;
    return win_impl::on_nc_destroy();
  }
  LRESULT process_message(UINT message, WPARAM wparam, LPARAM lparam) override {
    if (message == WM_APP + 5) {
      // Nested inside WM_NCDESTROY: the object must stay alive afterwards.
      win_impl::process_message(message, wparam, lparam);
      return g_deleted;
    }
    return win_impl::process_message(message, wparam, lparam);
  }
};

TEST_F(WinImpl, DeleteAfterDestroyOnceAfterOutermostCall) {
  auto* obj = new self_owned;
  obj->delete_after_destroy = 1;
  ASSERT_TRUE(obj->create(WS_OVERLAPPEDWINDOW, RECT{0, 0, 50, 50}, "", nullptr, nullptr));
  HWND hwnd = obj->window;
  EXPECT_TRUE(DestroyWindow(hwnd));
  EXPECT_FALSE(g_deleted_during_handler);
  EXPECT_EQ(g_deleted, 1);
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(WinImpl, SubclassChainAttachesAndDetachesInOrder) {
  HWND hwnd = make_recording_window();
  ASSERT_NE(hwnd, nullptr);
  auto class_proc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hwnd, GWLP_WNDPROC));
  probe a, b;
  ASSERT_TRUE(a.attach(hwnd, false));
  ASSERT_TRUE(b.attach(hwnd, false));
  EXPECT_EQ(a.subclassed, 1);
  EXPECT_EQ(a.previous_proc, class_proc);
  EXPECT_EQ(b.previous_proc, a.thunk_proc());
  EXPECT_NE(a.thunk_proc(), b.thunk_proc());  // each object has its own procedure

  g_class_messages.clear();
  EXPECT_EQ(SendMessageA(hwnd, WM_APP, 0, 0), 1000);  // through b, a, then the class
  EXPECT_TRUE(count(b.seen, WM_APP));
  EXPECT_TRUE(count(a.seen, WM_APP));
  EXPECT_TRUE(count(g_class_messages, WM_APP));

  // Detaching b puts a's procedure back and passes b's current message on.
  b.detach();
  EXPECT_EQ(b.window, nullptr);
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hwnd, GWLP_WNDPROC)), a.thunk_proc());
  b.seen.clear();
  SendMessageA(hwnd, WM_APP, 0, 0);
  EXPECT_FALSE(count(b.seen, WM_APP));

  // The window's last message detaches a and still reaches the class.
  g_class_messages.clear();
  DestroyWindow(hwnd);
  EXPECT_EQ(a.window, nullptr);
  EXPECT_TRUE(count(g_class_messages, WM_NCDESTROY));
}

// Reflection: the parent sends its child's notifications back to the child.
struct reflecting_child : win_impl {
  bool handle = true;
  int reflected = 0;
  UINT code = 0;
  LRESULT on_reflected_notify(NMHDR* header, int* handled) override {
    ++reflected;
    code = header->code;
    if (handle) *handled = 1;
    return 42;
  }
  LRESULT on_reflected_message(MSG* parent_message, int* handled) override {
    if (parent_message->message == WM_DRAWITEM) {
      *handled = 1;
      return 7;
    }
    return win_impl::on_reflected_message(parent_message, handled);
  }
};

TEST_F(WinImpl, NotificationsAreReflectedToTheSendingChild) {
  HWND parent_hwnd = make_recording_window();
  win_impl parent;
  ASSERT_TRUE(parent.attach(parent_hwnd, false));
  HWND child_hwnd = make_recording_window(parent_hwnd, 100);
  reflecting_child child;
  ASSERT_TRUE(child.attach(child_hwnd, false));

  NMHDR header = {child_hwnd, 100, static_cast<UINT>(-12)};
  g_class_messages.clear();
  EXPECT_EQ(SendMessageA(parent_hwnd, WM_NOTIFY, 100, reinterpret_cast<LPARAM>(&header)), 42);
  EXPECT_EQ(child.reflected, 1);
  EXPECT_EQ(child.code, static_cast<UINT>(-12));
  EXPECT_FALSE(count(g_class_messages, WM_NOTIFY));  // handled: the parent's class never saw it

  // Not handled by the child: the parent's own procedure gets it.
  child.handle = false;
  g_class_messages.clear();
  EXPECT_EQ(SendMessageA(parent_hwnd, WM_NOTIFY, 100, reinterpret_cast<LPARAM>(&header)), 0);
  EXPECT_EQ(child.reflected, 2);
  EXPECT_TRUE(count(g_class_messages, WM_NOTIFY));

  // Owner-draw messages find the child by control id.
  EXPECT_EQ(SendMessageA(parent_hwnd, WM_DRAWITEM, 100, 0), 7);
  DestroyWindow(parent_hwnd);
}

TEST_F(WinImpl, FocusInsideTellsTheTopLevelWindow) {
  probe top;
  ASSERT_TRUE(top.create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 200, 200}, "top", nullptr, nullptr));
  HWND middle = make_recording_window(top.window, 10);
  HWND edit_like = make_recording_window(middle, 11);
  probe inner;
  ASSERT_TRUE(inner.attach(edit_like, false));

  SetFocus(edit_like);
  HbPumpMessages();
  EXPECT_EQ(top.child_focus_calls, 1);
  EXPECT_EQ(top.child_focus, edit_like);

  // The top-level window taking the focus itself sends nothing.
  SetFocus(top.window);
  HbPumpMessages();
  EXPECT_EQ(top.child_focus_calls, 1);

  // A pop-up it owns climbs to it through GetParent, as does a child of
  // that pop-up; the owner of a pop-up is its top.
  probe owned;
  ASSERT_TRUE(owned.create(WS_POPUP | WS_VISIBLE, RECT{0, 0, 50, 50}, "owned", top.window, nullptr));
  SetFocus(owned.window);
  HbPumpMessages();
  EXPECT_EQ(GetFocus(), owned.window);
  EXPECT_EQ(top.child_focus_calls, 2);
  EXPECT_EQ(top.child_focus, owned.window);
  HWND inside_owned = make_recording_window(owned.window, 12);
  probe inner_owned;
  ASSERT_TRUE(inner_owned.attach(inside_owned, false));
  SetFocus(inside_owned);
  HbPumpMessages();
  EXPECT_EQ(top.child_focus_calls, 3);
  EXPECT_EQ(top.child_focus, inside_owned);
  EXPECT_EQ(owned.child_focus_calls, 0);
  DestroyWindow(owned.window);
  DestroyWindow(top.window);
}

TEST_F(WinImpl, ThunkCodeIsNotInWritablePages) {
  probe p;
  ASSERT_TRUE(p.create(WS_OVERLAPPEDWINDOW, RECT{0, 0, 10, 10}, "", nullptr, nullptr));
  auto address = reinterpret_cast<unsigned long>(p.thunk_proc());
  FILE* maps = std::fopen("/proc/self/maps", "r");
  ASSERT_NE(maps, nullptr);
  char line[512];
  std::string perms;
  while (std::fgets(line, sizeof line, maps)) {
    unsigned long lo = 0, hi = 0;
    char mode[8] = {};
    if (std::sscanf(line, "%lx-%lx %7s", &lo, &hi, mode) == 3 && address >= lo && address < hi) perms = mode;
  }
  std::fclose(maps);
  ASSERT_FALSE(perms.empty());
  EXPECT_EQ(perms[2], 'x');
  EXPECT_EQ(perms[1], '-');  // never a writable and executable page
  DestroyWindow(p.window);
}

TEST_F(WinImpl, CreateOfForeignClassSubclassesIt) {
  make_recording_window();  // registers the class
  probe p;
  ASSERT_TRUE(p.create(WS_OVERLAPPEDWINDOW, RECT{0, 0, 80, 60}, "x", nullptr, nullptr, "recording"));
  EXPECT_EQ(p.subclassed, 1);
  g_class_messages.clear();
  EXPECT_EQ(SendMessageA(p.window, WM_APP, 0, 0), 1000);
  EXPECT_TRUE(count(p.seen, WM_APP));
  DestroyWindow(p.window);
}

TEST_F(WinImpl, ManyObjectsEachHaveTheirOwnProcedure) {
  // More objects than one page of thunks holds.
  std::vector<std::unique_ptr<probe>> probes;
  std::set<WNDPROC> procs;
  for (int i = 0; i < 600; ++i) {
    probes.push_back(std::make_unique<probe>());
    ASSERT_TRUE(probes.back()->attach(make_recording_window(), false));
    procs.insert(probes.back()->thunk_proc());
  }
  EXPECT_EQ(procs.size(), probes.size());
  for (auto& p : probes) {
    EXPECT_EQ(SendMessageA(p->window, WM_APP, 0, 0), 1000);
    EXPECT_EQ(std::count(p->seen.begin(), p->seen.end(), static_cast<UINT>(WM_APP)), 1);
    DestroyWindow(p->window);
  }
  // Freed procedures are handed out again.
  probe again;
  ASSERT_TRUE(again.attach(make_recording_window(), false));
  EXPECT_EQ(procs.count(again.thunk_proc()), 0u);  // the objects above still own theirs
  DestroyWindow(again.window);
}

TEST_F(WinImpl, DefaultSizePassesThrough) {
  make_recording_window();  // registers the class
  probe p;
  ASSERT_TRUE(p.create(WS_OVERLAPPEDWINDOW, RECT{10, 20, CW_USEDEFAULT, CW_USEDEFAULT}, "", nullptr, nullptr,
                       "recording"));
  HWND direct = CreateWindowExA(0, "recording", "", WS_OVERLAPPEDWINDOW, 10, 20, CW_USEDEFAULT, CW_USEDEFAULT,
                                nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(direct, nullptr);
  RECT a, b;
  GetWindowRect(p.window, &a);
  GetWindowRect(direct, &b);
  EXPECT_EQ(a.right - a.left, b.right - b.left);
  EXPECT_EQ(a.bottom - a.top, b.bottom - b.top);
  EXPECT_GT(a.right - a.left, 0);
  DestroyWindow(p.window);
  DestroyWindow(direct);
}

TEST_F(WinImpl, ObjectGoneBeforeItsWindowGivesTheProcedureBack) {
  HWND hwnd = make_recording_window();
  auto class_proc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hwnd, GWLP_WNDPROC));
  {
    probe p;
    ASSERT_TRUE(p.attach(hwnd, false));
  }
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hwnd, GWLP_WNDPROC)), class_proc);
  EXPECT_EQ(SendMessageA(hwnd, WM_APP, 0, 0), 1000);
  DestroyWindow(hwnd);
}

}  // namespace
