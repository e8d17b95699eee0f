// The launcher program with the real engine beside it: the engine runs from
// the launcher's folder with the launcher's arguments and traces there; an
// unseen update that replaces the engine ends with the later build resumed.
#include <gtest/gtest.h>
#include <hb_test.h>
#include <hb_testing.h>
#include <windows.h>
#include <wininet.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "zip_fixture.h"
#include "updserver.h"

namespace {

namespace fs = std::filesystem;

constexpr char kPathsKey[] = "Software\\Quellor\\Harbelt Firewall\\Paths";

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

void set_text(const char* key, const char* name, const std::string& value) {
  HKEY opened = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>(value.size() + 1));
  RegCloseKey(opened);
}

// The install script that copies one file of the archive into the
// application's folder.
std::string copy_script(const std::string& file, const std::string& archive) {
  return "AddToCopyList \"" + file + "\", InstallDir, \"" + archive +
         "\"\r\nCheckCurrentFiles\r\nCopyFiles\r\n";
}

// Serves the archive of the entries, dated after the installed files so that
// nothing is asked, as component 9 and script of the one application.
void publish_one(const std::string& served, const std::string& archive,
                 std::vector<updtest::zip_entry> entries, const std::string& application) {
  for (updtest::zip_entry& e : entries) e.year = 2035;
  ASSERT_TRUE(updtest::write_zip(served + archive, entries));
  ASSERT_TRUE(hbtest::write_file(
      served + "update2.qus",
      "[Components]\r\nID=9\r\nFileName=" + archive +
          "\r\nDescr=One\r\nSize=" + std::to_string(fs::file_size(served + archive)) +
          "\r\n\r\n[Apps]\r\n" + application + "Script=9\r\nComps=9\r\n"));
}

// Serves root to the launcher beside folder, another process: the
// machine's connect table sends it to the server its "update.ini" names.
void serve_to_launcher(updserver::server& server, const std::string& root,
                       const std::string& folder) {
  updserver::options o;
  o.folder = root;
  std::string reason;
  ASSERT_TRUE(server.start(o, reason)) << reason;
  ASSERT_TRUE(hbtest::write_file(
      std::string(HbWindowsPath()) + "/connect.txt",
      "updates.test:80 127.0.0.1:" + std::to_string(server.bound().http) + "\n"));
  const std::string ini = folder + "update.ini";
  set_text(kPathsKey, "update.ini", ini);
  WritePrivateProfileStringA("Download", "DownloadDir", (folder + "dl/").c_str(), ini.c_str());
  WritePrivateProfileStringA("Download", "Server", "updates.test", ini.c_str());
}

// The program run through the shell with its standard output thrown away.
std::vector<std::string> stderr_only(std::vector<std::string> args) {
  args.insert(args.begin(), {"/bin/sh", "-c", "exec \"$0\" \"$@\" >/dev/null"});
  return args;
}

TEST(LauncherWithEngine, RunsTheEngineBesideIt) {
  const std::string folder = hbtest::make_temp_dir("real") + "/";
  for (const char* name : {"qupdrun", "qupdrun.en", "qupdate.dll", "qupdate.en"})
    fs::copy_file(fs::path(hbtest::out_dir()) / name, folder + name);
  std::vector<std::string> env = hbtest::this_environment();
  env.push_back("HB_HEADLESS_DIALOGS=default");
  env.push_back("HB_PRESENT=none");
  // Unattended: the corporate server of this machine cannot be had, the run
  // fails and the launcher ends, saying so by its exit code and, in one
  // line on its standard error, why.
  const auto result =
      hbtest::run_program(stderr_only({folder + "qupdrun", "/invisible", "/corporate"}), env);
  EXPECT_EQ(result.code, 1) << result.output;
  EXPECT_EQ(result.output,
            "qupdrun: the update failed: [QNMP] Can't connect to server 127.0.0.1, port 802. "
            "Error code 0 (more in " +
                folder + "qupdate.log)\n");

  // The run's header and the corporate run share one trace file.
  const std::vector<std::string> lines = log_lines(folder + "qupdate.log");
  EXPECT_TRUE(has_line(lines, "Using lbrary " + folder + "qupdate.dll")) << hbtest::read_file(folder + "qupdate.log");
  EXPECT_TRUE(has_line(lines, "Version 2.7.492.0"));
  EXPECT_TRUE(has_line(lines, "update mode :0"));
  EXPECT_TRUE(has_line(lines, "command line :/invisible /corporate"));
  EXPECT_TRUE(has_line(lines, "Start corporate update"));
}

