// harbelt's failures as a newcomer meets them: a machine root it cannot
// use, an installation without the ODBC driver or with a damaged database,
// a dialog nobody answers ended by a signal. Each says what is wrong and
// ends with its exit code; none hangs.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "hb_test.h"

namespace enginetest {
namespace {

namespace fs = std::filesystem;

class HarbeltFailures : public Engine {
 protected:
  // A copy of the installed program and its modules in the test's module
  // folder; the driver only when asked for.
  void install(bool with_driver) {
    const fs::path installed = hbtest::out_dir();
    for (const char* name : {"harbelt", "hb_data.dll", "hb_data.en", "hb_data.de", "libplatform.so", "libhbaccess.so",
                             "rc_macro.lst"}) {
      if (!with_driver && std::string(name) == "libhbaccess.so") continue;
      if (fs::exists(installed / name)) fs::copy_file(installed / name, fs::path(folder) / name);
    }
  }
  std::vector<std::string> harbelt(std::vector<std::string> args) const {
    args.insert(args.begin(), folder + "harbelt");
    return args;
  }
  static std::vector<std::string> environment(const std::string& root, const char* dialogs = nullptr) {
    std::vector<std::string> env{"HARBELT_ROOT=" + root, "PATH=/usr/bin:/bin"};
    if (dialogs) env.push_back(std::string("HB_HEADLESS_DIALOGS=") + dialogs);
    return env;
  }
  static bool has(const std::string& output, const std::string& line) {
    return output.find(line) != std::string::npos;
  }
  static size_t occurrences(const std::string& output, const std::string& line) {
    size_t n = 0;
    for (size_t at = output.find(line); at != std::string::npos; at = output.find(line, at + line.size())) ++n;
    return n;
  }
};

TEST_F(HarbeltFailures, ARootItCannotUseIsNamedWithItsReason) {
  install(true);
  hbtest::open_temp_dir t;
  const std::string file = t.path + "/a-file", read_only = t.path + "/read-only";
  ASSERT_TRUE(hbtest::write_file(file, "x"));
  fs::create_directories(read_only);
  ::chmod(read_only.c_str(), 0500);
  struct row {
    std::string root, says;
  };
  std::vector<row> rows = {
      {file, "harbelt: cannot use the machine root " + file + ": not a folder\n"},
      {"/proc/hb-none/root", "harbelt: cannot use the machine root /proc/hb-none/root: cannot make the folder: "},
      {"/sys/kernel/hb-root", "harbelt: cannot use the machine root /sys/kernel/hb-root: cannot make the folder: "},
  };
  // A folder without write permission stops everybody but the superuser.
  if (::geteuid() != 0)
    rows.push_back({read_only, "harbelt: cannot use the machine root " + read_only + ": permission denied\n"});
  for (const row& r : rows) {
    const hbtest::program_result run = hbtest::run_program(harbelt({"--count", "1"}), environment(r.root));
    EXPECT_EQ(run.code, 1) << r.root;
    EXPECT_EQ(run.output.rfind(r.says, 0), 0u) << run.output;
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
  }
  EXPECT_FALSE(fs::exists(db_path()));
}

TEST_F(HarbeltFailures, WithoutTheDriverItShowsTheEnginesWarningAndEnds) {
  install(false);
  const hbtest::program_result run =
      hbtest::run_program(harbelt({"--count", "3"}), environment(hbtest::root_dir()));
  EXPECT_EQ(run.code, 1) << run.output;
  EXPECT_TRUE(has(run.output, "[dialog] Warning: You must have ODBC version 3.0 or higher installed")) << run.output;
  EXPECT_TRUE(has(run.output, "[harbelt] the engine could not open its database; see hb_data.log")) << run.output;
  EXPECT_FALSE(has(run.output, "[harbelt] done after")) << run.output;
}

TEST_F(HarbeltFailures, ADamagedDatabaseIsReplacedWhenTheDialogTakesItsDefault) {
  install(true);
  ASSERT_TRUE(hbtest::write_file(db_path(), "not a database"));
  const hbtest::program_result run =
      hbtest::run_program(harbelt({"--count", "3", "--rate", "1000"}), environment(hbtest::root_dir()));
  EXPECT_EQ(run.code, 0) << run.output;
  // Asked once: the replaced database is not offered for replacing again
  // when the host's window comes up.
  EXPECT_EQ(occurrences(run.output, "[dialog] Database Error: Current Harbelt Firewall log database is corrupted."), 1u)
      << run.output;
  EXPECT_TRUE(has(run.output, "[harbelt] done after 3 records")) << run.output;
  EXPECT_NE(hbtest::read_file(db_path()), "not a database");
  // The damaged file is kept beside it for the repair tools.
  std::vector<std::string> kept;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().rfind("hb_data.mdb.damaged-", 0) == 0) kept.push_back(entry.path());
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(hbtest::read_file(kept[0]), "not a database");
}

TEST_F(HarbeltFailures, ASignalEndsADialogThatWaitsForAnAnswer) {
  install(true);
  ASSERT_TRUE(hbtest::write_file(db_path(), "not a database"));
  hbtest::running_program run;
  ASSERT_TRUE(run.start(harbelt({"--count", "3"}), environment(hbtest::root_dir(), "wait")));
  ASSERT_TRUE(run.read_until("[dialog] Database Error:")) << run.output();
  run.send_signal(SIGTERM);
  EXPECT_EQ(run.wait(), 128 + SIGTERM) << run.output();
  EXPECT_TRUE(has(run.output(), "harbelt: interrupted by SIGTERM")) << run.output();
}

}  // namespace
}  // namespace enginetest
