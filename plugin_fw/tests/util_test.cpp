// The framework's small utilities: the visual-style table, the host
// settings file, length-prefixed texts and short process names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "hb_test.h"
#include "plugin_fw/util/framework_paths.h"
#include "plugin_fw/util/theme_api.h"

namespace {

// What the fake library answers.
BOOL theme_active = TRUE;
// These are globals because the fakes are plain functions with the system's signatures and have no
// other way to receive a case's values.
BOOL app_themed = TRUE;
DWORD app_properties = 7;
const char* missing = nullptr;  // the one function the fake library lacks

BOOL WINAPI fake_is_theme_active() {
  return theme_active;
}
BOOL WINAPI fake_is_app_themed() {
  return app_themed;
}
DWORD WINAPI fake_app_properties() {
  return app_properties;
}
// Given out for every name without a fake of its own; only its address matters to the tests.
void WINAPI fake_other() {}

// Any function as a looked-up address.
template <class F>
FARPROC as_proc(F* f) {
  // The result is good for comparing addresses; a call would first have to cast it back to the
  // function's real type.
  return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(f));
}

FARPROC fake_find(HMODULE, LPCSTR name) {
  // Checked first, so a case can also withhold one of the three functions that have their own
  // fakes.
  if (missing && std::strcmp(name, missing) == 0) return nullptr;
  if (std::strcmp(name, "IsThemeActive") == 0) return as_proc(&fake_is_theme_active);
  if (std::strcmp(name, "IsAppThemed") == 0) return as_proc(&fake_is_app_themed);
  if (std::strcmp(name, "GetThemeAppProperties") == 0) return as_proc(&fake_app_properties);
  return as_proc(&fake_other);
}

TEST(ThemeApi, PossibleAndActive) {
  // Any value but null will do, since fake_find ignores the module.
  const auto loaded = reinterpret_cast<HMODULE>(0x1000);
  struct theme_case {
    // Laid out as GetVersion returns it: the major version in the low byte, the minor in the next,
    // and the top bit set outside the NT family. So 0x0105 is 5.1 and must rank below 0x0006,
    // which is 6.0, although the raw number is larger.
    DWORD version;
    HMODULE module;
    const char* missing;
    BOOL active, themed;
    DWORD properties;
    uint8_t possible_expected, active_expected;
  };
  // Being active needs bit 2 of the properties: 2 and 3 have it, while 5 is 4 + 1 and does not.
  const theme_case cases[] = {
      {0x0105, loaded, nullptr, TRUE, TRUE, 2, 1, 1},          // XP
      {0x0006, loaded, nullptr, TRUE, TRUE, 3, 1, 1},          // 6.0
      {0x0005, loaded, nullptr, TRUE, TRUE, 2, 0, 0},          // 2000: never
      {0x80000105, loaded, nullptr, TRUE, TRUE, 2, 0, 0},      // not the NT family
      {0x0105, nullptr, nullptr, TRUE, TRUE, 2, 0, 0},         // library not loaded
      {0x0105, loaded, "EnableTheming", TRUE, TRUE, 2, 0, 0},  // one function missing
      {0x0105, loaded, nullptr, FALSE, TRUE, 2, 1, 0},
      {0x0105, loaded, nullptr, TRUE, FALSE, 2, 1, 0},
      {0x0105, loaded, nullptr, TRUE, TRUE, 5, 1, 0},  // controls not allowed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.version) + (c.missing ? c.missing : ""));
    // The fakes read these globals, so they must be set before the table is built from them.
    missing = c.missing;
    theme_active = c.active;
    app_themed = c.themed;
    app_properties = c.properties;
    theme_api table(theme_api::source{c.version, c.module, &fake_find});
    EXPECT_EQ(table.themes_possible, c.possible_expected);
    EXPECT_EQ(table.themes_active, c.active_expected);
  }
  // Left set, it would still withhold "EnableTheming" from the table built next.
  missing = nullptr;
  theme_api all(theme_api::source{0x0105, loaded, &fake_find});
  EXPECT_EQ(as_proc(all.IsAppThemed), as_proc(&fake_is_app_themed));
  EXPECT_EQ(all.EnableTheming, as_proc(&fake_other));
}

// The machine (5.1) can have visual styles and has the classic look.
TEST(ThemeApi, TheMachineHasTheClassicLook) {
  const theme_api& table = theme_api::instance();
  EXPECT_EQ(table.themes_possible, 1);
  EXPECT_EQ(table.themes_active, 0);
  EXPECT_NE(table.OpenThemeData, nullptr);
  EXPECT_EQ(&theme_api::instance(), &table);
}

