// "Show Detailed Log" in a plug-in's node view, from the host's window to
// the log viewer it starts: an installation of the test's own with the
// host, the viewer and the four plug-ins; the viewer opens on the node the
// plug-in names and keeps it as its active item.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <hb_testing.h>
#include <windows.h>

#include "hb_test.h"

extern char** environ;

namespace {

struct plugin_case {
  const char* file;
  const char* section;  // its node's section in "hb_log.ini"
};

class LogButton : public ::testing::TestWithParam<plugin_case> {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    folder = hbtest::make_temp_dir("install") + "/";
    for (const auto& entry : fs::directory_iterator(hbtest::out_dir()))
      if (entry.is_regular_file()) fs::copy_file(entry.path(), fs::path(folder) / entry.path().filename());
    // Files a run of the installation left there are not the test's.
    for (const char* left : {"hb_log.ini", "hb_viewer.ini", "hb_data.mdb", "hb_data.ini", "harbelt.ini"})
      fs::remove(fs::path(folder) / left);
    for (char** e = environ; *e; ++e) environment.emplace_back(*e);
    // The viewer's start is traced to the output it shares with the host.
    environment.emplace_back("HB_DEBUG_OUTPUT=1");
    environment.emplace_back("HB_HEADLESS_DIALOGS=default");
  }

  std::string folder;
  std::vector<std::string> environment;
};

// The command line of a running process, its arguments one by one.
std::vector<std::string> arguments_of(DWORD pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  for (size_t at = 0; at < all.size();) {
    const size_t end = all.find('\0', at);
    args.push_back(all.substr(at, end - at));
    at = end == std::string::npos ? all.size() : end + 1;
  }
  return args;
}

TEST_P(LogButton, TheViewerStartsOnThePluginsNode) {
  const plugin_case& c = GetParam();
  hbtest::write_file(folder + "feed.txt", std::string("click ") + c.file + " 1003\n");
  hbtest::running_program host;
  ASSERT_TRUE(host.start({folder + "harbelt", "--count", "1", "--rate", "1000", "--plugin", folder + c.file,
                          "--feed", folder + "feed.txt"},
                         environment));
  ASSERT_TRUE(host.read_until("[+]App start")) << host.output();
  HWND viewer = FindWindowA("HbViewer Main Window", nullptr);
  ASSERT_NE(viewer, nullptr);
  // Started as programs are: the path the plug-in named leads its arguments.
  DWORD pid = 0;
  GetWindowThreadProcessId(viewer, &pid);
  EXPECT_EQ(arguments_of(pid), (std::vector<std::string>{folder + "hb_viewer.exe", std::string("/entry:") + c.section}));
  PostMessageA(viewer, WM_CLOSE, 0, 0);
  // The output ends when both the host and the viewer have.
  EXPECT_EQ(host.wait(), 0) << host.output();
  char active[256] = {};
  GetPrivateProfileStringA("State", "ActiveItem", "", active, sizeof active, (folder + "hb_viewer.ini").c_str());
  EXPECT_STREQ(active, c.section) << host.output();
}

INSTANTIATE_TEST_SUITE_P(plugins, LogButton,
                         ::testing::Values(plugin_case{"dnsstore.hfp", "Dns"}, plugin_case{"contentguard.hfp", "Web"},
                                           plugin_case{"attachguard.hfp", "EmailAttachments"},
                                           plugin_case{"bannerguard.hfp", "Ads"}),
                         [](const auto& info) { return std::string(info.param.section); });

}  // namespace
