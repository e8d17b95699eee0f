// The run's switches from the launcher's arguments and the "Debug" flags
// read from "update.ini" and written back in their own words.
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <hb_test.h>

#include <afxwin.h>

#include "update/settings/run_options.h"

namespace {

// The switches come from the arguments only, each found in a word that is
// no path; the operand of "/update" (after a blank or a colon) is the
// application to update, whatever it holds.
TEST(RunSwitches, AreFoundInTheArgumentsOnlyAndNeverInAPath) {
  struct {
    const char* command_line;
    const char* program;
    const char* app;
    bool invisible, no_dial, no_net_check, corporate;
  } cases[] = {
      {"/update:qnmp.exe /invisible", "", "qnmp.exe", true, false, false, false},
      {"/nonetcheck /nobackup", "", "", false, false, true, false},
      // Nothing after the switch: every application.
      {"/invisible /update:", "", "", true, false, false, false},
      {"/Invisible /NODIAL", "", "", false, false, false, false},
      {"/invisible /update /home/user/app.exe", "", "/home/user/app.exe", true, false, false,
       false},
      {"/check /update:/home/x/nodial", "", "/home/x/nodial", false, false, false, false},
      {"/update \"/srv/my apps/invisible\" /nodial", "", "/srv/my apps/invisible", false, true,
       false, false},
      {"/update:qnmp.exe/nodial", "", "qnmp.exe/nodial", false, false, false, false},
      {"/update:a /update:b /corporate", "", "a", false, false, false, true},
      // A path that no switch takes counts for nothing.
      {"/opt/corporate/invisible/nodial /nonetcheck", "", "", false, false, true, false},
      {"/nodial/invisible", "", "", false, false, false, false},
      // A program path holding switch texts counts for nothing, quoted or not.
      {"/home/h/x/update:evil/nodial/qupdrun /invisible", "/home/h/x/update:evil/nodial/qupdrun",
       "", true, false, false, false},
      {"\"/opt/a b/update:x/qupdrun\"", "/opt/a b/update:x/qupdrun", "", false, false, false,
       false},
      {"/opt/updater/qupdrunx /update:a", "/opt/updater/qupdrun", "a", false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command_line);
    run_state run;
    const std::string arguments = run_arguments(c.command_line, c.program);
    apply_switches(arguments, run);
    EXPECT_EQ(run.app_to_update, c.app);
    EXPECT_EQ(run.invisible, c.invisible);
    EXPECT_EQ(run.no_dial, c.no_dial);
    EXPECT_EQ(run.no_net_check, c.no_net_check);
    EXPECT_EQ(switch_given(arguments, "/corporate"), c.corporate);
  }
}

class CDebugApp : public CWinApp {
 public:
  CDebugApp() : CWinApp(nullptr, &state_) {}

 private:
  static AFX_MODULE_STATE state_;
};
AFX_MODULE_STATE CDebugApp::state_(TRUE);

std::string ini(const std::string& path, const char* key) {
  char value[64] = {};
  GetPrivateProfileStringA("Debug", key, "<none>", value, sizeof value, path.c_str());
  return value;
}

TEST(DebugFlags, AreReadAndWrittenBackInTheirWords) {
  const std::string path = hbtest::make_temp_dir("debug") + "/update.ini";
  struct {
    const char* key;
    const char* stored;  // null: the key is missing
    const char* written;
  } keys[] = {
      {"DisableFileCopy", "1", "1"},        {"DisableFileDownload", "Y", "y"},
      {"DisableReboot", "maybe", "no"},     {"DisableTimeCheck", "FALSE", "false"},
      {"PopupDebugMessage", nullptr, "no"}, {"ForceResume", "true", "true"},
  };
  for (const auto& k : keys)
    if (k.stored) WritePrivateProfileStringA("Debug", k.key, k.stored, path.c_str());
  CDebugApp app;
  std::free(const_cast<char*>(app.m_pszProfileName));
  app.m_pszProfileName = strdup(path.c_str());

  run_state run;
  run.mode = 2;
  load_debug_flags(app, run);
  EXPECT_TRUE(run.debug.disable_file_copy);
  EXPECT_TRUE(run.debug.disable_file_download);
  EXPECT_FALSE(run.debug.disable_reboot);
  EXPECT_FALSE(run.debug.disable_time_check);
  EXPECT_FALSE(run.debug.popup_debug_message);
  EXPECT_TRUE(run.debug.force_resume);
  EXPECT_EQ(run.mode, 8);
  EXPECT_TRUE(run.no_dial);
  EXPECT_TRUE(run.no_net_check);
  for (const auto& k : keys) EXPECT_EQ(ini(path, k.key), k.written) << k.key;
}

TEST(DebugFlags, WordsOutsideTheVocabularyKeepTheDefault) {
  struct {
    const char* word;
    int value;
  } cases[] = {{"1", 1}, {"0", 0}, {"YES", 1}, {"n", 0}, {"True", 1}, {"01", -1}, {"", -1}, {" 1", -1}};
  for (const auto& c : cases) EXPECT_EQ(flag_word_value(c.word), c.value) << c.word;
}

}  // namespace
