// The crash-dump module as the viewer finds, loads and calls it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <windows.h>

#include "dump_registration.h"
#include "hb_test.h"
#include "interfaces/crash_reporting.h"

namespace {

// The REG_SZ values of the Plugins key whose data is "dump.dll", without case.
int dump_values() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Quellor\\Harbelt Firewall\\Plugins", 0, KEY_READ,
                    &key) != ERROR_SUCCESS)
    return 0;
  int found = 0;
  // The loop has no bound of its own: the first failing call ends it, normally the one past the
  // last value.
  for (DWORD i = 0;; ++i) {
    char name[256], data[256];
    // RegEnumValueA overwrites both sizes with the lengths it found, so they are set to the full
    // buffers again for each value.
    DWORD name_size = sizeof name, data_size = sizeof data, type = 0;
    if (RegEnumValueA(key, i, name, &name_size, nullptr, &type, reinterpret_cast<BYTE*>(data),
                      &data_size) != ERROR_SUCCESS)
      break;
    // Matches the data and not the value's name, so a second value naming the same module would
    // raise the count.
    if (type == REG_SZ && lstrcmpiA(data, dump_module_name) == 0) ++found;
  }
  RegCloseKey(key);
  return found;
}

// Needs a machine where the module is not yet registered. The second registration must not add a
// value, and the second removal must succeed with nothing left to delete.
TEST(DumpModule, TheHelperRegistersItUnderThePluginsKey) {
  EXPECT_EQ(dump_values(), 0);
  ASSERT_TRUE(hbtest::register_dump_module());
  ASSERT_TRUE(hbtest::register_dump_module());
  EXPECT_EQ(dump_values(), 1);
  ASSERT_TRUE(hbtest::unregister_dump_module());
  EXPECT_EQ(dump_values(), 0);
  EXPECT_TRUE(hbtest::unregister_dump_module());
}

TEST(DumpModule, LoadingHookOptionsAndUnloadingAreRecorded) {
  HMODULE dump = LoadLibraryA((hbtest::out_dir() + "/" + dump_module_name).c_str());
  ASSERT_NE(dump, nullptr);
  auto hook = reinterpret_cast<hook_options_fn>(
      reinterpret_cast<void*>(GetProcAddress(dump, "hook_options")));
  ASSERT_NE(hook, nullptr);
  hook(0);
  hook(3);
  // The unload line is written by DllMain when the last reference goes, so the log is read only
  // after this.
  EXPECT_TRUE(FreeLibrary(dump));
  EXPECT_EQ(hbtest::read_file(hbtest::root_dir() + "/dump.log"),
            "load\nhook_options 0\nhook_options 3\nunload\n");
}

}  // namespace
