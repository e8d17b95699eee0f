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

#include <hb_testing.h>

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
    ASSERT_TRUE(host.start({folder + "harbelt", "--verbose", "--count", "1", "--plugin", "contentguard.hfp", "--feed", "feed.txt"},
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

// The host's filter reports and asks through the feed: counted events land
// in "web_log" (read by an ODBC client), a question is answered once from
// the feed's click, the site's rule and settings are kept, and the sites
// seen become the host's site names.
TEST(ContentguardInHost, WebEventsAreLoggedAndAQuestionIsAnsweredFromTheFeed) {
  namespace fs = std::filesystem;
  const std::string folder = hbtest::make_temp_dir("host") + "/";
  for (const char* name : {"harbelt", "engine.dll", "hb_data.dll", "hb_data.en", "libplatform.so", "libhbaccess.so",
                           "rc_macro.lst", "hbst_ui.dll", "contentguard.hfp"}) {
    const fs::path from = fs::path(hbtest::out_dir()) / name;
    if (fs::exists(from)) fs::copy_file(from, fs::path(folder) / name);
  }
  // JavaScript is asked about on every site.
  std::ofstream(folder + "harbelt.ini") << "[host_list]\n_default=1311111121111\n";
  std::ofstream(folder + "feed.txt") << "web 5 3 www.site.example script.js\n"
                                        "web 5 13 www.site.example frame.html banner\n"
                                        "web 7 1 pop.example window\n"
                                        "conn-end 7 2\n"
                                        "web 9 16 js.example\n"
                                        "dialog 1\n"
                                        "site-names\n";
  const fs::path before = fs::current_path();
  fs::current_path(folder);
  hbtest::running_program host;
  ASSERT_TRUE(host.start({folder + "harbelt", "--verbose", "--count", "1", "--plugin", "contentguard.hfp", "--feed", "feed.txt"},
                         hbtest::this_environment()));
  ASSERT_EQ(host.wait(), 0) << host.output();
  fs::current_path(before);
  std::vector<std::string> answers, pushed, names;
  std::istringstream journal(hbtest::read_file(hbtest::root_dir() + "/harbelt.log"));
  for (std::string line; std::getline(journal, line);) {
    if (line.rfind("engine_service answer", 0) == 0) answers.push_back(line);
    if (line.rfind("site-names ->", 0) == 0) names.push_back(line);
    if (line.rfind("engine_service send_record 6 22 ", 0) == 0 && line.find("6a732e6578616d706c65") != std::string::npos)
      pushed.push_back(line);
  }
  // Request 9, flag 1, allow.
  EXPECT_EQ(answers, std::vector<std::string>{"engine_service answer 2128 12 090000000100000001000000"});
  EXPECT_EQ(pushed.size(), 1u);
  // Each site the requests named, once, for "Add Site".
  EXPECT_EQ(names, std::vector<std::string>{"site-names -> www.site.example, pop.example, js.example"});
  char line[64] = {};
  GetPrivateProfileStringA("host_list", "js.example", "", line, sizeof line, (folder + "harbelt.ini").c_str());
  EXPECT_STREQ(line, "0000000010000");

  if (hbtest::pyodbc_missing()) GTEST_SKIP() << "python3-pyodbc is not installed (scripts/setup installs it)";
  const std::string script = folder + "web_log.py";
  ASSERT_TRUE(hbtest::write_file(script,
                                 "import pyodbc\n"
                                 "cur = pyodbc.connect('DSN=Harbelt Database', autocommit=True).cursor()\n"
                                 "for row in cur.execute('select fld_25002_7, fld_25003_9, fld_25004_9 from web_log "
                                 "order by fld_25001_1'):\n"
                                 "    print(row[0], row[1], row[2])\n"));
  const hbtest::program_result run = hbtest::run_pyodbc_script(script, HbRootPath());
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_EQ(run.output, "8 www.site.example script.js\n12 pop.example window\n");
}

}  // namespace
