// The registry's description and icons of a file type, with the module's
// plain icon and "'%s' file" where the registry has none.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "file_protect.h"
#include "file_type_info.h"
#include "hb_test.h"
#include "rule_file.h"

namespace {

namespace fs = std::filesystem;

void set_default(const std::string& key, const std::string& value) {
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyA(HKEY_CLASSES_ROOT, key.c_str(), &k), ERROR_SUCCESS) << key;
  RegSetValueExA(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>(value.size() + 1));
  RegCloseKey(k);
}

// The colour bits of an icon, to tell two pictures apart.
std::string bits_of(HICON icon) {
  ICONINFO info{};
  if (!GetIconInfo(icon, &info)) return {};
  std::string bits(32 * 32 * 4, '\0');
  bits.resize(static_cast<size_t>(GetBitmapBits(info.hbmColor, static_cast<LONG>(bits.size()), bits.data())));
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return bits;
}

// The plug-in module loaded from a folder of its own, for its strings and
// its plain icon.
class AttachguardFileTypes : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = hbtest::make_temp_dir("types") + "/";
    for (const char* name : {"attachguard.hfp", "libhbmfc.so"})
      fs::copy_file(fs::path(hbtest::out_dir()) / name, folder + name);
    module = LoadLibraryA((folder + "attachguard.hfp").c_str());
    ASSERT_NE(module, nullptr);
    using entry_fn = harbelt_plugin* (*)();
    auto entry =
        reinterpret_cast<entry_fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, "get_harbelt_plugin")));
    ASSERT_NE(entry, nullptr);
    plugin = entry();
    strings = static_cast<CFileProtect*>(plugin)->get_resource_instance();
  }
  void TearDown() override {
    if (plugin) plugin->release();
    if (module) FreeLibrary(module);
  }
  std::string folder;
  HMODULE module = nullptr;
  harbelt_plugin* plugin = nullptr;
  HINSTANCE strings = nullptr;
};

TEST_F(AttachguardFileTypes, DescriptionsAndIconsComeFromTheRegistryOrTheModule) {
  // The registered icon is the module's own envelope, not the plain page.
  const std::string icon = folder + "envelope.ico";
  fs::copy_file(fs::path(HB_REFERENCE_DIR) / ".." / ".." / "res" / "attachguard.ico", icon);
  set_default(".tst", "TstFile");
  set_default("TstFile", "Test Document");
  set_default("TstFile\\DefaultIcon", icon + ",0");
  set_default(".one", "OneFile");
  set_default("OneFile", "Second Icon Document");
  set_default("OneFile\\DefaultIcon", icon);  // index 1: a file with one icon has none
  set_default(".env", "EnvFile");
  set_default("EnvFile", "Environment Document");
  set_default("EnvFile\\DefaultIcon", "%SystemRoot%\\page.ico,0");
  set_default(".bare", "BareFile");  // a class without a key of its own
  set_default("Secret", "not a file type");
  HICON plain = nullptr;
  char plain_text[kFileTypeDescriptionSize];
  get_file_type_info(strings, "zzz", plain_text, &plain, nullptr);
  const std::string plain_bits = bits_of(plain);
  ASSERT_FALSE(plain_bits.empty());
  DestroyIcon(plain);
  const struct {
    const char* ext;
    const char* description;
    bool registered_icon;
  } cases[] = {
      {"tst", "Test Document", true},
      {"TST", "Test Document", true},
      {"one", "Second Icon Document", false},
      {"env", "Environment Document", false},
      {"bare", "'bare' file", false},
      {"zzz", "'zzz' file", false},
      {"..\\Secret", "'..\\Secret' file", false},
      {"", "'' file", false},
  };
  for (const auto& c : cases) {
    char description[kFileTypeDescriptionSize];
    std::memset(description, 'x', sizeof description);
    HICON large = reinterpret_cast<HICON>(1), small = reinterpret_cast<HICON>(1);
    get_file_type_info(strings, c.ext, description, &large, &small);
    EXPECT_STREQ(description, c.description) << c.ext;
    EXPECT_NE(large, nullptr) << c.ext;
    EXPECT_NE(small, nullptr) << c.ext;
    EXPECT_NE(large, small) << c.ext;  // each the caller's to destroy
    EXPECT_EQ(bits_of(large) != plain_bits, c.registered_icon) << c.ext;
    DestroyIcon(large);
    DestroyIcon(small);
  }
  // Neither icon asked for; a long type's text is cut within the field.
  char description[kFileTypeDescriptionSize];
  get_file_type_info(strings, std::string(300, 'q').c_str(), description, nullptr, nullptr);
  EXPECT_EQ(std::strlen(description), 249u);
}

// A rule's description field (250 bytes) takes the look-up directly: a
// registered description of any length fills at most that field, ended
// within it; one the look-up cannot read whole gives the formatted text.
TEST_F(AttachguardFileTypes, ALongDescriptionStaysWithinARulesField) {
  set_default(".zzq", "ZzqFile");
  for (size_t length = 248; length <= 256; ++length) {
    SCOPED_TRACE(length);
    set_default("ZzqFile", std::string(length, 'A'));
    // The field, then bytes the look-up must leave alone.
    constexpr size_t kGuard = 16;
    auto field = std::make_unique<char[]>(rule_file::file_descr_size + kGuard);
    std::memset(field.get(), 'x', rule_file::file_descr_size + kGuard);
    HICON small = nullptr;
    get_file_type_info(strings, "zzq", field.get(), nullptr, &small);
    DestroyIcon(small);
    const std::string expected = length <= 254 ? std::string(std::min<size_t>(length, 249), 'A') : "'zzq' file";
    EXPECT_EQ(std::string(field.get(), strnlen(field.get(), rule_file::file_descr_size)), expected);
    EXPECT_LT(strnlen(field.get(), rule_file::file_descr_size), size_t{rule_file::file_descr_size});
    EXPECT_EQ(std::string(field.get() + rule_file::file_descr_size, kGuard), std::string(kGuard, 'x'));
  }
}

}  // namespace
