// Registry keys: creating, opening, listing, deleting and the classes root.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <windows.h>
#include <hb_testing.h>
#include "hb_test.h"

namespace {

// Exercises the registry's key calls, from creation and listing to deletion, stale handles and a
// damaged hive file. One helper reads a value back through a fresh handle, one lists a key's
// children in the order the registry gives them, and one lets a second process work on the same
// registry root. The tests use fixed paths and compare exact lists and dispositions, so each needs
// a root without leftovers from another test. The helpers return markers or codes instead of
// asserting, which leaves the failure to be reported in the calling test.
std::string read_sz(HKEY root, const char* path, const char* name) {
  HKEY k = nullptr;
  if (RegOpenKeyExA(root, path, 0, KEY_READ, &k) != ERROR_SUCCESS) return "<no key>";
  char buf[256] = {};
  // One byte is held back, so the zeroed buffer still ends in a NUL when the stored text has none
  // of its own.
  DWORD size = sizeof buf - 1;
  LSTATUS rc = RegQueryValueExA(k, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size);
  RegCloseKey(k);
  return rc == ERROR_SUCCESS ? std::string(buf) : "<no value>";
}

std::vector<std::string> subkey_names(HKEY k) {
  std::vector<std::string> names;
  for (DWORD i = 0;; ++i) {
    char name[256];
    // Goes in as the capacity with the NUL and comes back as the length without it, so it must be
    // set again for each name.
    DWORD cch = sizeof name;
    if (RegEnumKeyExA(k, i, name, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, cch);
  }
  return names;
}

// Returns the tool's exit code and drops its output. The arguments pass through a shell, so
// callers put key paths in single quotes to keep backslashes and spaces intact.
int run_hbreg(const std::string& args) {
  const std::string command = hbtest::out_dir() + "/hbreg --root '" + hbtest::root_dir() + "' " + args;
  return hbtest::run_shell(command + " >/dev/null").code;
}

TEST(RegistryKeys, CreateReportsDispositionAndOpenFindsAnySpelling) {
  HKEY k = nullptr;
  DWORD disp = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Quellor\\Paths", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &k, &disp),
            ERROR_SUCCESS);
  EXPECT_EQ(disp, DWORD(REG_CREATED_NEW_KEY));
  RegCloseKey(k);
  // Another case and a trailing backslash still name the same key, so the disposition changes from
  // created to opened.
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\quellor\\PATHS\\", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &k, &disp),
            ERROR_SUCCESS);
  EXPECT_EQ(disp, DWORD(REG_OPENED_EXISTING_KEY));
  RegCloseKey(k);

  struct row {
    const char* path;
    LSTATUS rc;
  } rows[] = {
      {"software\\QUELLOR\\paths", ERROR_SUCCESS},
      {"Software\\Quellor", ERROR_SUCCESS},
      {"Software\\Quellor\\Missing", ERROR_FILE_NOT_FOUND},
      {"Software\\Quellor\\Paths\\Deeper", ERROR_FILE_NOT_FOUND},
      {"Software\\Quellor\\Paths", ERROR_SUCCESS},
  };
  for (const row& r : rows) {
    HKEY h = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, r.path, 0, KEY_READ, &h), r.rc) << r.path;
    if (h) RegCloseKey(h);
  }
  // Root keys are separate hives.
  HKEY h = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Quellor", 0, KEY_READ, &h), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "\\Leading", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
            ERROR_BAD_PATHNAME);
}

TEST(RegistryKeys, FirstSpellingKeptAndSubkeysListedWithoutCaseOrder) {
  HKEY parent = nullptr, k = nullptr;
  ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "Software\\Test", &parent), ERROR_SUCCESS);
  // "ALPHA" opens the key made as "Alpha" and does not rename it, so five calls leave four sub
  // keys.
  for (const char* name : {"beta", "Alpha", "ALPHA", "gamma", "Beta2"}) {
    ASSERT_EQ(RegCreateKeyA(parent, name, &k), ERROR_SUCCESS);
    RegCloseKey(k);
  }
  // Plain byte order would put "Beta2" before "beta"; ignoring case, "beta" comes first as the
  // shorter of the two.
  EXPECT_EQ(subkey_names(parent), (std::vector<std::string>{"Alpha", "beta", "Beta2", "gamma"}));
  char small[5];
  DWORD cch = sizeof small;  // "Beta2" needs 6 with its NUL
  EXPECT_EQ(RegEnumKeyExA(parent, 2, small, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  DWORD subkeys = 0, max_len = 0;
  ASSERT_EQ(RegQueryInfoKeyA(parent, nullptr, nullptr, nullptr, &subkeys, &max_len, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subkeys, 4u);
  // The longest name is counted without its NUL: "Alpha", "Beta2" and "gamma" have 5 characters
  // each.
  EXPECT_EQ(max_len, 5u);
  RegCloseKey(parent);
}

TEST(RegistryKeys, DeleteKeyOnlyLeavesAndHandlesOfDeletedKeys) {
  HKEY k = nullptr, leaf = nullptr;
  ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "Software\\Del\\Leaf", &leaf), ERROR_SUCCESS);
  ASSERT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, "Software", &k), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(k, "Del"), ERROR_ACCESS_DENIED);  // still has a sub key
  EXPECT_EQ(RegDeleteKeyA(k, "Del\\Nope"), ERROR_FILE_NOT_FOUND);
  // Removing the leaf through another handle leaves `leaf` open but dead: reads and writes report
  // the deletion, while closing it still works, once.
  EXPECT_EQ(RegDeleteKeyA(k, "del\\LEAF"), ERROR_SUCCESS);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExA(leaf, nullptr, nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
  EXPECT_EQ(RegSetValueExA(leaf, "x", 0, REG_SZ, reinterpret_cast<const BYTE*>("1"), 2), ERROR_KEY_DELETED);
  EXPECT_EQ(RegDeleteKeyA(k, "Del"), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(leaf), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(leaf), ERROR_INVALID_HANDLE);
  RegCloseKey(k);
}

