// Window objects and their windows: controls that delete themselves with
// their windows, objects that go before their windows, subclassing and
// letting go, and temporary objects that live until the thread is idle.
#include <gtest/gtest.h>

#include <afxcmn.h>
#include <afxwin.h>

#include <functional>
#include <future>
#include <string>
#include <thread>

#include "handle_maps.h"
#include "hb_waits.h"

namespace {

int g_destroyed = 0;

// Deletes itself once its window is gone (the library's usual way).
class CSelfDeleting : public CWnd {
 public:
  ~CSelfDeleting() override { ++g_destroyed; }

 protected:
  void PostNcDestroy() override { delete this; }
};

// Deletes itself from its own WM_NCDESTROY handler after passing the
// message on, when told to (a list box subclassed by an export).
class CAutoDeleteList : public CListBox {
 public:
  bool m_autoDelete = true;
  ~CAutoDeleteList() override { ++g_destroyed; }

 protected:
  afx_msg void OnNcDestroy() {
    CListBox::OnNcDestroy();
    if (m_autoDelete) delete this;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CAutoDeleteList, CListBox)
  ON_WM_NCDESTROY()
END_MESSAGE_MAP()

// Deletes itself in its WM_NCDESTROY handler without passing the message on.
class CAbruptDelete : public CWnd {
 public:
  ~CAbruptDelete() override { ++g_destroyed; }

