// attachguard.hfp in the host as a user runs it: the host loads it, the
// plug-in stores its settings into the host's configuration when the host
// ends, and the next run loads them back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hb_test.h"

extern char** environ;

namespace {

TEST(AttachguardInHost, StoresItsSettingsAndLoadsThemInTheNextRun) {
  namespace fs = std::filesystem;
  const std::string folder = hbtest::make_temp_dir("host") + "/";
  for (const char* name : {"harbelt", "engine.dll", "hb_data.dll", "hb_data.en", "libplatform.so",
                           "libhbaccess.so", "libhbmfc.so", "rc_macro.lst", "hbst_ui.dll", "attachguard.hfp"}) {
    const fs::path from = fs::path(hbtest::out_dir()) / name;
    if (fs::exists(from)) fs::copy_file(from, fs::path(folder) / name);
  }
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) environment.emplace_back(*e);
  const std::string plugin = folder + "attachguard.hfp";
  // The pane's period comes from the host's settings file.
  std::ofstream(folder + "harbelt.ini") << "[Interface]\r\nTimeSpan=2\r\n";
  struct run_case {
    const char* loaded;  // the settings load's answer
  } const runs[] = {{": command 96 kind 0 -> 0\n"}, {": command 96 kind 0 -> 1\n"}};
  for (const run_case& r : runs) {
    hbtest::running_program host;
    ASSERT_TRUE(host.start({folder + "harbelt", "--count", "1", "--plugin", plugin}, environment));
    ASSERT_EQ(host.wait(), 0) << host.output();
    const std::string& out = host.output();
    EXPECT_NE(out.find("\"Attachment Quarantine\" (RIVORUZU) state 1"), std::string::npos) << out;
    EXPECT_NE(out.find("attachguard.hfp: node view shown\n"), std::string::npos) << out;
    EXPECT_NE(out.find("attachguard.hfp: counter 1 \"E-mail Attachments Renamed\"\n"), std::string::npos) << out;
    EXPECT_NE(out.find("attachguard.hfp: counter 2 \"E-mail Attachments Reported\"\n"), std::string::npos) << out;
    EXPECT_NE(out.find("attachguard.hfp: time span 2\n"), std::string::npos) << out;
    EXPECT_NE(out.find(r.loaded), std::string::npos) << out;
    EXPECT_NE(out.find(": command 97 kind 0 -> 1\n"), std::string::npos) << out;
  }
}

}  // namespace
