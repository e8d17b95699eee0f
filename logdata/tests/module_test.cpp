// The deliverable loads as a module and frees its process-wide state.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <windows.h>

namespace {

TEST(EngineModule, LoadsAndUnloads) {
  HbRootPath();
  const char* out = std::getenv("HB_OUT_DIR");
  ASSERT_NE(out, nullptr);
  std::string path = std::string(out) + "/hb_data.dll";
  HMODULE module = LoadLibraryA(path.c_str());
  ASSERT_NE(module, nullptr) << GetLastError();
  EXPECT_NE(GetProcAddress(module, "DllMain"), nullptr);
  char name[MAX_PATH] = {};
  ASSERT_GT(GetModuleFileNameA(module, name, sizeof name), 0u);
  EXPECT_NE(std::string(name).find("hb_data.dll"), std::string::npos);
  EXPECT_TRUE(FreeLibrary(module));
}

}  // namespace