TEST(ThemeApi, ARebuiltTableStaysWhereItsUsersFindIt) {
  const theme_api& table = theme_api::instance();
  // Version 5.0 alone must turn the flag off here. The reference was taken before the rebuild, so
  // the change shows through it only if the table is refilled in place.
  theme_api::rebuild(theme_api::source{0x0005, GetModuleHandleA("uxtheme.dll"), &fake_find});
  EXPECT_EQ(&theme_api::instance(), &table);
  EXPECT_EQ(table.themes_possible, 0);
  // Puts the machine's own table back, because the instance is shared with the other tests of this
  // program.
  theme_api::rebuild();
  EXPECT_EQ(table.themes_possible, 1);
}

TEST(HostIniPath, ExtensionOfTheFileNameOnly) {
  // Only a dot after the last separator counts, so the one in "fw.d" stays and "host" gains an
  // extension; in "a.b.exe" only the last part is replaced.
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\fw\\host.exe", "C:\\fw\\host.ini"},
      {"C:\\fw.d\\host", "C:\\fw.d\\host.ini"},
      {"/opt/harbelt.1/bin/harbelt", "/opt/harbelt.1/bin/harbelt.ini"},
      {"C:\\fw\\a.b.exe", "C:\\fw\\a.b.ini"},
  };
  for (const auto& [executable, ini] : cases) {
    char out[MAX_PATH];
    ASSERT_TRUE(make_host_ini_path(executable.c_str(), out, sizeof out));
    EXPECT_EQ(out, ini);
  }
  // Refused rather than cut.
  std::string deep = "C:\\" + std::string(MAX_PATH - 8, 'f') + "\\h";
  // The path has 3 + 252 + 2 = 257 characters and would fit by itself, but ".ini" makes it 261,
  // over the 260 of MAX_PATH.
  char out[MAX_PATH];
  EXPECT_FALSE(make_host_ini_path(deep.c_str(), out, sizeof out));
}

TEST(HostIniPath, GivenNameOrTheRunningProgramsSettingsFile) {
  EXPECT_STREQ(get_host_ini_path("C:\\given.ini"), "C:\\given.ini");
  const char* path = get_host_ini_path();
  ASSERT_NE(path, nullptr);
  char executable[MAX_PATH];
  GetModuleFileNameA(nullptr, executable, sizeof executable);
  // Holds for a program file without an extension; by the cases above, host.exe becomes host.ini
  // and not host.exe.ini.
  EXPECT_EQ(std::string(path), std::string(executable) + ".ini");
  // Compares the pointers, not the texts: a second call must give the same string.
  EXPECT_EQ(get_host_ini_path(), path);
}

TEST(StringFile, LengthThenBytesWithoutTheZero) {
  std::string file = hbtest::make_temp_dir() + "/strings.bin";
  HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // The answer is not the record's size: "abc" takes 7 bytes and answers 3, while the empty text
  // takes 4 and answers 4.
  EXPECT_EQ(write_string_to_file(h, "abc"), 3u);
  EXPECT_EQ(write_string_to_file(h, ""), 4u);
  // The file was opened without sharing, so it has to be closed before it is read back.
  CloseHandle(h);
  // The explicit 11 (4 + 3 + 4) is needed because the literal contains zeros.
  EXPECT_EQ(hbtest::read_file(file), std::string("\3\0\0\0abc\0\0\0\0", 11));
}

TEST(ProcessName, AsTheSystemShowsProcesses) {
  struct name_case {
    const char* path;
    bool long_names;
    const char* shown;
  };
  // Short names lose any extension and are cut to 8 characters. Long names are cut to 15 first and
  // lose only a whole ".exe", in either case: "averylongname.exe" is cut to "averylongname.e",
  // which no longer ends in ".exe" and stays so.
  const name_case cases[] = {
      {"C:\\fw\\host.exe", false, "host"},
      {"C:\\fw\\notepad.exe", false, "notepad"},  // too long with .exe: the name cut to 8
      {"C:\\fw\\averylongname.exe", false, "averylon"},
      {"C:\\fw\\notepad.exe", true, "notepad"},
      {"C:\\fw\\HOST.EXE", true, "HOST"},
      {"C:\\fw\\averylongname.exe", true, "averylongname.e"},
      {"C:\\fw\\service.com", true, "service.com"},
      {"C:\\fw\\service.com", false, "service"},
      {"plain", false, "plain"},
  };
  for (const auto& c : cases) {
    // Room for the longest result, 15 characters and the terminating zero.
    char out[16];
    shorten_process_name(out, c.path, c.long_names);
    EXPECT_STREQ(out, c.shown) << c.path << " " << c.long_names;
  }
}

}  // namespace
