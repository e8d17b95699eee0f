// The module object: its process-wide pointer, its instances and its message loop.
#include <gtest/gtest.h>

#include <string>

#include <windows.h>

#include "base/module.h"

// init() stores the passed instance in both fields, while term() clears window_instance and leaves
// resource_instance set.
TEST(Module, ProcessWideObjectAndItsInstances) {
  module* m = get_module();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(module::instance(), m);
  EXPECT_STREQ(m->executable_name, "base_tests");
  HINSTANCE self = GetModuleHandleA(nullptr);
  EXPECT_TRUE(m->init(self));
  EXPECT_EQ(m->window_instance, self);
  EXPECT_EQ(m->resource_instance, self);
  EXPECT_TRUE(m->term());
  EXPECT_EQ(m->window_instance, nullptr);
  EXPECT_EQ(m->resource_instance, self);  // resources still load
}

namespace {
int dispatched = 0;
LRESULT CALLBACK counting_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // The counted message is answered here with the new count and never reaches DefWindowProcA.
  if (message == WM_USER + 1) return ++dispatched;
  return DefWindowProcA(hwnd, message, wparam, lparam);
}
}  // namespace

TEST(Module, RunPumpsUntilQuit) {
  module* m = get_module();
  m->init(GetModuleHandleA(nullptr));
  WNDCLASSA wc = {};
  wc.lpfnWndProc = counting_proc;
  wc.hInstance = m->window_instance;
  wc.lpszClassName = "module_run_test";
  RegisterClassA(&wc);
  HWND window = CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(window, nullptr);
  dispatched = 0;
  PostMessageA(window, WM_USER + 1, 0, 0);
  PostMessageA(window, WM_USER + 1, 0, 0);
  // WM_QUIT is handed out only once the posted messages are gone, so both reach counting_proc
  // first. run() returns 1 although the quit code is 0, and leaves window_instance cleared as
  // term() does.
  PostQuitMessage(0);
  EXPECT_EQ(m->run(), 1);
  EXPECT_EQ(dispatched, 2);  // what was queued before the quit went to its window
  EXPECT_EQ(m->window_instance, nullptr);
  DestroyWindow(window);
}

// Constructing second takes over the pointer and destroying it leaves null, not the original.
// Tests that need get_module() must therefore run before this one.
TEST(Module, AnotherModuleObjectTakesThePointerUntilDestroyed) {
  module* original = get_module();
  {
    module second;
    EXPECT_EQ(get_module(), &second);
  }
  EXPECT_EQ(get_module(), nullptr);
  (void)original;
}

