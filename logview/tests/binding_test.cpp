// The engine binding: hb_data.dll from the module's folder, opening on demand, a failed open that
// stays.
#include <gtest/gtest.h>

#include <hb_testing.h>

#include <filesystem>
#include <string>

#include "hb_test.h"
#include "log_fixture.h"
#include "module/engine_binding.h"
#include "module/log_testing.h"

namespace logtest {
namespace {

using Binding = LogModule;

TEST_F(Binding, NothingIsBoundWithoutTheEnginesModule) {
  EXPECT_EQ(bind_data_engine(), 0);
  EXPECT_EQ(get_log_database(), nullptr);
  EXPECT_EQ(get_open_log_database(), nullptr);
}

TEST_F(Binding, TheEngineComesFromTheModulesFolderOpen) {
  std::filesystem::copy_file(hbtest::out_dir() + "/hb_data.dll", folder + "hb_data.dll");
  ASSERT_EQ(bind_data_engine(), 0);
  // The database lies beside the engine that was loaded.
  EXPECT_TRUE(std::filesystem::exists(folder + "hb_data.mdb"));
  harbelt_data2* engine = get_open_log_database();
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(bind_data_engine(), 0);
  harbelt_data2* again = get_log_database();
  EXPECT_EQ(again, engine);
  release_log_database(again);
  // Closed, it is opened again by the one who asks for it.
  ASSERT_EQ(engine->connect(connect_mode::close), 0);
  EXPECT_EQ(get_open_log_database(), nullptr);
  again = get_log_database();
  ASSERT_EQ(again, engine);
  int open = 0;
  engine->is_open(&open);
  EXPECT_EQ(open, 1);
  release_log_database(again);
  release_log_database(engine);
}

// An engine that cannot open its database is not handed out again.
TEST_F(Binding, AFailedOpenStays) {
  std::filesystem::copy_file(hbtest::out_dir() + "/hb_data.dll", folder + "hb_data.dll");
  const std::string ini = folder + "hb_data.ini";
  WritePrivateProfileStringA("Connection", "ShowError", "no", ini.c_str());
  WritePrivateProfileStringA("Connection", "UseRelativePath", "no", ini.c_str());
  WritePrivateProfileStringA("Connection", "AbsolutePath",
                             (folder + "missing/folder/hb_data.mdb").c_str(), ini.c_str());
  HbSetDialogHandler([](void*, HWND d, int) -> BOOL { return EndDialog(d, IDCANCEL), FALSE; },
                     nullptr);
  EXPECT_NE(bind_data_engine(), 0);
  EXPECT_EQ(bind_data_engine(), 1);
  EXPECT_EQ(get_log_database(), nullptr);
  HbSetDialogHandler(nullptr, nullptr);
}

// An engine that was bound but not opened (as a host hands it out) is
// handed to the first caller whose connect fails, and to nobody after.
TEST_F(LogDatabase, AConnectThatFailsOnDemandHandsTheEngineOutOnce) {
  bind_counting();
  ASSERT_EQ(engine->connect(connect_mode::close), 0);
  counting->refuse_open = true;
  harbelt_data2* first = get_log_database();
  EXPECT_EQ(first, counting.get());
  release_log_database(first);
  EXPECT_EQ(get_log_database(), nullptr);
  EXPECT_EQ(bind_data_engine(), 1);
  EXPECT_EQ(counting->connects, 1);
}

}  // namespace
}  // namespace logtest