TEST(RegistryKeys, BadHandlesAndTheOldOpenCall) {
  HKEY k = nullptr;
  // An invented handle value must be refused with an error code, not followed as a pointer.
  EXPECT_EQ(RegOpenKeyExA(reinterpret_cast<HKEY>(0x12345), "x", 0, KEY_READ, &k), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "x", 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
  // RegOpenKeyA with an empty sub key gives back the handle passed in.
  EXPECT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, "", &k), ERROR_SUCCESS);
  EXPECT_EQ(k, HKEY_LOCAL_MACHINE);
  EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
}

TEST(RegistryKeys, ClassesRootIsAViewOfMachineClasses) {
  HKEY k = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "Harbelt.Database", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(RegCreateKeyA(HKEY_CLASSES_ROOT, "Harbelt.Database\\CLSID", &k), ERROR_SUCCESS);
  // The 4 bytes are the three characters and the NUL. A null name addresses the key's default
  // value.
  ASSERT_EQ(RegSetValueExA(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>("{x}"), 4), ERROR_SUCCESS);
  RegCloseKey(k);
  // Written through the classes root, read through the machine hive: both paths must reach one
  // stored key, not two copies.
  EXPECT_EQ(read_sz(HKEY_LOCAL_MACHINE, "Software\\Classes\\Harbelt.Database\\CLSID", nullptr), "{x}");
  EXPECT_EQ(read_sz(HKEY_CLASSES_ROOT, "harbelt.database\\clsid", ""), "{x}");
  // Beside what a new machine comes with: the script engine's registration.
  EXPECT_EQ(subkey_names(HKEY_CLASSES_ROOT), (std::vector<std::string>{"CLSID", "Harbelt.Database", "VBScript"}));
}

TEST(RegistryKeys, ChangesOfAnotherProcessAreSeenAndOursReachIt) {
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "Software\\Quellor\\Harbelt Firewall\\Paths", &k), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(k, "hb_log.dll", 0, REG_SZ, reinterpret_cast<const BYTE*>("/opt/hb_log.dll"), 16),
            ERROR_SUCCESS);
  // The tool answers 0 when the value is there.
  EXPECT_EQ(run_hbreg("query 'HKLM\\Software\\Quellor\\Harbelt Firewall\\Paths' hb_log.dll"), 0);
  EXPECT_EQ(run_hbreg("set 'HKLM\\Software\\Quellor\\Harbelt Firewall\\Paths' hb_data.dll sz /opt/hb_data.dll"),
            0);
  EXPECT_EQ(read_sz(HKEY_LOCAL_MACHINE, "Software\\Quellor\\Harbelt Firewall\\Paths", "hb_data.dll"),
            "/opt/hb_data.dll");
  // Our own open handle sees the other process's change.
  char buf[64] = {};
  DWORD size = sizeof buf;
  // `k` was opened before the tool ran, so this query passes only if an open handle picks up
  // changes made to the hive since then.
  ASSERT_EQ(RegQueryValueExA(k, "HB_DATA.DLL", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size),
            ERROR_SUCCESS);
  EXPECT_STREQ(buf, "/opt/hb_data.dll");
  EXPECT_EQ(run_hbreg("delete 'HKLM\\Software\\Quellor\\Harbelt Firewall\\Paths' hb_log.dll"), 0);
  // The earlier query left the length of the text it returned here, so the capacity is restored
  // first.
  size = sizeof buf;
  EXPECT_EQ(RegQueryValueExA(k, "hb_log.dll", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size),
            ERROR_FILE_NOT_FOUND);
  RegCloseKey(k);
}

TEST(RegistryKeys, ACorruptHiveIsReportedAndNotOverwritten) {
  HKEY k = nullptr;
  // The hive is used successfully once before its file is replaced, so the damage has to be
  // noticed by a process that already worked with it.
  ASSERT_EQ(RegCreateKeyA(HKEY_USERS, "S", &k), ERROR_SUCCESS);
  RegCloseKey(k);
  std::string path = HbRegistryHivePath(HKEY_USERS);
  ASSERT_TRUE(hbtest::write_file(path, "not a hive"));
  EXPECT_EQ(RegOpenKeyExA(HKEY_USERS, "S", 0, KEY_READ, &k), ERROR_REGISTRY_CORRUPT);
  EXPECT_EQ(RegCreateKeyA(HKEY_USERS, "T", &k), ERROR_REGISTRY_CORRUPT);
  // The failed create must leave the file byte for byte as it was, or whatever could still be
  // recovered from it would be lost.
  EXPECT_EQ(hbtest::read_file(path), "not a hive");
}

}  // namespace
