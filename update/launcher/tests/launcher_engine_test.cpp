// The launcher program with the real engine beside it: the engine runs from
// the launcher's folder with the launcher's arguments and traces there.
#include <gtest/gtest.h>
#include <hb_test.h>
#include <hb_testing.h>
#include <windows.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> log_lines(const std::string& path) {
  std::vector<std::string> lines;
  std::istringstream in(hbtest::read_file(path));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t text = line.find("   ");
    lines.push_back(text == std::string::npos ? line : line.substr(text + 3));
  }
  return lines;
}

bool has_line(const std::vector<std::string>& lines, const std::string& line) {
  for (const auto& l : lines)
    if (l == line) return true;
  return false;
}

TEST(LauncherWithEngine, RunsTheEngineBesideIt) {
  const std::string folder = hbtest::make_temp_dir("real") + "/";
  for (const char* name : {"qupdrun", "qupdrun.en", "qupdate.dll", "qupdate.en"})
    fs::copy_file(fs::path(hbtest::out_dir()) / name, folder + name);
  std::vector<std::string> env = hbtest::this_environment();
  env.push_back("HB_HEADLESS_DIALOGS=default");
  env.push_back("HB_PRESENT=none");
  // Unattended: the corporate server of this machine cannot be had, the run
  // fails and the launcher ends.
  const auto result = hbtest::run_program({folder + "qupdrun", "/invisible", "/corporate"}, env);
  EXPECT_EQ(result.code, 0) << result.output;

  // The run's header and the corporate run share one trace file.
  const std::vector<std::string> lines = log_lines(folder + "qupdate.log");
  EXPECT_TRUE(has_line(lines, "Using lbrary " + folder + "qupdate.dll")) << hbtest::read_file(folder + "qupdate.log");
  EXPECT_TRUE(has_line(lines, "Version 2.7.492.0"));
  EXPECT_TRUE(has_line(lines, "update mode :0"));
  EXPECT_TRUE(has_line(lines, "command line :/invisible /corporate"));
  EXPECT_TRUE(has_line(lines, "Start corporate update"));
}

}  // namespace
