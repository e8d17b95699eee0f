// The module's start-up as the host's process runs it: texts from the
// language's script with the macros of "rc_macro.lst" beside the module
// (else beside the program), with and without the host's engine library in
// the process; and the self-test export.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <windows.h>

#include "hb_test.h"
#include "interfaces/harbelt_ids.h"
#include "interfaces/harbelt_plugin.h"
#include "interfaces/unit_test.h"

namespace {

namespace fs = std::filesystem;

// UTF-16 text as the resource scripts are stored.
std::string utf16(const std::string& text) {
  // Each char becomes a low byte followed by a zero byte, little-endian and without a byte order
  // mark, so "de" gives 64 00 65 00. This is correct UTF-16 only for ASCII input, which is what
  // the scripts here hold.
  std::string out;
  for (char c : text) {
    out += c;
    out += '\0';
  }
  return out;
}

// Sets the unnamed default value of the key, or deletes it for null so that a code left by an
// earlier case cannot leak into this one. The value outlives the test, so every case has to set
// its own before it loads the module.
void set_language(const char* value) {
  HKEY key = nullptr;
  // A failed assertion leaves only this helper; the calling test is marked as failed but runs on.
  ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "Software\\Quellor\\Harbelt Firewall\\Language", &key), ERROR_SUCCESS);
  if (value)
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                   static_cast<DWORD>(std::strlen(value) + 1));
  else
    RegDeleteValueA(key, nullptr);
  RegCloseKey(key);
}

// A copy of the module in a folder of its own with the given files.
std::string install(const std::string& hint, bool macros_beside) {
  // Each case passes its own hint, so the module is loaded from a path no other case uses and
  // finds only the files written here.
  const std::string folder = hbtest::make_temp_dir(hint) + "/";
  for (const char* name : {"attachguard.hfp", "libhbmfc.so"})
    fs::copy_file(fs::path(hbtest::out_dir()) / name, folder + name);
  using script = std::pair<const char*, const char*>;  // language, title
  // Both scripts define text 1 with a different wording and leave <PRODUCT> unexpanded, so one
  // title shows both which script was read and which macro file was applied.
  for (const auto& [language, title] : {script{"en", "<PRODUCT> in English"}, script{"de", "<PRODUCT> auf Deutsch"}})
    hbtest::write_file(folder + "attachguard." + language,
                       utf16(std::string("<string table>\r\n1=\"") + title + "\"\r\n</string table>\r\n"));
  // The German section redefines PRODUCT. "Beside" in a title therefore means the general section
  // was used and "Daneben" the language's own. Without this file the expected product name comes
  // from the macros beside the program.
  if (macros_beside)
    hbtest::write_file(folder + "rc_macro.lst",
                       utf16("<macros>\r\nPRODUCT=Beside\r\n</macros>\r\n<de>\r\nPRODUCT=Daneben\r\n</de>\r\n"));
  return folder;
}

// Asks for the title alone through the mask, yet hands over both buffers with their sizes. The
// returned std::string copies the text before the local buffers go away.
std::string title_of(harbelt_plugin* plugin) {
  char name[32] = {}, title[64] = {};
  plugin_info_record info(name, sizeof name, title, sizeof title);
  info.mask = plugin_info_mask::title;
  EXPECT_EQ(plugin->command(plugin_command_set, plugin_command::get_plugin_info, &info, 0), 1);
  return title;
}

TEST(AttachguardStart, TextsInTheLanguageWithTheMacrosBesideTheModuleElseBesideTheProgram) {
  const struct {
    const char* what;
    // Whether engine.dll is in the process while the module starts; the outcome must be right
    // either way.
    bool engine_loaded;
    const char* language;  // null: no value
    bool macros_beside;
    const char* title;
  } cases[] = {
      {"no language value", false, nullptr, true, "Beside in English"},
      {"German in capitals", true, "DE", true, "Daneben auf Deutsch"},
      {"macros beside the program", true, "de", false, "Harbelt Firewall auf Deutsch"},
      // A value that is no language code (it would name another file).
      {"no code", false, "../de", true, "Beside in English"},
      {"too long a code", false, "deutschland", true, "Beside in English"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The engine goes in before the module, so the module meets it already during its own start.
    HMODULE engine = c.engine_loaded ? LoadLibraryA((hbtest::out_dir() + "/engine.dll").c_str()) : nullptr;
    // Checks the precondition in both directions: an engine left loaded by something earlier would
    // make the "without" cases meaningless.
    ASSERT_EQ(GetModuleHandleA("engine.dll") != nullptr, c.engine_loaded);
    // Language and files must be in place before LoadLibraryA, since the module's start-up is what
    // reads them.
    set_language(c.language);
    const std::string folder = install("start" + std::to_string(n++), c.macros_beside);
    HMODULE module = LoadLibraryA((folder + "attachguard.hfp").c_str());
    ASSERT_NE(module, nullptr);
    // The detour through void (*)() keeps compilers from warning about a cast between unrelated
    // function types.
    auto entry = reinterpret_cast<get_harbelt_plugin_fn>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, "get_harbelt_plugin")));
    ASSERT_NE(entry, nullptr);
    harbelt_plugin* plugin = entry();
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(title_of(plugin), c.title);
    // The plug-in's code lies in the module, so the object is released before the library is
    // unloaded. The engine goes last, which lets the next case begin without it.
    plugin->release();
    FreeLibrary(module);
    if (engine) FreeLibrary(engine);
  }
}

