// The application extension cache over file classes in the test's registry:
// descriptions, the raw setting, reverse look-up, caching and clearing.
#include <gtest/gtest.h>

#include <string>

#include "caches/lookup_caches.h"
#include "log_fixture.h"

namespace logtest {
namespace {

// Sets the default value of a key under HKEY_CLASSES_ROOT.
void set_class_text(const std::string& key, const char* text) {
  HKEY handle = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                            &handle, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                 static_cast<DWORD>(std::strlen(text) + 1));
  RegCloseKey(handle);
}

class AppExtCache : public LogModule {
 protected:
  void SetUp() override {
    LogModule::SetUp();
    set_class_text(".hbtxt", "hbtxtfile");
    set_class_text("hbtxtfile", "Text Document");
    set_class_text(".hbhtm", "hbhtmlfile");
    set_class_text(".hbhtml", "hbhtmlfile");
    set_class_text("hbhtmlfile", "Web Page");
    set_class_text(".hbnodesc", "hbnodescfile");
  }
  void TearDown() override {
    for (const char* key : {".hbtxt", "hbtxtfile", ".hbhtm", ".hbhtml", "hbhtmlfile", ".hbnodesc"})
      RegDeleteKeyA(HKEY_CLASSES_ROOT, key);
    LogModule::TearDown();
  }
  std::string text(const char* extension) {
    return get_app_ext_cache().get_text(extension, nullptr).c_str();
  }
  std::string key(const char* display) {
    return get_app_ext_cache().find_key(display, nullptr).c_str();
  }
};

// An extension in any case, with or without its dot, is one item; unknown
// classes and classes without a text show the extension.
TEST_F(AppExtCache, DescriptionsFromTheFileClasses) {
  struct text_case {
    const char* extension;
    const char* text;
  };
  const text_case cases[] = {
      {"hbtxt", "Text Document"}, {".HbTxt", "Text Document"}, {".hbhtm", "Web Page"},
      {"HBNODESC", ".hbnodesc"},  {"hbunknown", ".hbunknown"}, {"", ""},
  };
  for (const text_case& c : cases) EXPECT_EQ(text(c.extension), c.text) << c.extension;
  EXPECT_EQ(get_app_ext_cache().count(), 4);
  HICON icon = reinterpret_cast<HICON>(1);
  get_app_ext_cache().get_text(".hbtxt", &icon);
  EXPECT_EQ(icon, nullptr);
}

// "ShowRawAppExtesion" decides the display text and which text find_key
// takes, kept until a profile is written.
TEST_F(AppExtCache, TheRawSettingChoosesTheDisplayText) {
  EXPECT_EQ(text("hbtxt"), "Text Document");
  EXPECT_EQ(setting("ShowRawAppExtesion"), "no");
  EXPECT_EQ(key("Text Document"), ".hbtxt");
  EXPECT_EQ(key(".hbtxt"), "");
  set_setting("ShowRawAppExtesion", "true");
  EXPECT_EQ(text("HBTXT"), ".hbtxt");
  EXPECT_EQ(key(".hbtxt"), ".hbtxt");
  EXPECT_EQ(key("Text Document"), "");
  EXPECT_EQ(key(".HBTXT"), "");  // compared exactly
  EXPECT_EQ(setting("ShowRawAppExtesion"), "true");
}

// A description two extensions share finds the one looked up last.
TEST_F(AppExtCache, ASharedDescriptionFindsTheNewestExtension) {
  EXPECT_EQ(text("hbhtm"), "Web Page");
  EXPECT_EQ(key("Web Page"), ".hbhtm");
  EXPECT_EQ(text("hbhtml"), "Web Page");
  EXPECT_EQ(key("Web Page"), ".hbhtml");
  EXPECT_EQ(text("hbhtm"), "Web Page");
  EXPECT_EQ(key("Web Page"), ".hbhtml");
}

// The registry is read once per extension until the caches are cleared.
TEST_F(AppExtCache, ItemsStayUntilTheCachesAreCleared) {
  EXPECT_EQ(text("hbtxt"), "Text Document");
  set_class_text("hbtxtfile", "Plain Text");
  EXPECT_EQ(text("hbtxt"), "Text Document");
  clear_lookup_caches();
  EXPECT_EQ(get_app_ext_cache().count(), 0);
  EXPECT_EQ(key("Text Document"), "");
  EXPECT_EQ(text("hbtxt"), "Plain Text");
}

}  // namespace
}  // namespace logtest
