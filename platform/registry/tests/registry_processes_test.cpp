// Registry writers in two processes at once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <windows.h>
#include "hb_test.h"

namespace {

// Runs two helper processes that write to one key while this process keeps reading it, then checks
// that all 300 values arrived. Both helpers are started before either is released, so that their
// writes overlap. The reader tolerates a key that does not exist yet, but the value count it sees
// may never fall. The final check runs only after both writers have succeeded.
TEST(RegistryProcesses, TwoWritersAtOnceLoseNothing) {
  const int per_process = 150;
  const std::string helper = hbtest::test_dir() + "/reg_writer_helper";
  hbtest::held_processes writers;
  for (const char* prefix : {"a", "b"})
    ASSERT_TRUE(writers.start({helper, prefix, std::to_string(per_process)}));
  // Meanwhile this process reads: every version it sees is a whole hive.
  writers.release();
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
  ASSERT_TRUE(writers.wait_all_succeeded());
  HKEY k = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Shared", 0, KEY_READ, &k), ERROR_SUCCESS);
  for (const char* prefix : {"a", "b"})
    for (int i = 0; i < per_process; ++i) {
      std::string name = prefix + std::to_string(i);
      // The start value lies outside the written range of 0 to 149, so a query that succeeds
      // without filling it is caught.
      DWORD v = 0xFFFF, size = sizeof v;
      ASSERT_EQ(RegQueryValueExA(k, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size),
                ERROR_SUCCESS)
          << name;
      EXPECT_EQ(v, DWORD(i));
    }
  RegCloseKey(k);
}

}  // namespace
