// The module object: its process-wide pointer, its instances and its message loop.
#include <gtest/gtest.h>

#include <string>

#include <windows.h>

#include "base/module.h"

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

TEST(Module, RunPumpsUntilQuit) {
  module* m = get_module();
  m->init(GetModuleHandleA(nullptr));
  PostQuitMessage(0);
  EXPECT_EQ(m->run(), 1);
  EXPECT_EQ(m->window_instance, nullptr);
}

TEST(Module, AnotherModuleObjectTakesThePointerUntilDestroyed) {
  module* original = get_module();
  {
    module second;
    EXPECT_EQ(get_module(), &second);
  }
  EXPECT_EQ(get_module(), nullptr);
  (void)original;
}

