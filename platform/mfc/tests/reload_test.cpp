// A class-library module unloads whole at its last FreeLibrary: a later
// load maps the file then on disk, with fresh statics and a fresh
// application, as an engine that replaced itself is run again.
#include <gtest/gtest.h>
#include <hb_testing.h>

#include <windows.h>

#include <filesystem>
#include <string>

#include "hb_test.h"

namespace {

std::string build_of(int tag) {
  return hbtest::test_dir() + "/mfc_modules/mfc_reload_" + std::to_string(tag) + ".dll";
}

TEST(Reload, EachLoadMapsTheFileOnDiskWithFreshStatics) {
  HbTestReset(HB_RESET_DEBUG_OUTPUT);
  std::string path = hbtest::make_temp_dir("engine") + "/engine.dll";
  const int builds[] = {1, 2, 1};
  for (int load = 0; load < 3; ++load) {
    // The engine's file is replaced while it is not loaded.
    std::filesystem::copy_file(build_of(builds[load]), path,
                               std::filesystem::copy_options::overwrite_existing);
    HMODULE module = LoadLibraryA(path.c_str());
    ASSERT_NE(module, nullptr) << HbDebugOutput();
    auto describe = reinterpret_cast<void (*)(char*, int)>(
        reinterpret_cast<void*>(GetProcAddress(module, "reload_describe")));
    ASSERT_NE(describe, nullptr);
    char text[256] = {};
    describe(text, sizeof text);
    std::string expected = "build " + std::to_string(builds[load]) + "|1|1|construct;init;";
    EXPECT_EQ(text, expected) << "load " << load;
    // Still loaded elsewhere: the same module and statics.
    HMODULE again = LoadLibraryA(path.c_str());
    EXPECT_EQ(again, module);
    FreeLibrary(again);
    describe(text, sizeof text);
    EXPECT_EQ(text, expected) << "load " << load;
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(GetModuleHandleA(path.c_str()), nullptr)
        << "load " << load << ": the module stays mapped";
  }
  // Each unload ran the application's end and its destructor.
  std::string out = HbDebugOutput();
  size_t ends = 0;
  for (size_t at = out.find("reload:exit;reload:destroy;"); at != std::string::npos;
       at = out.find("reload:exit;reload:destroy;", at + 1))
    ++ends;
  EXPECT_EQ(ends, 3u) << out;
}

}  // namespace
