// Every test program runs in a machine root of its own, made before the
// first test and removed after the last (HB_KEEP_ROOT=1 keeps it). Its
// dialogs wait for the tests that drive them, and its windows (and those of
// the programs it starts) stay headless without a word, unless asked for.
#include <gtest/gtest.h>
#include <hb_testing.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  std::string root;
  bool own_root = false;
  if (!std::getenv("HB_SHARED_ROOT")) {
    std::string base = fs::temp_directory_path().string() + "/hbtest-XXXXXX";
    if (char* made = ::mkdtemp(base.data())) {
      root = made;
      own_root = true;
      ::setenv("HARBELT_ROOT", root.c_str(), 1);
    }
  }
  ::setenv("HB_PRESENT", "none", 0);
  HbSetHeadlessDialogs(HB_HEADLESS_TESTING);
  ::testing::InitGoogleTest(&argc, argv);
  int rc = RUN_ALL_TESTS();
  if (own_root && !std::getenv("HB_KEEP_ROOT")) {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  return rc;
}