// The served update holds the engine's later build (493) and the engine's
// own script that installs it: the running engine writes it beside itself
// and answers 2, the launcher renames it in and runs it in mode 8, and the
// resumed run ends by itself on its final page. Nobody answers a dialog: a
// run that waited for somebody would be ended by the bound.
TEST(LauncherWithEngine, AnUnseenUpdateReplacesTheEngineAndTheNewBuildResumes) {
  const std::string folder = hbtest::make_temp_dir("replaced") + "/";
  for (const char* name : {"qupdrun", "qupdrun.en", "qupdate.dll", "qupdate.en"})
    fs::copy_file(fs::path(hbtest::out_dir()) / name, folder + name);
  const std::string later = hbtest::read_file(ENGINE_LATER);
  ASSERT_FALSE(later.empty());

  const std::string root = hbtest::make_temp_dir("served"), served = root + "/update/";
  fs::create_directories(served);
  publish_one(served, "engine.zip",
              {{"update.qis", copy_script("qupdate.dll", "engine.zip")}, {"qupdate.dll", later}},
              "ID=0\r\nTitle=\"Engine\"\r\nBuild=493\r\nExec=qupdate.dll\r\n");
  updserver::server server;
  serve_to_launcher(server, root, folder);

  std::vector<std::string> env = hbtest::this_environment();
  env.push_back("HB_HEADLESS_DIALOGS=wait");
  env.push_back("HB_PRESENT=none");
  const auto result = hbtest::run_program({"/usr/bin/timeout", "-k", "10", "120", folder + "qupdrun", "/invisible"}, env);
  EXPECT_EQ(result.code, 0) << result.output;

  // Compared whole, never printed: the files are megabytes.
  EXPECT_TRUE(hbtest::read_file(folder + "qupdate.dll") == later) << "the later build is in place";
  EXPECT_FALSE(fs::exists(folder + "qupdate.dll~"));
  const std::vector<std::string> lines = log_lines(folder + "qupdate.log");
  size_t reload = 0;
  while (reload < lines.size() && lines[reload] != "------------------reload update dll") ++reload;
  ASSERT_LT(reload, lines.size()) << hbtest::read_file(folder + "qupdate.log");
  const std::vector<std::string> resumed(lines.begin() + static_cast<long>(reload), lines.end());
  EXPECT_TRUE(has_line(resumed, "Version 2.7.493.0"));
  EXPECT_TRUE(has_line(resumed, "update mode :8"));
  EXPECT_TRUE(has_line(resumed, "Instalation successfully complete"));
  EXPECT_TRUE(has_line(resumed, "[WIZARD_FINISH] CWizard::OnFinish called"));
}

// An unseen run whose wizard ends on its error page tells the first
// critical error on the standard error, in one line.
TEST(LauncherWithEngine, AFailedUnseenUpdateSaysWhyOnStandardError) {
  const std::string folder = hbtest::make_temp_dir("failed") + "/";
  for (const char* name : {"qupdrun", "qupdrun.en", "qupdate.dll", "qupdate.en"})
    fs::copy_file(fs::path(hbtest::out_dir()) / name, folder + name);
  // The server answers, without the update's description.
  const std::string root = hbtest::make_temp_dir("served");
  fs::create_directories(root + "/update");
  updserver::server server;
  serve_to_launcher(server, root, folder);

  std::vector<std::string> env = hbtest::this_environment();
  env.push_back("HB_HEADLESS_DIALOGS=default");
  env.push_back("HB_PRESENT=none");
  const auto result = hbtest::run_program(
      stderr_only({"/usr/bin/timeout", "-k", "10", "120", folder + "qupdrun", "/invisible"}), env);
  EXPECT_EQ(result.code, 1) << result.output;
  EXPECT_EQ(result.output, "qupdrun: the update failed: Cannot send request. (more in " + folder +
                               "qupdate.log)\n")
      << hbtest::read_file(folder + "qupdate.log");
}

// On a machine without a screen and without HB_HEADLESS_DIALOGS, an unseen
// update goes its way: the sheet that drives itself is never answered as a
// box that waits for a person, and the application's files are installed.
TEST(LauncherWithEngine, AnUnseenUpdateOnAMachineWithoutAScreenInstalls) {
  const std::string folder = hbtest::make_temp_dir("screenless") + "/";
  for (const char* name : {"qupdrun", "qupdrun.en", "qupdate.dll", "qupdate.en"})
    fs::copy_file(fs::path(hbtest::out_dir()) / name, folder + name);
  const std::string apps = hbtest::make_temp_dir("apps") + "/";
  fs::copy_file(std::string(UPDATE_MODULE_DIR) + "/app_612.dll", apps + "first.dll");
  ASSERT_TRUE(hbtest::write_file(apps + "data.txt", "old data"));
  set_text(kPathsKey, "first.dll", apps);

  const std::string root = hbtest::make_temp_dir("served"), served = root + "/update/";
  fs::create_directories(served);
  publish_one(served, "first.zip",
              {{"install.qis", copy_script("data.txt", "first.zip")}, {"data.txt", "new data"}},
              "ID=1\r\nTitle=\"First\"\r\nBuild=700\r\nExec=first.dll\r\n");
  updserver::server server;
  serve_to_launcher(server, root, folder);

  std::vector<std::string> env;
  for (const std::string& e : hbtest::this_environment())
    if (e.rfind("HB_HEADLESS_DIALOGS=", 0) != 0) env.push_back(e);
  env.push_back("HB_PRESENT=none");
  const auto result = hbtest::run_program(
      {"/usr/bin/timeout", "-k", "10", "120", folder + "qupdrun", "/invisible"}, env);
  set_text(kPathsKey, "first.dll", "");
  EXPECT_EQ(result.code, 0) << result.output;
  EXPECT_EQ(hbtest::read_file(apps + "data.txt"), "new data")
      << hbtest::read_file(folder + "qupdate.log");
  char build[16] = {};
  GetPrivateProfileStringA("Versions", "first.dll", "", build, sizeof build,
                           (folder + "qupdrun.ini").c_str());
  EXPECT_STREQ(build, "700");
  EXPECT_TRUE(has_line(log_lines(folder + "qupdate.log"), "Instalation successfully complete"));
  EXPECT_EQ(server.requests().size(), 2u) << "the description and the archive";
}

}  // namespace
