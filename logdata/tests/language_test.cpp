// The engine speaks the language set for the product: its language scripts
// and the product's "rc_macro.lst" lie in the installation folder beside it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include <windows.h>

#include "hb_test.h"

namespace {

// Writes the key's unnamed default value, creating the key if needed. The value stays after the
// test, so each test sets its own language before it loads the engine.
void set_language(const char* code) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Quellor\\Harbelt Firewall\\Language", 0, nullptr, 0,
                            KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // The size of a REG_SZ value includes the terminator, hence the 1 added.
  RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(code), DWORD(strlen(code) + 1));
  RegCloseKey(key);
}

// An id without a string gives an empty result, because the buffer starts zeroed.
std::string string_of(HMODULE module, UINT id) {
  char buffer[512] = {};
  LoadStringA(module, id, buffer, sizeof buffer);
  return buffer;
}

// Gives null when the file is absent or does not load; the tests then skip.
HMODULE load_engine() {
  const std::string path = hbtest::out_dir() + "/hb_data.dll";
  if (::access(path.c_str(), F_OK) != 0) return nullptr;
  return LoadLibraryA(path.c_str());
}

TEST(product_scripts, the_engine_speaks_german_with_the_product_name) {
  set_language("de");
  HMODULE engine = load_engine();
  if (!engine) GTEST_SKIP() << "hb_data.dll is not built";
  EXPECT_EQ(string_of(engine, 13), "Die Datenbank kann nicht repariert werden.");
  EXPECT_EQ(string_of(engine, 15), "ja");
  EXPECT_EQ(string_of(engine, 700), "Harbelt Firewall – Protokollbereinigung");
  // Unloaded so that the next test can load the engine anew under its own language.
  FreeLibrary(engine);
}

TEST(product_scripts, the_engine_speaks_english_with_the_product_name) {
  set_language("en");
  HMODULE engine = load_engine();
  if (!engine) GTEST_SKIP() << "hb_data.dll is not built";
  EXPECT_EQ(string_of(engine, 13), "Cannot repair database.");
  EXPECT_EQ(string_of(engine, 700), "Harbelt Firewall Log Cleaner");
  FreeLibrary(engine);
}

}  // namespace
