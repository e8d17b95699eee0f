#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <windows.h>
#include "hb_test.h"

extern char** environ;

namespace {

TEST(RegistryProcesses, TwoWritersAtOnceLoseNothing) {
  const int per_process = 150;
  const std::string helper = hbtest::test_dir() + "/reg_writer_helper";
  std::vector<pid_t> pids;
  std::vector<int> go_pipes;
  for (const char* prefix : {"a", "b"}) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::string count = std::to_string(per_process);
    char* argv[] = {const_cast<char*>(helper.c_str()), const_cast<char*>(prefix), count.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, helper.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[0]);
    pids.push_back(pid);
    go_pipes.push_back(fds[1]);
  }
  // Meanwhile this process reads: every version it sees is a whole hive.
  for (int fd : go_pipes) {
    ASSERT_EQ(write(fd, "g", 1), 1);
    close(fd);
  }
  DWORD last_count = 0;
  for (int i = 0; i < 200; ++i) {
    HKEY k = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Shared", 0, KEY_READ, &k) != ERROR_SUCCESS) continue;
    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKeyA(k, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_GE(values, last_count);  // values only ever come
    last_count = values;
    RegCloseKey(k);
  }
  for (pid_t pid : pids) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  HKEY k = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Shared", 0, KEY_READ, &k), ERROR_SUCCESS);
  for (const char* prefix : {"a", "b"})
    for (int i = 0; i < per_process; ++i) {
      std::string name = prefix + std::to_string(i);
      DWORD v = 0xFFFF, size = sizeof v;
      ASSERT_EQ(RegQueryValueExA(k, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size),
                ERROR_SUCCESS)
          << name;
      EXPECT_EQ(v, DWORD(i));
    }
  RegCloseKey(k);
}

}  // namespace
