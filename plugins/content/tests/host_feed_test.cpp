// contentguard.hfp's service interface end to end in the host: the feed's
// "ac" lines call it as the browser plug-in manager would, and the journal
// shows their answers, the stores and the rule records pushed.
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

const std::string kSend = "engine_service send_record 6 ";

// The feed, its answers, the stores (the plug-in fetching the host's
// configuration storage) and the records sent, by their pattern only.
std::vector<std::string> journal_lines() {
  std::istringstream in(hbtest::read_file(hbtest::root_dir() + "/harbelt.log"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("feed", 0) == 0 || line.rfind("ac ", 0) == 0) {
      lines.push_back(line);
    } else if (line.rfind("get_plugin configuration service", 0) == 0) {
      lines.push_back("store");
    } else if (line.rfind(kSend, 0) == 0) {
      // "6 22 <length> <mask><bits><pattern>" or the clear record "6 9 4 ...".
      std::istringstream words(line.substr(kSend.size()));
      std::string code, length, hex;
      words >> code >> length >> hex;
      std::string pattern;
      for (size_t i = 16; i + 1 < hex.size(); i += 2) {
        const char c = static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        if (c) pattern += c;
      }
      lines.push_back(code == "9" ? "record clear" : "record " + pattern);
    }
  }
  return lines;
}

TEST(ContentguardInHost, TheFeedsAcLinesRunTheServiceInterface) {
  namespace fs = std::filesystem;
  const std::string folder = hbtest::make_temp_dir("host_ac") + "/";
  for (const char* name : {"harbelt", "engine.dll", "hb_data.dll", "hb_data.en", "libplatform.so", "libhbaccess.so",
                           "rc_macro.lst", "hbst_ui.dll", "contentguard.hfp"}) {
    const fs::path from = fs::path(hbtest::out_dir()) / name;
    if (fs::exists(from)) fs::copy_file(from, fs::path(folder) / name);
  }
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) environment.emplace_back(*e);
  std::ofstream(folder + "feed.txt") << "ac set-item HTTP://site.example 1 2\n"
                                        "ac set-item site.example 1 1\n"
                                        "ac set-item * 8 2\n"
                                        "ac hosts\n"
                                        "ac commit\n"
                                        "ac remove site.example\n"
                                        "ac remove site.example\n"
                                        "ac flag off\n"
                                        "ac commit\n"
                                        "ac open-site none.example\n"
                                        "ac bogus\n";
  const std::vector<std::string> expected = {
      "feed ac set-item HTTP://site.example 1 2",
      "ac set-item -> 1",
      "feed ac set-item site.example 1 1",
      "ac set-item -> 0",
      "feed ac set-item * 8 2",
      "ac set-item -> 1",
      "feed ac hosts",
      "ac hosts -> site.example",
      "feed ac commit",
      "store",
      "record clear",
      "record *",
      "record @mail",
      "record site.example",
      "ac commit -> 1",
      "feed ac remove site.example",
      "ac remove -> 1",
      "feed ac remove site.example",
      "ac remove -> 0",
      "feed ac flag off",
      "ac flag -> 0",
      "feed ac commit",
      "store",
      "record clear",
      "record @mail",
      "ac commit -> 1",
      "feed ac open-site none.example",
      "ac open-site -> no such site",
      "feed ac bogus",
      "feed: cannot run \"ac bogus\": expected ac flag on|off | ac set-item SITE|* ITEM STATE | ac remove SITE | "
      "ac reset | ac commit | ac hosts | ac open-props | ac open-list | ac open-site SITE",
  };
  const fs::path before = fs::current_path();
  fs::current_path(folder);
  std::filesystem::remove(hbtest::root_dir() + "/harbelt.log");
  hbtest::running_program host;
  ASSERT_TRUE(host.start({folder + "harbelt", "--verbose", "--count", "1", "--plugin", "contentguard.hfp", "--feed", "feed.txt"},
                         environment));
  ASSERT_EQ(host.wait(), 1) << host.output();  // "ac bogus" could not run
  std::vector<std::string> lines = journal_lines();
  // From the first feed line to the last answer.
  auto first = std::find(lines.begin(), lines.end(), expected.front());
  ASSERT_NE(first, lines.end());
  lines.erase(lines.begin(), first);
  lines.resize(std::min(lines.size(), expected.size()));
  EXPECT_EQ(lines, expected);
  fs::current_path(before);
}

}  // namespace
