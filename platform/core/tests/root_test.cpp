// The machine root and the virtual clock.
#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>
#include <hb_testing.h>
#include "hb_test.h"

TEST(Root, FollowsEnvironmentAndIsPrivate) {
  EXPECT_EQ(std::string(HbRootPath()), hbtest::root_dir());
  struct stat st{};
  ASSERT_EQ(::stat(HbRuntimePath(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(Clock, VirtualClockMovesOnlyWhenAdvanced) {
  HbClockSetVirtual(TRUE);
  ULONGLONG t0 = HbClockNow();
  EXPECT_EQ(HbClockNow(), t0);
  HbClockAdvance(250);
  EXPECT_EQ(HbClockNow(), t0 + 250);
  HbClockSetVirtual(FALSE);
}

TEST(Root, TheMachineHasTemporaryFolders) {
  HbRootPath();
  for (const char* var : {"TEMP", "TMP"}) {
    char folder[MAX_PATH] = {};
    ASSERT_GT(GetEnvironmentVariableA(var, folder, sizeof folder), 0u) << var;
    char file[MAX_PATH] = {};
    EXPECT_NE(GetTempFileNameA(folder, "hb", 0, file), 0u) << folder;
    DeleteFileA(file);
  }
}

namespace {

namespace fs = std::filesystem;

constexpr uid_t kOtherUser = 65534;  // "nobody": the second user of the tests below

// The helper makes a named object in the root it is given and prints the
// root; `env` is its whole environment (no HOME: the fallback root unless
// HARBELT_ROOT or TMPDIR say otherwise). As another user through setpriv
// when `as_user` is set.
hbtest::program_result use_root(std::vector<std::string> env, std::optional<uid_t> as_user = std::nullopt) {
  std::vector<std::string> args;
  if (as_user) {
    const std::string id = std::to_string(*as_user);
    args = {"/usr/bin/setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", "--"};
  }
  args.push_back(hbtest::test_dir() + "/core_helper");
  args.push_back("use-root");
  env.push_back("PATH=/usr/bin:/bin");
  return hbtest::run_program(args, env);
}

// Whether another user can reach programs in folder: every folder on the
// way must let others through (a clone in a private temporary folder does not).
bool open_to_other_users(const std::string& folder) {
  for (fs::path at = fs::absolute(folder); ; at = at.parent_path()) {
    struct stat st {};
    if (::stat(at.c_str(), &st) != 0 || !(st.st_mode & S_IXOTH)) return false;
    if (at == at.parent_path()) return true;
  }
}

std::string kobjects_file(const std::string& root) {
  std::error_code ec;
  for (auto& e : fs::directory_iterator(root + "/run", ec))
    if (e.path().filename().string().rfind("kobjects-", 0) == 0) return e.path().string();
  return {};
}

std::string mode_of(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return "missing";
  char text[8];
  std::snprintf(text, sizeof text, "%o", st.st_mode & 07777);
  return text;
}

}  // namespace

TEST(Root, AnUnusableRootIsNamedWithItsReasonAndTheProgramEnds) {
  hbtest::open_temp_dir t;
  const std::string file = t.path + "/a-file", linked = t.path + "/linked", open_run = t.path + "/open-run";
  ASSERT_TRUE(hbtest::write_file(file, "x"));
  fs::create_directories(linked);
  fs::create_directory_symlink(t.path, linked + "/run");
  fs::create_directories(open_run + "/run");
  ::chmod((open_run + "/run").c_str(), 0777);
  const std::string fallback = t.path + "/harbelt-root-" + std::to_string(::getuid());
  fs::create_directories(fallback);
  ::chmod(fallback.c_str(), 0755);
  struct row {
    std::string env, says;
  } rows[] = {
      {"HARBELT_ROOT=" + file, "cannot use the machine root " + file + ": not a folder"},
      {"HARBELT_ROOT=/proc/hb-none/root", "cannot use the machine root /proc/hb-none/root: cannot make the folder: "},
      {"HARBELT_ROOT=" + linked, "cannot use " + linked + "/run in the machine root: a symbolic link"},
      {"HARBELT_ROOT=" + open_run, "cannot use " + open_run + "/run in the machine root: writable by other users (mode 0777)"},
      {"TMPDIR=" + t.path, "cannot use the machine root " + fallback + ": open to other users (mode 0755)"},
  };
  for (const row& r : rows) {
    hbtest::program_result run = use_root({r.env});
    EXPECT_EQ(run.code, 1) << r.env;
    // One line, beginning with the program's name, the folder and the reason.
    EXPECT_EQ(run.output.rfind("core_helper: " + r.says, 0), 0u) << run.output;
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
  }
}

TEST(Root, ANamedRootKeepsItsModeAndTheLayersOwnFoldersArePrivate) {
  hbtest::open_temp_dir t;
  const std::string root = t.path + "/named";
  fs::create_directories(root);
  ::chmod(root.c_str(), 0755);
  hbtest::program_result run = use_root({"HARBELT_ROOT=" + root});
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_EQ(run.output, "root " + root + "\n");
  EXPECT_EQ(mode_of(root), "755");
  for (const char* own : {"/run", "/registry", "/temp", "/odbc"}) EXPECT_EQ(mode_of(root + own), "700") << own;
}

TEST(Root, TheFallbackRootIsMadeByTheProgramItself) {
  hbtest::open_temp_dir t;
  const std::string fallback = t.path + "/harbelt-root-" + std::to_string(::getuid());
  hbtest::program_result run = use_root({"TMPDIR=" + t.path});
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_EQ(run.output, "root " + fallback + "\n");
  EXPECT_EQ(mode_of(fallback), "700");
  EXPECT_EQ(use_root({"TMPDIR=" + t.path}).code, 0);  // and used again later
}

TEST(Root, ALinkInTheRuntimeFolderIsNeverFollowed) {
  hbtest::open_temp_dir t;
  const std::string root = t.path + "/root", victim = t.path + "/victim.txt";
  ASSERT_EQ(use_root({"HARBELT_ROOT=" + root}).code, 0);
  const std::string table = kobjects_file(root);
  ASSERT_FALSE(table.empty());
  ASSERT_TRUE(hbtest::write_file(victim, "precious"));
  fs::remove(table);
  fs::create_symlink(victim, table);
  hbtest::program_result run = use_root({"HARBELT_ROOT=" + root});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.output, "core_helper: cannot use " + table + " in the machine root: a symbolic link\n");
  EXPECT_EQ(hbtest::read_file(victim), "precious");
}

// Another user makes the folders first, with a link to the victim's file
// where the victim's program would write its table of named objects.
TEST(Root, FoldersAnotherUserPlantedAreRefused) {
  if (::geteuid() != 0 || ::access("/usr/bin/setpriv", X_OK) != 0)
    GTEST_SKIP() << "a second user needs root and setpriv: run the tests as root to check planted roots";
  if (!open_to_other_users(hbtest::test_dir()))
    GTEST_SKIP() << "a second user cannot reach " << hbtest::test_dir()
                 << ": build in a folder whose parents all let others through to check planted roots";
  hbtest::open_temp_dir t;
  const std::string victim = t.path + "/victim.txt";
  ASSERT_TRUE(hbtest::write_file(victim, "precious"));
  ASSERT_EQ(::chown(victim.c_str(), kOtherUser, kOtherUser), 0);

  // The victim has no home: its root is the predictable one in TMPDIR. Its
  // first use shows the table's name; then the "attacker" (this test, user
  // 0) plants the same folders, open to all, with the link.
  const std::string fallback = t.path + "/harbelt-root-" + std::to_string(kOtherUser);
  ASSERT_EQ(use_root({"TMPDIR=" + t.path}, kOtherUser).code, 0);
  const std::string table = kobjects_file(fallback);
  ASSERT_FALSE(table.empty());
  fs::remove_all(fallback);
  fs::create_directories(fallback + "/run");
  fs::create_symlink(victim, table);
  ::chmod(fallback.c_str(), 0777);
  ::chmod((fallback + "/run").c_str(), 0777);
  hbtest::program_result run = use_root({"TMPDIR=" + t.path}, kOtherUser);
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.output, "core_helper: cannot use the machine root " + fallback + ": owned by another user (uid 0)\n");

  // A root the victim names and owns, with a runtime folder of another user.
  const std::string named = t.path + "/named";
  fs::create_directories(named + "/run");
  ASSERT_EQ(::chown(named.c_str(), kOtherUser, kOtherUser), 0);
  ::chmod((named + "/run").c_str(), 0777);
  run = use_root({"HARBELT_ROOT=" + named}, kOtherUser);
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.output, "core_helper: cannot use " + named + "/run in the machine root: owned by another user (uid 0)\n");
  EXPECT_EQ(hbtest::read_file(victim), "precious");

  // A private runtime folder of the victim's own, with a table of named
  // objects another user made there, open for the victim to use.
  const std::string own = t.path + "/own";
  fs::create_directories(own);
  ASSERT_EQ(::chown(own.c_str(), kOtherUser, kOtherUser), 0);
  ASSERT_EQ(use_root({"HARBELT_ROOT=" + own}, kOtherUser).code, 0);
  const std::string planted = kobjects_file(own);
  ASSERT_FALSE(planted.empty());
  fs::remove(planted);
  ASSERT_TRUE(hbtest::write_file(planted, ""));
  ::chmod(planted.c_str(), 0666);
  run = use_root({"HARBELT_ROOT=" + own}, kOtherUser);
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.output, "core_helper: cannot use " + planted + " in the machine root: owned by another user (uid 0)\n");

  // A root the victim may not write.
  const std::string closed = t.path + "/closed";
  fs::create_directories(closed);
  ::chmod(closed.c_str(), 0755);
  run = use_root({"HARBELT_ROOT=" + closed}, kOtherUser);
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.output, "core_helper: cannot use the machine root " + closed + ": permission denied\n");
}
