// The install scripts' registry methods over bracketed key texts: roots
// valid and invalid, values of each type, binary texts and whole-tree
// deletes.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <hb_test.h>

#include <windows.h>

#include "update/core/error_list.h"
#include "update/script/system/inst_system.h"
#include "update/settings/engine_settings.h"

namespace {

// The fixture resets the log setting and the errors but removes no registry keys. The tests
// therefore work under different keys below Software\HbInst, and a new test needs a key of its
// own.
class InstRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    settings().write_log = false;
    clear_errors();
  }
  void TearDown() override {
    settings().write_log = true;
    clear_errors();
  }
  inst_system system{inst_system_context{}};
};

// Opens the key and never creates it, unlike the script methods under test, so a check cannot
// itself bring about the key it looks for.
bool key_exists(HKEY root, const char* path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// Reads past the script methods to see the bytes as stored. A missing key, a missing value,
// another type and data above 256 bytes all give an empty vector, so an empty result alone does
// not tell them apart.
std::vector<BYTE> binary_value(HKEY root, const char* path, const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  BYTE data[256];
  DWORD type = 0, size = sizeof data;
  const LSTATUS rc = RegQueryValueExA(key, name, nullptr, &type, data, &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || type != REG_BINARY) return {};
  return std::vector<BYTE>(data, data + size);
}

// Only the two bracketed names are roots; a missing key is created, and a
// text with any other root creates nothing anywhere.
TEST_F(InstRegistry, KeyTexts) {
  struct row {
    const char* text;
    bool valid;
  } rows[] = {
      {"[HKEY_CURRENT_USER]\\Software\\HbInst\\Fresh\\Deeper", true},
      {"[HKEY_LOCAL_MACHINE]\\Software\\HbInst\\Machine", true},
      {"[HKEY_USERS]\\Software\\HbInst\\Users", false},
      {"HKEY_CURRENT_USER\\Software\\HbInst\\Plain", false},
      {"[hkey_current_user]\\Software\\HbInst\\Lower", false},
      {"[HKEY_CURRENT_USER] \\Software\\HbInst\\Blank", false},
      {"[HKEY_CURRENT_USER\\Software\\HbInst\\Open", false},
      {"\\Software\\HbInst\\NoRoot", false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    // Asked before anything is written, so a true answer for a new key comes from this call
    // creating it and not from the value set on the next line.
    EXPECT_EQ(system.RegKeyExist(r.text), r.valid);
    EXPECT_EQ(system.RegSetValueDWord(r.text, "n", 1), r.valid);
  }
  EXPECT_TRUE(key_exists(HKEY_CURRENT_USER, "Software\\HbInst\\Fresh\\Deeper"));
  EXPECT_TRUE(key_exists(HKEY_LOCAL_MACHINE, "Software\\HbInst\\Machine"));
  EXPECT_FALSE(key_exists(HKEY_USERS, "Software\\HbInst\\Users"));
  // Both roots are searched for the rejected names, because a parser that fell back to a default
  // root would leave the key under one of them.
  for (const char* name : {"Users", "Plain", "Lower", "Blank", "Open", "NoRoot"}) {
    const std::string path = std::string("Software\\HbInst\\") + name;
    EXPECT_FALSE(key_exists(HKEY_CURRENT_USER, path.c_str())) << name;
    EXPECT_FALSE(key_exists(HKEY_LOCAL_MACHINE, path.c_str())) << name;
  }
  EXPECT_FALSE(key_exists(HKEY_USERS, "Software\\HbInst"));
}

// A DWORD is unsigned in the registry, so -2 is stored as 0xFFFFFFFE and has to come back signed.
// An empty name means the key's default value. A missing number reads as 0, the same as a stored
// 0.
TEST_F(InstRegistry, ValuesOfEachType) {
  const std::string key = "[HKEY_CURRENT_USER]\\Software\\HbInst\\Values";
  EXPECT_TRUE(system.RegSetValueDWord(key, "Count", -2));
  EXPECT_TRUE(system.RegSetValueString(key, "Folder", "C:\\Harbelt"));
  EXPECT_TRUE(system.RegSetValueString(key, "", "default text"));
  EXPECT_EQ(system.RegGetValueDWord(key, "Count"), -2);
  EXPECT_EQ(system.RegGetValueDWord(key, "Missing"), 0);
  EXPECT_EQ(system.RegGetValueString(key, "Folder"), "C:\\Harbelt");
  EXPECT_EQ(system.RegGetValueString(key, ""), "default text");

  // Clears what the calls above may have logged, so that exactly the two failing reads below are
  // counted.
  clear_errors();
  EXPECT_EQ(system.RegGetValueString(key, "Missing"), "");
  EXPECT_EQ(system.RegGetValueString("[HKEY_USERS]\\x", "Folder"), "");
  const auto entries = error_entries();
  ASSERT_EQ(entries.size(), 2u);
  // The part after the slash is eight hex digits. For the missing value it is 2, the system's
  // ERROR_FILE_NOT_FOUND; for the unknown root it is 0, with a different number before the slash.
  EXPECT_EQ(entries[0].text, "[RegGetValueString] fault 2/00000002 " + key + ", Missing");
  EXPECT_EQ(entries[1].text, "[RegGetValueString] fault 1/00000000 [HKEY_USERS]\\x, Folder");

  // Deleting a missing value still answers true once the key is there.
  EXPECT_TRUE(system.RegDeleteValue(key, "Folder"));
  EXPECT_TRUE(system.RegDeleteValue(key, "Folder"));
  // An invalid root still answers false, so true means that the key could be reached and not that
  // a value was removed.
  EXPECT_FALSE(system.RegDeleteValue("[HKEY_USERS]\\x", "Folder"));
  EXPECT_EQ(system.RegGetValueString(key, "Folder"), "");
}

// The text is read as hex numbers parted by commas or blanks; several separators in a row add no
// bytes, and a single digit is enough. A number above one byte keeps its low eight bits, so "1ff"
// is stored as FF.
TEST_F(InstRegistry, BinaryTexts) {
  const std::string key = "[HKEY_CURRENT_USER]\\Software\\HbInst\\Bin";
  const char* path = "Software\\HbInst\\Bin";
  EXPECT_TRUE(system.RegSetValueBin(key, "mixed", "01, ff 7"));
  EXPECT_EQ(binary_value(HKEY_CURRENT_USER, path, "mixed"), (std::vector<BYTE>{0x01, 0xFF, 0x07}));
  EXPECT_TRUE(system.RegSetValueBin(key, "low", "1ff,,  a0"));
  EXPECT_EQ(binary_value(HKEY_CURRENT_USER, path, "low"), (std::vector<BYTE>{0xFF, 0xA0}));

  // 100 values in 199 characters are the most a text may hold.
  std::string most;
  // 100 digits and 99 commas make the 199 characters.
  for (int i = 0; i < 100; ++i) most += i ? ",1" : "1";
  ASSERT_EQ(most.size(), 199u);
  EXPECT_TRUE(system.RegSetValueBin(key, "most", most));
  EXPECT_EQ(binary_value(HKEY_CURRENT_USER, path, "most"), std::vector<BYTE>(100, 0x01));
  // One more blank adds no value but makes the text 200 characters long, so this refusal is about
  // length. The value must then not be written at all, not even in part.
  EXPECT_FALSE(system.RegSetValueBin(key, "longer", most + " "));
  EXPECT_TRUE(binary_value(HKEY_CURRENT_USER, path, "longer").empty());
  EXPECT_FALSE(system.RegSetValueBin("[HKEY_USERS]\\x", "v", "01"));
}

TEST_F(InstRegistry, DeleteKeyTakesSubkeysAndCreatesNothing) {
  const std::string key = "[HKEY_LOCAL_MACHINE]\\Software\\HbInst\\Tree";
  // Setting values creates the keys on the way. The tree has two levels because the plain system
  // call refuses to delete a key that still has subkeys, so the method has to clear them first.
  ASSERT_TRUE(system.RegSetValueDWord(key + "\\A\\A1", "v", 1));
  ASSERT_TRUE(system.RegSetValueDWord(key + "\\A\\A2", "v", 2));
  ASSERT_TRUE(system.RegSetValueDWord(key + "\\B", "v", 3));
  ASSERT_TRUE(system.RegSetValueDWord(key, "v", 4));
  EXPECT_TRUE(system.RegDeleteKey(key));
  EXPECT_FALSE(key_exists(HKEY_LOCAL_MACHINE, "Software\\HbInst\\Tree"));
  EXPECT_TRUE(key_exists(HKEY_LOCAL_MACHINE, "Software\\HbInst"));

  // The second delete finds no key. Unlike the methods that create a missing key, this one must
  // report failure and leave the key missing.
  EXPECT_FALSE(system.RegDeleteKey(key));
  EXPECT_FALSE(key_exists(HKEY_LOCAL_MACHINE, "Software\\HbInst\\Tree"));
  EXPECT_FALSE(system.RegDeleteKey("[HKEY_USERS]\\Software"));
  // A root without a path below it is refused, since deleting it would mean everything under that
  // root.
  EXPECT_FALSE(system.RegDeleteKey("[HKEY_LOCAL_MACHINE]"));
  EXPECT_TRUE(key_exists(HKEY_LOCAL_MACHINE, "Software"));
}

// Indexes start at 0, and the first one past the end answers false. The key holds exactly one
// value and one subkey, so the order in which the registry lists entries does not matter.
TEST_F(InstRegistry, Enumeration) {
  const std::string key = "[HKEY_CURRENT_USER]\\Software\\HbInst\\Enum";
  ASSERT_TRUE(system.RegSetValueDWord(key, "number", 7));
  ASSERT_TRUE(system.RegSetValueString(key + "\\Child", "text", "t"));
  std::string name = "untouched";
  int32_t type = -1;
  ASSERT_TRUE(system.RegEnumValues(key, 0, name, type));
  EXPECT_EQ(name, "number");
  EXPECT_EQ(type, static_cast<int32_t>(REG_DWORD));
  // Reset to a known text to show that a failed call leaves the caller's name as it was.
  name = "untouched";
  EXPECT_FALSE(system.RegEnumValues(key, 1, name, type));
  EXPECT_EQ(name, "untouched");
  ASSERT_TRUE(system.RegEnumKeys(key, 0, name));
  // Just the subkey's own name is returned, without the path above it.
  EXPECT_EQ(name, "Child");
  EXPECT_FALSE(system.RegEnumKeys(key, 1, name));
  EXPECT_FALSE(system.RegEnumKeys("[HKEY_USERS]\\x", 0, name));
}

}  // namespace
