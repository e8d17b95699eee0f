// The host stand-in "harbelt" as a second process: a copy of the installed
// program and its modules in the test's module folder, so that the database
// it creates is the test's own; what it wrote is read back through the
// engine, what it prints is what a newcomer reads.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <windows.h>

#include "engine_fixture.h"
#include "hb_test.h"

extern char** environ;

namespace enginetest {
namespace {

// The harbelt process with its standard output on a pipe.
class harbelt_process {
 public:
  bool start(const std::string& program, const std::vector<std::string>& args) {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    out = fds[0];
    return rc == 0;
  }
  ~harbelt_process() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    if (out >= 0) ::close(out);
  }
  // Reads the output until a line holding text, or to its end; the line,
  // or empty when the output ended first.
  std::string read_until(const std::string& text) {
    std::string line;
    char c;
    while (::read(out, &c, 1) == 1) {
      printed += c;
      if (c != '\n') {
        line += c;
        continue;
      }
      if (line.find(text) != std::string::npos) return line;
      line.clear();
    }
    return {};
  }
  // Reads the rest of the output and waits for the exit; the exit code, or
  // -1 when the process did not exit normally.
  int wait() {
    read_until("\x01");
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void interrupt() const { ::kill(pid, SIGINT); }

  std::string printed;

 private:
  pid_t pid = -1;
  int out = -1;
};

class HarbeltHostTest : public Engine {
 protected:
  void SetUp() override {
    Engine::SetUp();
    namespace fs = std::filesystem;
    const fs::path installed = hbtest::out_dir();
    for (const char* name : {"harbelt", "hb_data.dll", "hb_data.en", "hb_data.de", "libplatform.so",
                             "libhbaccess.so", "rc_macro.lst"}) {
      if (fs::exists(installed / name)) fs::copy_file(installed / name, fs::path(folder) / name);
    }
    program = folder + "harbelt";
  }
  bool has(const std::string& printed, const std::string& line) {
    return printed.find("[harbelt] " + line + "\n") != std::string::npos;
  }

  std::string program;
};

TEST_F(HarbeltHostTest, WritesTheGivenCountAndExits) {
  harbelt_process harbelt;
  ASSERT_TRUE(harbelt.start(program, {"--count", "25", "--rate", "5000"}));
  ASSERT_EQ(harbelt.wait(), 0) << harbelt.printed;
  const std::string& printed = harbelt.printed;
  EXPECT_TRUE(has(printed, "loaded hb_data.dll")) << printed;
  EXPECT_TRUE(has(printed, "plug-in: Data Management (Data)")) << printed;
  EXPECT_TRUE(has(printed, "database open")) << printed;
  EXPECT_TRUE(has(printed, "notify window up; the cleaner watches the database")) << printed;
  EXPECT_TRUE(has(printed, "writing 25 connection records at 5000 a second")) << printed;
  EXPECT_TRUE(has(printed, "done after 25 records")) << printed;

  ASSERT_TRUE(exists(db_path()));
  open();
  ASSERT_NE(table("hb_connections"), nullptr);
  EXPECT_EQ(count_records_of(db.get(), "hb_connections"), 25u);
  // The view of the connection log, for the log viewer.
  char value[64] = {};
  GetPrivateProfileStringA("HarbeltConnections", "DataTable", "", value, sizeof value,
                           (folder + "presets.ini").c_str());
  EXPECT_STREQ(value, "hb_connections");
}

TEST_F(HarbeltHostTest, BadArgumentsShowTheUsage) {
  harbelt_process harbelt;
  ASSERT_TRUE(harbelt.start(program, {"--count", "0"}));
  EXPECT_EQ(harbelt.wait(), 2);
  EXPECT_FALSE(exists(db_path()));
}

TEST_F(HarbeltHostTest, RunsForeverWithItsNotifyWindowUntilInterrupted) {
  harbelt_process harbelt;
  ASSERT_TRUE(harbelt.start(program, {"--forever", "--rate", "2000"}));
  ASSERT_NE(harbelt.read_until("until Ctrl-C"), "") << harbelt.printed;
  HWND notify = FindWindowA(nullptr, "Harbelt Notify Window");
  ASSERT_NE(notify, nullptr);
  DWORD owner = 0;
  GetWindowThreadProcessId(notify, &owner);
  EXPECT_NE(owner, GetCurrentProcessId());

  harbelt.interrupt();
  ASSERT_EQ(harbelt.wait(), 0) << harbelt.printed;
  EXPECT_NE(harbelt.printed.find("[harbelt] stopped after "), std::string::npos) << harbelt.printed;
  EXPECT_EQ(FindWindowA(nullptr, "Harbelt Notify Window"), nullptr);

  // Every record it counted is in the table.
  const size_t at = harbelt.printed.find("stopped after ");
  const unsigned long written = std::stoul(harbelt.printed.substr(at + 14));
  open();
  EXPECT_EQ(count_records_of(db.get(), "hb_connections"), written);
}

}  // namespace
}  // namespace enginetest