// A code fills at most the 10 bytes read with its terminating zero.
TEST(AttachguardStart, LanguageCodesUpToNineCharactersAreUsed) {
  // Nine characters and the zero make exactly 10 bytes, so "abcdefghi" is used; "abcdefghij" would
  // need 11 and falls back to English.
  const struct {
    const char* code;
    const char* title;
  } cases[] = {
      {"x", "Beside in x"},
      {"abcdefgh", "Beside in abcdefgh"},
      {"abcdefghi", "Beside in abcdefghi"},
      {"abcdefghij", "Beside in English"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    set_language(c.code);
    const std::string folder = install("code" + std::to_string(n++), true);
    // The script is written for the overlong code too. Its English title thus proves that the code
    // was refused, not that its file was missing. The macro file has no section for these codes,
    // hence "Beside" in each title.
    hbtest::write_file(folder + "attachguard." + c.code,
                       utf16(std::string("<string table>\r\n1=\"<PRODUCT> in ") + c.code + "\"\r\n</string table>\r\n"));
    HMODULE module = LoadLibraryA((folder + "attachguard.hfp").c_str());
    ASSERT_NE(module, nullptr);
    auto entry = reinterpret_cast<get_harbelt_plugin_fn>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, "get_harbelt_plugin")));
    ASSERT_NE(entry, nullptr);
    harbelt_plugin* plugin = entry();
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(title_of(plugin), c.title);
    plugin->release();
    FreeLibrary(module);
  }
}

// Tells the test of every case; refuses when asked to.
class counting_sink final : public unit_test_sink {
 public:
  // Returns true on every call, so a run is never stopped from here.
  bool notify(uint32_t code, unit_test_position, unit_test* test) override {
    codes.push_back(code);
    tests.push_back(test);
    return true;
  }
  // Both vectors grow together: the same index in each belongs to one notification.
  std::vector<uint32_t> codes;
  std::vector<unit_test*> tests;
};

TEST(AttachguardSelfTest, OneStoreAndLoadTestThatPasses) {
  HMODULE module = LoadLibraryA((hbtest::out_dir() + "/attachguard.hfp").c_str());
  ASSERT_NE(module, nullptr);
  auto entry = reinterpret_cast<get_test_collection_fn>(
      reinterpret_cast<void (*)()>(GetProcAddress(module, "get_test_collection")));
  ASSERT_NE(entry, nullptr);
  unit_test_collection* collection = entry();
  ASSERT_NE(collection, nullptr);
  // A first position without a next one proves that the collection holds exactly one test; the
  // descriptors below are counted the same way.
  unit_test_position at = collection->get_first();
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(collection->get_next(at), nullptr);
  unit_test* test = collection->get_test(at);
  ASSERT_NE(test, nullptr);
  unit_test_position descriptor = test->get_first();
  ASSERT_NE(descriptor, nullptr);
  EXPECT_EQ(test->get_next(descriptor), nullptr);
  const unit_test_name* name = nullptr;
  ASSERT_TRUE(test->get_name(descriptor, &name));
  // Built from pointer and length, so the comparison does not depend on a terminating zero.
  EXPECT_EQ(std::string(name->text, name->length), "[ATTACHGUARD] store&load test");

  counting_sink sink;
  // The sink has to be set before the run to hear of it, and it lives on this stack frame, so the
  // collection is freed before the function ends.
  collection->set_sink(&sink);
  EXPECT_TRUE(collection->run_all());
  const unit_test_result* result = nullptr;
  ASSERT_EQ(test->get_result(descriptor, &result), 1);
  EXPECT_EQ(result->code, 0);
  EXPECT_EQ(result->passed, 1);
  // Comparing whole vectors checks the number of notifications as well as their content: one call,
  // for this test.
  EXPECT_EQ(sink.codes, std::vector<uint32_t>{unit_test_sink_code});
  EXPECT_EQ(sink.tests, std::vector<unit_test*>{test});
  collection->free();
  FreeLibrary(module);
}

}  // namespace
