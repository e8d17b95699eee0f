// bannerguard.hfp in the host as a user runs it, journaled in the host's "harbelt.log": the first
// start reads the settings file and fills the host's configuration, the second loads that; the
// rules reach the host and are withdrawn, a menu toggle pushes them again, a refused one does
// nothing, and a size block is logged.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <windows.h>

#include "hb_test.h"

extern char** environ;

namespace {

std::vector<std::string> journal_lines() {
  std::istringstream in(hbtest::read_file(hbtest::root_dir() + "/harbelt.log"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("bannerguard.hfp: ", 0) == 0 || line.rfind("feed ", 0) == 0 ||
        line.rfind("query 5 ", 0) == 0 || line.rfind("engine_service ", 0) == 0)
      lines.push_back(line.rfind("engine_service time ", 0) == 0 ? "engine_service time" : line);
  return lines;
}

std::string hex(const std::string& text) {
  std::string out;
  char b[4];
  for (unsigned char c : text) {
    std::snprintf(b, sizeof b, "%02x", c);
    out += b;
  }
  return out;
}

// A folder holding the host and the plug-in, as the installation does.
std::string host_folder() {
  namespace fs = std::filesystem;
  const std::string folder = hbtest::make_temp_dir("host") + "/";
  for (const char* name : {"harbelt", "engine.dll", "hb_data.dll", "hb_data.en", "libplatform.so",
                           "libhbaccess.so", "rc_macro.lst", "hbst_ui.dll", "bannerguard.hfp"}) {
    const fs::path from = fs::path(hbtest::out_dir()) / name;
    if (fs::exists(from)) fs::copy_file(from, fs::path(folder) / name);
  }
  return folder;
}

std::vector<std::string> environment_now() {
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) environment.emplace_back(*e);
  return environment;
}

TEST(BannerguardInHost, SettingsRulesTogglesAndBlocksAsJournaled) {
  namespace fs = std::filesystem;
  const std::string folder = host_folder();
  const std::vector<std::string> environment = environment_now();
  std::ofstream(folder + "harbelt.ini")
      << "[Ads]\nHtmlSections=AdBannerHtmlStrings\nBlockType=0\n"
         "[AdBannerHtmlStrings]\nbanner, ad%20server\n"
         "[AdBannerSizes]\n468x60\n[AdTrustedServers]\ngood.example\n";
  std::ofstream(folder + "feed.txt") << "menu bannerguard.hfp 4021\n"
                                        "deny-changes on\n"
                                        "menu ADS 4025\n"
                                        "deny-changes off\n"
                                        "web-size 5 15 468 60 http://img.example/b.gif\n";
  char windows[MAX_PATH] = {};
  GetWindowsDirectoryA(windows, sizeof windows);
  std::string image = "file://" + std::string(windows) + "/transp.gif";
  for (char& c : image)
    if (c == '\\') c = '/';
  const std::string kSize = "engine_service banner_size 468 60";
  const std::string kObjects = "engine_service send_record 6 22 10 00000002000000022a00";
  const std::string kImage = "engine_service send_record 6 17 " + std::to_string(image.size() + 1) +
                             " " + hex(image) + "00";
  const std::string kTrusted =
      "engine_service send_record 6 22 21 0000080000000800" + hex("good.example") + "00";
  const std::vector<std::string> kClear = {
      "engine_service send_record 6 10 0 null", "engine_service send_record 6 7 0 null",
      "engine_service send_record 6 17 0 null", "engine_service send_record 6 9 4 00000802"};
  auto journal_of = [&](int run) {
    std::vector<std::string> lines = {
        "bannerguard.hfp: command 0 -> 1", "bannerguard.hfp: command 36 -> 1",
        "bannerguard.hfp: command 37 (mask 0x5f) -> 1", "bannerguard.hfp: command 3 -> 1"};
    if (run == 1) {
      for (const char* l :
           {"bannerguard.hfp: command 16 -> 1", "bannerguard.hfp: command 97 kind 0 -> 1",
            "bannerguard.hfp: command 5 -> 1"})
        lines.push_back(l);
      for (const std::string& l : {kSize, std::string("engine_service keyword \"banner\""),
                                   std::string("engine_service keyword \"ad server\"")})
        lines.push_back(l);
    } else {
      // The first run's toggle was stored: keywords stay off.
      lines.push_back("bannerguard.hfp: command 96 kind 0 -> 1");
      lines.push_back("bannerguard.hfp: command 5 -> 1");
      lines.push_back(kSize);
    }
    for (const std::string& l :
         {kObjects, kImage, kTrusted,
          std::string("bannerguard.hfp: command 18 kind 4 value 1 -> 1"),
          std::string("feed menu bannerguard.hfp 4021"), std::string("query 5 -> 1")})
      lines.push_back(l);
    lines.insert(lines.end(), kClear.begin(), kClear.end());
    if (run == 2) {
      for (const std::string& l : {kSize, std::string("engine_service keyword \"banner\""),
                                   std::string("engine_service keyword \"ad server\"")})
        lines.push_back(l);
    } else {
      lines.push_back(kSize);
    }
    for (const std::string& l :
         {kObjects, kImage, kTrusted, std::string("bannerguard.hfp: command 32 (id 4021) -> 1"),
          std::string("feed deny-changes on"), std::string("feed menu ADS 4025"),
          std::string("query 5 -> 0"), std::string("bannerguard.hfp: command 32 (id 4025) -> 0"),
          std::string("feed deny-changes off"),
          std::string("feed web-size 5 15 468 60 http://img.example/b.gif"),
          std::string("engine_service time"),
          std::string("bannerguard.hfp: command 20 (web-size 15) -> 1")})
      lines.push_back(l);
    lines.insert(lines.end(), kClear.begin(), kClear.end());
    for (const char* l :
         {"bannerguard.hfp: command 19 -> 1", "bannerguard.hfp: command 97 kind 0 -> 1",
          "bannerguard.hfp: command 17 -> 1", "bannerguard.hfp: command 6 -> 1",
          "bannerguard.hfp: command 1 -> 1"})
      lines.push_back(l);
    return lines;
  };
  const fs::path before = fs::current_path();
  fs::current_path(folder);
  for (int run = 1; run <= 2; ++run) {
    std::filesystem::remove(hbtest::root_dir() + "/harbelt.log");
    hbtest::running_program host;
    ASSERT_TRUE(host.start(
        {folder + "harbelt", "--verbose", "--count", "1", "--plugin", "bannerguard.hfp", "--feed", "feed.txt"},
        environment));
    ASSERT_EQ(host.wait(), 0) << host.output();
    const std::string& out = host.output();
    EXPECT_NE(
        out.find(
            "\"Ads\" (ADS) {7a3e5c30-2d4b-4e61-8f07-3c951a6e42d8} enabled 0 flags 1 version 25"),
        std::string::npos)
        << out;
    EXPECT_NE(out.find("bannerguard.hfp: node \"Ads\" (ADS) state 1 with a menu"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("bannerguard.hfp: counter 15 \"Ads blocked by size\""), std::string::npos)
        << out;
    EXPECT_EQ(journal_lines(), journal_of(run)) << "run " << run;
  }
  // The settings file as the last stop wrote it, and the log's node for the viewer.
  EXPECT_EQ(hbtest::read_file(folder + "harbelt.ini")
                    .find("[AdBannerHtmlStrings]\nbanner, ad%20server\n") != std::string::npos,
            true);
  char table[32] = {};
  GetPrivateProfileStringA("Ads", "DataTable", "", table, sizeof table,
                           (folder + "hb_log.ini").c_str());
  EXPECT_STREQ(table, "ads_log");
  fs::current_path(before);
}

// The browser plug-in manager's calls through the service, as the feed's "ads" lines make them:
// in memory until commit, then stored and pushed; a dialog refused by the host.
TEST(BannerguardInHost, TheServiceChangesReachTheHostAtCommit) {
  namespace fs = std::filesystem;
  const std::string folder = host_folder();
  std::ofstream(folder + "feed.txt") << "ads trust Good.Example\n"
                                        "ads trust GOOD.example\n"
                                        "ads trusted good.EXAMPLE\n"
                                        "ads keyword popup\n"
                                        "ads size 120 600\n"
                                        "deny-changes on\n"
                                        "ads open\n"
                                        "deny-changes off\n"
                                        "ads commit\n";
  const fs::path before = fs::current_path();
  fs::current_path(folder);
  std::filesystem::remove(hbtest::root_dir() + "/harbelt.log");
  hbtest::running_program host;
  ASSERT_TRUE(host.start(
      {folder + "harbelt", "--verbose", "--count", "1", "--plugin", "bannerguard.hfp", "--feed", "feed.txt"},
      environment_now()));
  ASSERT_EQ(host.wait(), 0) << host.output();
  fs::current_path(before);
  // From the first "ads" answer on: the answers, the stores (the plug-in fetching the host's
  // configuration storage) and the new entries' rules.
  std::vector<std::string> calls;
  std::istringstream in(hbtest::read_file(hbtest::root_dir() + "/harbelt.log"));
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("ads ", 0) == 0 || line.rfind("query 5 ", 0) == 0 ||
        line == "engine_service keyword \"popup\"" || line == "engine_service banner_size 120 600")
      calls.push_back(line);
    else if (line.rfind("get_plugin configuration service", 0) == 0 && !calls.empty())
      calls.push_back("store");
  }
  const std::vector<std::string> expected = {
      "ads trust -> 1", "ads trust -> 0", "ads trusted -> 1", "ads keyword -> 1",
      "ads size -> 1", "query 5 -> 0", "ads open -> 0",
      // commit: stored, then withdrawn and pushed with the new entries
      "store", "engine_service banner_size 120 600", "engine_service keyword \"popup\"",
      "ads commit -> 1",
      // the host's stop stores once more
      "store"};
  EXPECT_EQ(calls, expected) << host.output();
  const std::string ini = hbtest::read_file(folder + "harbelt.ini");
  EXPECT_NE(ini.find("[AdTrustedServers]\ngood.example\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("popup"), std::string::npos) << ini;
}

// The host held up with the plug-in and a feed, until the test ends it.
class held_host {
 public:
  held_host(const std::string& folder, const std::string& feed, const std::string& last_line)
      : folder(folder) {
    std::ofstream(folder + "feed.txt") << feed;
    before = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    std::filesystem::remove(hbtest::root_dir() + "/harbelt.log");
    started = host.start({folder + "harbelt", "--verbose", "--count", "1", "--hold", "--plugin",
                          "bannerguard.hfp", "--feed", "feed.txt"},
                         environment_now()) &&
              host.read_until("feed " + last_line);
  }
  ~held_host() { std::filesystem::current_path(before); }
  // hbdrop as the browser bar runs it; its exit code.
  int drop(const std::vector<std::string>& args) {
    hbtest::running_program tool;
    std::vector<std::string> command = {hbtest::out_dir() + "/hbdrop"};
    command.insert(command.end(), args.begin(), args.end());
    if (!tool.start(command, environment_now())) return -1;
    return tool.wait();
  }
  int stop() {
    host.send_signal(SIGINT);
    return host.wait();
  }
  // The journal's lines that begin with one of the prefixes.
  std::vector<std::string> journal(const std::vector<std::string>& prefixes) const {
    std::vector<std::string> lines;
    std::istringstream in(hbtest::read_file(hbtest::root_dir() + "/harbelt.log"));
    for (std::string line; std::getline(in, line);)
      for (const std::string& p : prefixes)
        if (line.rfind(p, 0) == 0) {
          lines.push_back(line);
          break;
        }
    return lines;
  }

  std::string folder;
  std::filesystem::path before;
  hbtest::running_program host;
  bool started = false;
};

// Links dropped on the trash can by hbdrop, a third process: the user's answers in "Ad Trashcan"
// come from the feed. Confirmed keywords block at once and are stored; a repeated one adds
// nothing; OK with an empty portion keeps the dialog open; a section without a NUL is read to
// its end; an oversized one is ignored.
TEST(BannerguardInHost, DroppedLinksBecomeKeywordsOnceConfirmed) {
  held_host h(host_folder(),
              "dialog 1\ndialog 1\ndialog 1\n"
              "dialog 1015\ndialog 1019 \"\"\ndialog 1\ndialog 1019 edited.example\ndialog 1\n"
              "deny-changes off\n",
              "deny-changes off");
  ASSERT_TRUE(h.started) << h.host.output();
  EXPECT_EQ(h.drop({"  http://ads.example/banner/ \r\nsecond line"}), 0);
  EXPECT_EQ(h.drop({"http://ads.example/banner/"}), 0);
  EXPECT_EQ(h.drop({"--bare", "mail@https://bare.example/x/"}), 0);
  EXPECT_EQ(h.drop({"http://third.example/"}), 0);
  EXPECT_EQ(h.drop({"--size", "600000"}), 0);
  EXPECT_EQ(h.stop(), 0) << h.host.output();
  const std::vector<std::string> keywords = h.journal({"engine_service keyword "});
  const std::vector<std::string> expected = {
      "engine_service keyword \"ads.example/banner\"",
      "engine_service keyword \"ads.example/banner\"", "engine_service keyword \"bare.example/x\"",
      "engine_service keyword \"ads.example/banner\"", "engine_service keyword \"bare.example/x\"",
      "engine_service keyword \"edited.example\""};
  EXPECT_EQ(keywords, expected) << h.host.output();
  EXPECT_EQ(h.journal({"query 5 "}).size(), 4u);
  const std::string ini = hbtest::read_file(h.folder + "harbelt.ini");
  EXPECT_NE(ini.find("[AdBannerHtmlStrings]\nads.example/banner, bare.example/x, edited.example\n"),
            std::string::npos)
      << ini;
}

// A settings lock of the host holds for the trash can: no dialog, nothing added.
TEST(BannerguardInHost, ARefusedChangeShowsNoTrashcanDialog) {
  held_host h(host_folder(), "deny-changes on\n", "deny-changes on");
  ASSERT_TRUE(h.started) << h.host.output();
  EXPECT_EQ(h.drop({"http://ads.example/"}), 0);
  EXPECT_EQ(h.stop(), 0) << h.host.output();
  EXPECT_EQ(h.journal({"query 5 "}), std::vector<std::string>{"query 5 -> 0"});
  EXPECT_TRUE(h.journal({"engine_service keyword \"ads.example\""}).empty());
}

}  // namespace
