// The password scrambler and the host configuration file's path.
#include <string>

#include <gtest/gtest.h>

#include <windows.h>

#include "update/cfg/machine_conf_path.h"
#include "update/settings/scrambler.h"

namespace {

TEST(Scrambler, RoundTripsAndRefusesStrangers) {
  const std::string plains[] = {"", "a", "secret", "pass word 1234", std::string(99, 'q'), std::string("\x01\xff", 2)};
  for (const std::string& plain : plains) {
    const std::string stored = scramble_text(plain);
    EXPECT_GE(stored.size(), 8u);
    EXPECT_EQ(stored.find_first_not_of(
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-"),
              std::string::npos);
    EXPECT_EQ(unscramble_text(stored), plain);
  }
  // Equal groups scramble differently: each is chained into the next.
  const std::string same = scramble_text("abcdabcd");
  EXPECT_NE(same.substr(2, 6), same.substr(8, 6));
  const struct {
    const char* stored;
    const char* plain;
  } cases[] = {
      {"", ""}, {"abcde", ""}, {"~", ""}, {"~jh", "ac"}, {"!!!!!!!!", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(unscramble_text(c.stored), c.plain) << c.stored;
  // A value cut or lengthened is no value.
  const std::string stored = scramble_text("secret");
  EXPECT_EQ(unscramble_text(stored.substr(0, stored.size() - 1)), "");
  EXPECT_EQ(unscramble_text(stored + "Q"), "");
}

TEST(MachineConfPath, FromTheEngineLibraryOnce) {
  EXPECT_EQ(machine_conf_beside("C:\\Program Files\\Harbelt\\engine.dll"), "C:\\Program Files\\Harbelt\\machine.conf");
  EXPECT_EQ(machine_conf_beside("/opt/hb/engine.dll"), "/opt/hb/machine.conf");
  EXPECT_EQ(machine_conf_beside("engine.dll"), "machine.conf");
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Quellor\\Harbelt Firewall\\Paths", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const char engine[] = "/opt/harbelt/engine.dll";
  RegSetValueExA(key, "engine.dll", 0, REG_SZ, reinterpret_cast<const BYTE*>(engine), sizeof engine);
  EXPECT_STREQ(machine_conf_path(), "/opt/harbelt/machine.conf");
  // Kept for the process's life.
  RegDeleteValueA(key, "engine.dll");
  RegCloseKey(key);
  EXPECT_STREQ(machine_conf_path(), "/opt/harbelt/machine.conf");
}

}  // namespace
