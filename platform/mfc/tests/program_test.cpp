// Programs made with hb_mfc_program: InitInstance that gives up ends the
// program with ExitInstance's code, a loop ends with the WM_QUIT its main
// window posts, and the command line holds the arguments only, also when
// the program's path holds a switch; and the application's profile
// functions over a fresh settings file.
#include <gtest/gtest.h>
#include <hb_testing.h>

#include <afxwin.h>

#include <filesystem>
#include <string>

#include "hb_test.h"

namespace {

std::string program_path() {
  return hbtest::test_dir() + "/mfc_programs/mfc_program_app";
}

TEST(Programs, InitInstanceThatGivesUpEndsWithExitInstancesCode) {
  auto r = hbtest::run_program({program_path(), "end", "7"}, hbtest::this_environment());
  EXPECT_EQ(r.code, 7) << r.output;
  EXPECT_NE(r.output.find("cmdline=[end 7]"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("app=this name=Program Probe instance=program"), std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("exit=7"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("main="), std::string::npos) << "no loop ran";
}

TEST(Programs, TheLoopRunsUntilAPostedQuit) {
  auto r = hbtest::run_program({program_path(), "loop", "5"}, hbtest::this_environment());
  EXPECT_EQ(r.code, 5) << r.output;
  EXPECT_NE(r.output.find("main=this"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("exit=5"), std::string::npos) << r.output;
}

TEST(Programs, TheCommandLineHoldsTheArgumentsOnly) {
  // A copy whose path holds "/h", as a help switch would be written.
  std::string dir = hbtest::make_temp_dir("help") + "/h space";
  std::filesystem::create_directories(dir);
  std::string copy = dir + "/mfc_program_app";
  std::filesystem::copy_file(program_path(), copy);
  auto r = hbtest::run_program({copy, "end", "3", "two words"}, hbtest::this_environment());
  EXPECT_EQ(r.code, 3) << r.output;
  EXPECT_NE(r.output.find("cmdline=[end 3 \"two words\"]"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("/h"), std::string::npos) << r.output;
}

// An application of the test program's own, over a state of its own.
class CProfileApp : public CWinApp {
 public:
  CProfileApp() : CWinApp(nullptr, &state_) {}
  ~CProfileApp() override = default;

 private:
  static AFX_MODULE_STATE state_;
};
AFX_MODULE_STATE CProfileApp::state_(TRUE);

TEST(Programs, ProfileFunctionsReadAndWriteTheSettingsFile) {
  CProfileApp app;
  // Without a settings file the defaults come back and nothing is written.
  EXPECT_STREQ(app.GetProfileString("Download", "Server", "none"), "none");
  EXPECT_EQ(app.GetProfileInt("Download", "Port", 80), 80u);
  EXPECT_FALSE(app.WriteProfileInt("Download", "Port", 21));

  std::string path = hbtest::make_temp_dir("profile") + "/update.ini";
  app.m_pszProfileName = strdup(path.c_str());  // the application frees it
  EXPECT_STREQ(app.GetProfileString("Download", "Server", "update.example"), "update.example");
  EXPECT_STREQ(app.GetProfileString("Download", "Server"), "");
  EXPECT_EQ(app.GetProfileInt("Download", "Port", 80), 80u);
  EXPECT_TRUE(app.WriteProfileString("Download", "Server", "files.example"));
  EXPECT_TRUE(app.WriteProfileInt("Download", "Port", 21));
  EXPECT_TRUE(app.WriteProfileInt("View", "WizardSpacing", -4));
  std::string long_value(700, 'x');
  EXPECT_TRUE(app.WriteProfileString("Download", "DownloadDir", long_value.c_str()));
  EXPECT_STREQ(app.GetProfileString("download", "SERVER"), "files.example");  // names without case
  EXPECT_EQ(app.GetProfileInt("Download", "Port", 80), 21u);
  EXPECT_EQ(static_cast<int>(app.GetProfileInt("View", "WizardSpacing", 11)), -4);
  EXPECT_EQ(std::string(app.GetProfileString("Download", "DownloadDir")), long_value);
  // The file is the platform's private profile.
  char server[64] = {};
  GetPrivateProfileStringA("Download", "Server", "", server, sizeof server, path.c_str());
  EXPECT_STREQ(server, "files.example");
  EXPECT_TRUE(app.WriteProfileString("Download", "Server", nullptr));  // deletes the key
  EXPECT_STREQ(app.GetProfileString("Download", "Server", "gone"), "gone");
}

// After SetRegistryKey the settings live in the user's registry under the
// key and the application's name, strings as text and numbers as DWORDs.
TEST(Programs, ProfileFunctionsUseTheRegistryOnceAKeyIsSet) {
  CProfileApp app;
  app.m_pszAppName = strdup("Profile Test App");  // the application frees it
  app.SetRegistryKey("Quellor Test");
  ASSERT_NE(app.m_pszRegistryKey, nullptr);
  EXPECT_STREQ(app.m_pszRegistryKey, "Quellor Test");
  EXPECT_STREQ(app.m_pszProfileName, "Profile Test App");
  EXPECT_STREQ(app.GetProfileString("Download", "Server", "none"), "none");
  EXPECT_EQ(app.GetProfileInt("Download", "Port", 80), 80u);
  EXPECT_TRUE(app.WriteProfileString("Download", "Server", "files.example"));
  EXPECT_TRUE(app.WriteProfileInt("Download", "Port", -21));
  EXPECT_STREQ(app.GetProfileString("Download", "Server"), "files.example");
  EXPECT_EQ(static_cast<int>(app.GetProfileInt("Download", "Port", 80)), -21);
  char server[64] = {};
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Quellor Test\\Profile Test App\\Download",
                          0, KEY_READ, &key),
            ERROR_SUCCESS);
  DWORD type = 0, length = sizeof server;
  EXPECT_EQ(
      RegQueryValueExA(key, "Server", nullptr, &type, reinterpret_cast<BYTE*>(server), &length),
      ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_STREQ(server, "files.example");
  EXPECT_TRUE(app.WriteProfileString("Download", "Server", nullptr));  // deletes the entry
  EXPECT_STREQ(app.GetProfileString("Download", "Server", "gone"), "gone");
  EXPECT_TRUE(app.WriteProfileString("Download", nullptr, nullptr));  // deletes the section
  EXPECT_EQ(app.GetProfileInt("Download", "Port", 80), 80u);
  RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Quellor Test\\Profile Test App");
  RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Quellor Test");
}

}  // namespace
