// contentguard.hfp in the host as a user runs it, journaled in the host's
// "harbelt.log": the first start fills the host's configuration from the
// settings file (16, 97), the second loads it (96); the menu toggles from
// the host's feed withdraw and push the rules, a denied toggle does
// nothing, and stopping withdraws them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <windows.h>

#include "hb_test.h"

extern char** environ;

namespace {

const std::string kClear = "engine_service send_record 6 9 4 fefff758";
const std::string kWeb = "engine_service send_record 6 22 10 fefff758000000002a00";
const std::string kMail = "engine_service send_record 6 22 14 fefff75800000000406d61696c00";

// The journal's lines about the plug-in: its commands, the feed, query 5
// and the records sent.
std::vector<std::string> journal_lines() {
  std::istringstream in(hbtest::read_file(hbtest::root_dir() + "/harbelt.log"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("contentguard.hfp: ", 0) == 0 || line.rfind("feed ", 0) == 0 || line.rfind("query 5 ", 0) == 0 ||
        line.rfind("engine_service send_record", 0) == 0)
      lines.push_back(line);
  return lines;
}

TEST(ContentguardInHost, StartsLoadsTogglesAndStopsAsJournaled) {
  namespace fs = std::filesystem;
  const std::string folder = hbtest::make_temp_dir("host") + "/";
  for (const char* name : {"harbelt", "engine.dll", "hb_data.dll", "hb_data.en", "libplatform.so", "libhbaccess.so",
                           "rc_macro.lst", "hbst_ui.dll", "contentguard.hfp"}) {
    const fs::path from = fs::path(hbtest::out_dir()) / name;
    if (fs::exists(from)) fs::copy_file(from, fs::path(folder) / name);
  }
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) environment.emplace_back(*e);
  std::ofstream(folder + "feed.txt") << "# toggled twice, then refused\n"
                                        "menu contentguard.hfp 4000\n"
                                        "menu WEB 4000\n"
                                        "deny-changes on\n"
                                        "menu contentguard.hfp 4001\n";
  const std::vector<std::string> start = {
      "contentguard.hfp: command 0 -> 1",
      "contentguard.hfp: command 36 -> 1",
      "contentguard.hfp: command 37 (mask 0x5f) -> 1",
      "contentguard.hfp: command 3 -> 1",
  };
  const std::vector<std::string> first_settings = {"contentguard.hfp: command 16 -> 1",
                                                   "contentguard.hfp: command 97 kind 0 -> 1"};
  const std::vector<std::string> later_settings = {"contentguard.hfp: command 96 kind 0 -> 1"};
  const std::vector<std::string> rest = {
      "contentguard.hfp: command 5 -> 1",
      kWeb,
      kMail,
      "contentguard.hfp: command 18 kind 4 value 1 -> 1",
      "feed menu contentguard.hfp 4000",
      "query 5 -> 1",
      kClear,
      kMail,
      "contentguard.hfp: command 32 (id 4000) -> 1",
      "feed menu WEB 4000",
      "query 5 -> 1",
      kClear,
      kWeb,
      kMail,
      "contentguard.hfp: command 32 (id 4000) -> 1",
      "feed deny-changes on",
      "feed menu contentguard.hfp 4001",
      "query 5 -> 0",
      "contentguard.hfp: command 32 (id 4001) -> 0",
      kClear,
      "contentguard.hfp: command 19 -> 1",
      "contentguard.hfp: command 97 kind 0 -> 1",
      "contentguard.hfp: command 17 -> 1",
      "contentguard.hfp: command 6 -> 1",
      "contentguard.hfp: command 1 -> 1",
  };
  // The plug-in is named from the working folder, as the journal names it.
  const fs::path before = fs::current_path();
  fs::current_path(folder);
  for (int run = 1; run <= 2; ++run) {
    std::filesystem::remove(hbtest::root_dir() + "/harbelt.log");
    hbtest::running_program host;
    ASSERT_TRUE(host.start({folder + "harbelt", "--count", "1", "--plugin", "contentguard.hfp", "--feed", "feed.txt"},
                           environment));
    ASSERT_EQ(host.wait(), 0) << host.output();
    const std::string& out = host.output();
    EXPECT_NE(out.find("\"Active Content\" (WEB) {7a3e5c20-2d4b-4e61-8f07-3c951a6e42d8} enabled 0 flags 1 version 25"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("contentguard.hfp: node \"Active Content\" (WEB) state 1 with a menu"), std::string::npos) << out;
    std::vector<std::string> expected = start;
    const auto& settings = run == 1 ? first_settings : later_settings;
    expected.insert(expected.end(), settings.begin(), settings.end());
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(journal_lines(), expected) << "run " << run;
  }
  fs::current_path(before);
}

}  // namespace