 protected:
  afx_msg void OnNcDestroy() { delete this; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CAbruptDelete, CWnd)
  ON_WM_NCDESTROY()
END_MESSAGE_MAP()

// A class whose procedure keeps nothing of its own: a window of it that never
// sees its WM_NCDESTROY leaves nothing behind.
const char* plain_class() {
  static const ATOM atom = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "HbTestPlain";
    return RegisterClassA(&wc);
  }();
  return atom ? "HbTestPlain" : nullptr;
}

// Callers of the class library ask a pointer that may be NULL for its
// handle; the library answers that call. The call site is the caller's, so
// the sanitizer's checks are left out of this one call (not inlined, where
// they would come back with the caller's).
__attribute__((noinline, no_sanitize("undefined"))) HWND safe_hwnd_of(CWnd* wnd) { return wnd->GetSafeHwnd(); }

class Windows : public testing::Test {
 public:
  void SetUp() override {
    g_destroyed = 0;
    parent = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    if (IsWindow(parent)) DestroyWindow(parent);
  }
  HWND child(const char* cls, DWORD style = 0) {
    return CreateWindowExA(0, cls, "", WS_CHILD | style, 0, 0, 50, 50, parent, reinterpret_cast<HMENU>(7), nullptr,
                           nullptr);
  }
  HWND parent = nullptr;
};

TEST_F(Windows, ControlsThatDeleteThemselvesGoWithTheirWindows) {
  struct self_delete_case {
    const char* name;
    std::function<HWND(Windows&)> make;  // gives the object's window
  };
  const self_delete_case cases[] = {
      {"created, deleted after the window",
       [](Windows& t) {
         auto* w = new CSelfDeleting;
         w->CreateEx(0, nullptr, "", WS_CHILD, CRect(0, 0, 10, 10), CWnd::FromHandle(t.parent), 1);
         return w->m_hWnd;
       }},
      {"subclassed, deleted by its WM_NCDESTROY handler",
       [](Windows& t) {
         auto* list = new CAutoDeleteList;
         HWND h = t.child("LISTBOX");
         list->SubclassWindow(h);
         return list->m_hWnd;
       }},
      {"subclassed, deleted without passing WM_NCDESTROY on",
       [](Windows& t) {
         auto* w = new CAbruptDelete;
         w->SubclassWindow(t.child(plain_class()));
         return w->m_hWnd;
       }},
  };
  for (const auto& c : cases) {
    g_destroyed = 0;
    HWND hwnd = c.make(*this);
    ASSERT_NE(hwnd, nullptr) << c.name;
    ASSERT_NE(CWnd::FromHandlePermanent(hwnd), nullptr) << c.name;
    DestroyWindow(hwnd);
    EXPECT_EQ(g_destroyed, 1) << c.name;
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr) << c.name;
    EXPECT_FALSE(IsWindow(hwnd)) << c.name;
  }
  // Children go with their parent the same way.
  auto* w = new CSelfDeleting;
  ASSERT_TRUE(w->CreateEx(0, nullptr, "", WS_CHILD, CRect(0, 0, 10, 10), CWnd::FromHandle(parent), 1));
  g_destroyed = 0;
  DestroyWindow(parent);
  EXPECT_EQ(g_destroyed, 1);
}

TEST_F(Windows, AnObjectThatGoesFirstTakesItsWindowWithIt) {
  HWND created, attached;
  HWND subclassed = child("EDIT");
  {
    CWnd owner_of_created;
    ASSERT_TRUE(owner_of_created.CreateEx(0, nullptr, "", WS_CHILD, CRect(0, 0, 5, 5), CWnd::FromHandle(parent), 2));
    created = owner_of_created.m_hWnd;
    CWnd owner_of_attached;
    attached = child("STATIC");
    ASSERT_TRUE(owner_of_attached.Attach(attached));
    CEdit edit;
    ASSERT_TRUE(edit.SubclassWindow(subclassed));
    ASSERT_EQ(edit.UnsubclassWindow(), subclassed);  // let go: the window stays
  }
  EXPECT_FALSE(IsWindow(created));
  EXPECT_FALSE(IsWindow(attached));
  EXPECT_TRUE(IsWindow(subclassed));
  EXPECT_EQ(CWnd::FromHandlePermanent(subclassed), nullptr);
  // Its own procedure again: the edit still works.
  SetWindowTextA(subclassed, "after");
  char text[16] = {};
  GetWindowTextA(subclassed, text, sizeof text);
  EXPECT_STREQ(text, "after");
}

TEST_F(Windows, SubclassingRefusesWhatItCannotOwn) {
  HWND list = child("LISTBOX");
  CListBox first, second;
  ASSERT_TRUE(first.SubclassWindow(list));
  EXPECT_FALSE(second.SubclassWindow(list));  // already owned
  EXPECT_FALSE(first.SubclassWindow(child("LISTBOX")));  // already holds a window
  EXPECT_FALSE(second.SubclassWindow(nullptr));
  // A window of another thread, alive while it is offered.
  std::promise<HWND> made;
  std::promise<void> offered;
  std::thread other([&] {
    HWND own = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
    made.set_value(own);
    EXPECT_TRUE(hbtest::ready_within(offered.get_future(), hbtest::kWaitMs, "the window offered"));
    DestroyWindow(own);
  });
  auto window = made.get_future();
  ASSERT_TRUE(hbtest::ready_within(window, hbtest::kWaitMs, "the other thread's window"));
  HWND elsewhere = window.get();
  EXPECT_TRUE(IsWindow(elsewhere));
  EXPECT_FALSE(second.SubclassWindow(elsewhere));  // another thread's window
  offered.set_value();
  other.join();
  EXPECT_FALSE(second.SubclassDlgItem(99, CWnd::FromHandle(parent)));  // no such item
  first.DestroyWindow();
  EXPECT_EQ(first.m_hWnd, nullptr);
}

TEST_F(Windows, TemporaryObjectsLiveUntilTheThreadIsIdle) {
  HWND plain = child("STATIC");
  MSG msg;
  PostMessageA(parent, WM_NULL, 0, 0);  // idle: whatever earlier work left goes
  EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(HbMfcTemporaryObjectCount(), 0);
  CWnd* temporary = CWnd::FromHandle(plain);
  ASSERT_NE(temporary, nullptr);
  EXPECT_EQ(temporary->m_hWnd, plain);
  EXPECT_EQ(CWnd::FromHandle(plain), temporary);
  EXPECT_EQ(CWnd::FromHandlePermanent(plain), nullptr);
  CDC::FromHandle(reinterpret_cast<HDC>(plain));
  CMenu::FromHandle(reinterpret_cast<HMENU>(plain));
  EXPECT_EQ(HbMfcTemporaryObjectCount(), 3);
  {
    // Inside a frame of the library the thread is not idle.
    AFX_MANAGE_STATE(AfxGetModuleState());
    PostMessageA(parent, WM_NULL, 0, 0);
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(HbMfcTemporaryObjectCount(), 3);
  }
  PostMessageA(parent, WM_NULL, 0, 0);
  EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(HbMfcTemporaryObjectCount(), 0);
  // A handle that gets a permanent object no longer has a temporary one.
  CWnd::FromHandle(plain);
  CWnd owner;
  ASSERT_TRUE(owner.Attach(plain));
  EXPECT_EQ(HbMfcTemporaryObjectCount(), 0);
  EXPECT_EQ(CWnd::FromHandle(plain), &owner);
  owner.Detach();
  CWnd* none = nullptr;
  asm("" : "+r"(none));  // as a caller holding a NULL pointer would
  EXPECT_EQ(safe_hwnd_of(none), nullptr);
}

}  // namespace
