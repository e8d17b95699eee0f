// Registry values: the size protocol, types, names and enumeration.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <windows.h>

namespace {

// Checks how values are stored, queried, enumerated and deleted under one key. The fixture opens
// that key with full access before each test and only closes it afterwards, without deleting what
// was written. Several tests expect a value to be missing at first or to sit at enumeration index
// 0, so they need a registry without values from earlier tests. Much of the checking concerns
// sizes: a call takes the capacity in and gives the needed or used size back through the same
// variable.
class RegistryValues : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Quellor\\Harbelt Firewall", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key_, nullptr),
              ERROR_SUCCESS);
  }
  void TearDown() override { RegCloseKey(key_); }

  // Stores the text with its NUL, so "en-gb" takes 6 bytes. A null name writes the key's default
  // value.
  LSTATUS set_sz(const char* name, const char* text) {
    return RegSetValueExA(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), DWORD(strlen(text) + 1));
  }

  // Opened in SetUp with all access rights; tests that need narrower rights open handles of their
  // own.
  HKEY key_ = nullptr;
};

TEST_F(RegistryValues, QuerySizeProtocol) {
  ASSERT_EQ(set_sz("Language", "en-gb"), ERROR_SUCCESS);  // 6 bytes with the NUL
  struct row {
    bool with_buffer;
    DWORD size_in;
    LSTATUS rc;
    DWORD size_out;
  } rows[] = {
      {false, 0, ERROR_SUCCESS, 6},   // no buffer: the size
      {false, 99, ERROR_SUCCESS, 6},  // no buffer, any size: the size
      {true, 5, ERROR_MORE_DATA, 6},  // one byte short
      {true, 0, ERROR_MORE_DATA, 6},
      {true, 6, ERROR_SUCCESS, 6},    // exact
      {true, 64, ERROR_SUCCESS, 6},   // roomy: the size used
  };
  for (const row& r : rows) {
    char buf[64];
    // The filler makes a missing NUL visible: in the exact-size row the byte after the text would
    // be 'x' and the string comparison would fail.
    memset(buf, 'x', sizeof buf);
    DWORD size = r.size_in, type = 0;
    EXPECT_EQ(RegQueryValueExA(key_, "Language", nullptr, &type, r.with_buffer ? reinterpret_cast<BYTE*>(buf) : nullptr,
                               &size),
              r.rc)
        << r.size_in;
    // The full size comes back even when the buffer was too short, so a caller can allocate 6
    // bytes and ask again.
    EXPECT_EQ(size, r.size_out) << r.size_in;
    EXPECT_EQ(type, DWORD(REG_SZ));
    if (r.rc == ERROR_SUCCESS && r.with_buffer) {
      EXPECT_STREQ(buf, "en-gb");
    }
  }
  DWORD size = 6;
  char buf[8];
  EXPECT_EQ(RegQueryValueExA(key_, "Missing", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size),
            ERROR_FILE_NOT_FOUND);
  // A buffer without a size is refused because its capacity is unknown; with neither, as in the
  // type query below, there is nothing to overrun.
  EXPECT_EQ(RegQueryValueExA(key_, "Language", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), nullptr),
            ERROR_INVALID_PARAMETER);
  // Only the type asked: success without a size.
  DWORD type = 0;
  EXPECT_EQ(RegQueryValueExA(key_, "Language", nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(type, DWORD(REG_SZ));
}

TEST_F(RegistryValues, EveryTypeKeepsItsBytes) {
  const DWORD dword = 5;
  const ULONGLONG qword = 0x1122334455667788ull;
  const BYTE binary[] = {0, 1, 0xfe, 0xff};
  // The array has the two strings with their NULs, 8 bytes, plus the NUL the compiler adds, which
  // ends the list: 9 bytes in all.
  const char multi[] = "one\0two\0";
  const char expand[] = "%SystemRoot%\\x";
  struct row {
    const char* name;
    DWORD type;
    const void* data;
    DWORD size;
  } rows[] = {
      {"Sz", REG_SZ, "text", 5},
      {"Expand", REG_EXPAND_SZ, expand, sizeof expand},
      {"Multi", REG_MULTI_SZ, multi, sizeof multi},
      {"Dword", REG_DWORD, &dword, 4},
      {"Qword", REG_QWORD, &qword, 8},
      {"Binary", REG_BINARY, binary, sizeof binary},
      {"Empty", REG_BINARY, nullptr, 0},
      {"a\\b", REG_SZ, "backslash is a character", 25},
  };
  // Everything is written before anything is read back, so a value that disturbed another one
  // would show.
  for (const row& r : rows)
    ASSERT_EQ(RegSetValueExA(key_, r.name, 0, r.type, static_cast<const BYTE*>(r.data), r.size), ERROR_SUCCESS)
        << r.name;
  for (const row& r : rows) {
    BYTE buf[64] = {};
    DWORD size = sizeof buf, type = 0;
    ASSERT_EQ(RegQueryValueExA(key_, r.name, nullptr, &type, buf, &size), ERROR_SUCCESS) << r.name;
    EXPECT_EQ(type, r.type) << r.name;
    ASSERT_EQ(size, r.size) << r.name;
    // The "Empty" row has no data pointer; memcmp must not be given null, even for a length of 0.
    EXPECT_EQ(memcmp(buf, r.data ? r.data : "", r.size), 0) << r.name;
  }
}

TEST_F(RegistryValues, NamesIgnoreCaseAndKeepFirstSpelling) {
  ASSERT_EQ(set_sz("InstallPath", "/opt/a"), ERROR_SUCCESS);
  // The second write replaces the data but not the name, so every spelling reads "/opt/b" while
  // enumeration still shows "InstallPath".
  ASSERT_EQ(set_sz("INSTALLPATH", "/opt/b"), ERROR_SUCCESS);  // the same value
  const char* spellings[] = {"installpath", "InstallPath", "INSTALLPATH", "iNsTaLlPaTh"};
  for (const char* s : spellings) {
    char buf[16] = {};
    DWORD size = sizeof buf;
    ASSERT_EQ(RegQueryValueExA(key_, s, nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size), ERROR_SUCCESS) << s;
    EXPECT_STREQ(buf, "/opt/b");
  }
  char name[32];
  DWORD cch = sizeof name;
  ASSERT_EQ(RegEnumValueA(key_, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_STREQ(name, "InstallPath");
  // The call before left 11 here, the length of "InstallPath" without its NUL.
  cch = sizeof name;
  EXPECT_EQ(RegEnumValueA(key_, 1, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
}

TEST_F(RegistryValues, DefaultValueHasTheEmptyName) {
  char buf[8];
  DWORD size = sizeof buf;
  EXPECT_EQ(RegQueryValueExA(key_, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size),
            ERROR_FILE_NOT_FOUND);
  // Written under the null name, 3 bytes with the NUL, and then looked up again as the default
  // value.
  ASSERT_EQ(set_sz(nullptr, "en"), ERROR_SUCCESS);
  size = sizeof buf;
  ASSERT_EQ(RegQueryValueExA(key_, "", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size), ERROR_SUCCESS);
  EXPECT_STREQ(buf, "en");
}

TEST_F(RegistryValues, EnumerationFollowsCreationOrderAndSizeProtocol) {
  const DWORD one = 1;
  // "Zeta" sorts after "Alpha" but is made first, so index 0 tells creation order from
  // alphabetical order.
  ASSERT_EQ(set_sz("Zeta", "last-made-first"), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key_, "Alpha", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_SUCCESS);
  char name[8];
  DWORD cch = sizeof name, type = 0, size = 0;
  ASSERT_EQ(RegEnumValueA(key_, 0, name, &cch, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_STREQ(name, "Zeta");
  // The name's length leaves out the NUL, 4 for "Zeta", while the data size includes it: 15
  // characters and the NUL make 16.
  EXPECT_EQ(cch, 4u);
  EXPECT_EQ(size, 16u);
  BYTE small[4];
  size = sizeof small;
  // Without this reset the capacity would still be 4, and the call would fail for the name instead
  // of for the data buffer under test.
  cch = sizeof name;
  EXPECT_EQ(RegEnumValueA(key_, 0, name, &cch, nullptr, &type, small, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 16u);
  cch = 4;  // no room for the NUL
  EXPECT_EQ(RegEnumValueA(key_, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  cch = sizeof name;
  ASSERT_EQ(RegEnumValueA(key_, 1, name, &cch, nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_STREQ(name, "Alpha");
  EXPECT_EQ(type, DWORD(REG_DWORD));

  DWORD values = 0, max_name = 0, max_data = 0;
  ASSERT_EQ(RegQueryInfoKeyA(key_, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, &max_name,
                             &max_data, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(values, 2u);
  // The two maxima come from different values: the longest name is "Alpha" with 5 characters, the
  // largest data is the 16 bytes of "Zeta".
  EXPECT_EQ(max_name, 5u);
  EXPECT_EQ(max_data, 16u);
}

TEST_F(RegistryValues, DeleteValue) {
  ASSERT_EQ(set_sz("Gone", "x"), ERROR_SUCCESS);
  // Deleting ignores case as lookup does; the second attempt proves that no separate "Gone" was
  // left behind.
  EXPECT_EQ(RegDeleteValueA(key_, "GONE"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueA(key_, "Gone"), ERROR_FILE_NOT_FOUND);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExA(key_, "Gone", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryValues, AccessRightsOfTheHandleAreHonoured) {
  ASSERT_EQ(set_sz("V", "x"), ERROR_SUCCESS);
  // Rights belong to the handle, not to the key: three handles on the same key are allowed
  // different things. The read handle may query but not set or delete, and the set-only handle may
  // write a value that it cannot read.
  HKEY ro = nullptr, wo = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Quellor\\Harbelt Firewall", 0, KEY_READ, &ro),
            ERROR_SUCCESS);
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Quellor\\Harbelt Firewall", 0, KEY_SET_VALUE, &wo),
            ERROR_SUCCESS);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExA(ro, "V", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExA(ro, "V", 0, REG_SZ, reinterpret_cast<const BYTE*>("y"), 2), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteValueA(ro, "V"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegQueryValueExA(wo, "V", nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegSetValueExA(wo, "V", 0, REG_SZ, reinterpret_cast<const BYTE*>("y"), 2), ERROR_SUCCESS);
  RegCloseKey(ro);
  RegCloseKey(wo);
}

}  // namespace
