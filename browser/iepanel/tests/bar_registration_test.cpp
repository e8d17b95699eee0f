// The real iepanel.dll's self-registration in the test's root, as the
// browser stand-in finds it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <windows.h>

#include "bar_registry.h"
#include "hb_test.h"
#include "interfaces/browser_transfer.h"

namespace {

constexpr char kLayoutKey[] = "Software\\Microsoft\\Internet Explorer\\Toolbar\\WebBrowser";
// The button has an id of its own, one digit away from the class id below: 7D22 against 7D21.
constexpr char kButtonKey[] =
    "SOFTWARE\\Microsoft\\Internet Explorer\\Extensions\\{5B3E7D22-8C4A-4F19-A6D2-93E15C0B7A44}";
constexpr char kClassKey[] = "CLSID\\{5B3E7D21-8C4A-4F19-A6D2-93E15C0B7A44}";

std::string module_path() {
  return hbtest::out_dir() + "/iepanel.dll";
}

HRESULT registration(bool unregister) {
  return hb::host::register_module(module_path(), unregister);
}

// A missing key, a missing value, an empty value and one longer than 4096 bytes all come back as
// an empty vector, so callers can't tell them apart. A null name reads the key's default value.
std::vector<BYTE> raw_value(HKEY root, const std::string& key_name, const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, key_name.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  std::vector<BYTE> bytes(4096);
  DWORD size = static_cast<DWORD>(bytes.size()), type = 0;
  const LONG read = RegQueryValueExA(key, name, nullptr, &type, bytes.data(), &size);
  RegCloseKey(key);
  if (read != ERROR_SUCCESS) return {};
  bytes.resize(size);
  return bytes;
}

std::string text_value(HKEY root, const std::string& key, const char* name) {
  const std::vector<BYTE> bytes = raw_value(root, key, name);
  if (bytes.empty()) return "<missing>";
  return std::string(reinterpret_cast<const char*>(bytes.data()));
}

std::vector<BYTE> layout() {
  return raw_value(HKEY_CURRENT_USER, kLayoutKey, "ITBarLayout");
}

// Opens the key without creating it, so it must exist already. A failed ASSERT_EQ returns from
// this helper alone; the calling case runs on.
void set_layout(const std::vector<BYTE>& bytes) {
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kLayoutKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExA(key, "ITBarLayout", 0, REG_BINARY, bytes.data(),
                           static_cast<DWORD>(bytes.size())),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

// What the registration writes, as one text to compare.
std::string registered_state() {
  std::string state;
  const std::string cls = kClassKey;
  for (const auto& [key, name] : std::vector<std::pair<std::string, const char*>>{
           {cls, nullptr},
           {cls + "\\InProcServer32", nullptr},
           {cls + "\\InProcServer32", "ThreadingModel"}})
    state += text_value(HKEY_CLASSES_ROOT, key, name) + "\n";
  for (const char* name :
       {"BandClsID", "CLSID", "Default Visible", "ButtonText", "MenuStatusBar", "HotIcon", "Icon"})
    state += text_value(HKEY_LOCAL_MACHINE, kButtonKey, name) + "\n";
  HKEY key = nullptr;
  // These two keys count by their existence, so they are opened and closed without reading a
  // value.
  for (const char* sub : {"\\Implemented Categories\\{00021493-0000-0000-C000-000000000046}",
                          "\\Instance\\InitPropertyBag"}) {
    const bool there =
        RegOpenKeyExA(HKEY_CLASSES_ROOT, (cls + sub).c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS;
    if (there) RegCloseKey(key);
    state += std::string(sub) + (there ? " there\n" : " missing\n");
  }
  return state;
}

class BarRegistration : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(hb::host::install_browser()); }
  // The cases share the process's root when run in one program: each takes
  // its registration away again.
  void TearDown() override { registration(true); }
};

TEST_F(BarRegistration, RegisteringTwiceGivesTheSameEntriesTheBrowserFinds) {
  ASSERT_EQ(registration(false), S_OK);
  const std::string first = registered_state();
  const std::vector<BYTE> first_layout = layout();
  ASSERT_EQ(registration(false), S_OK) << "a missing Enum is no failure";
  EXPECT_EQ(registered_state(), first);
  EXPECT_EQ(layout(), first_layout);

  const std::string path = module_path();
  // Two equal snapshots would also result if both runs wrote nothing; the literal text rules that
  // out. Its lines follow the order in which registered_state() reads the entries. The module's
  // path appears three times: as the server, and with ",121" for each of the two icons.
  EXPECT_EQ(first,
            "Browser Adjustment\n" + path + "\nApartment\n" + browser_bar_class_id +
                "\n{E0DD6CAB-2D10-11D2-8F1A-0000F87ABD16}\nYes\nBrowser Adjustment\n"
                "Show/Hide Browser Adjustment\n" +
                path + ",121\n" + path +
                ",121\n\\Implemented Categories\\{00021493-0000-0000-C000-000000000046} there\n"
                "\\Instance\\InitPropertyBag there\n");
  auto bars = hb::host::registered_bars();
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_EQ(bars[0].clsid, browser_bar_clsid);
  EXPECT_EQ(hb::host::first_bar_width(browser_bar_clsid), 204);
  ASSERT_TRUE(hb::host::layout_bar().has_value());
  EXPECT_EQ(*hb::host::layout_bar(), browser_bar_clsid);

  ASSERT_EQ(registration(true), S_OK);
  EXPECT_TRUE(hb::host::registered_bars().empty());
  EXPECT_TRUE(hb::host::bar_buttons().empty());
  EXPECT_FALSE(hb::host::layout_bar().has_value()) << "this bar's entry zeroed";
  EXPECT_EQ(hb::host::first_bar_width(browser_bar_clsid), hb::host::kDefaultBarWidth);
}

TEST_F(BarRegistration, LayoutOfAnotherBarOrTooShortIsLeftAlone) {
  ASSERT_EQ(registration(false), S_OK);
  std::vector<BYTE> other = layout();
  ASSERT_EQ(other.size(), 548u);
  const GUID another = {0x11111111, 0x2222, 0x3333, {4, 4, 5, 5, 6, 6, 7, 7}};
  // The bar's class id is the last 16 bytes of the layout: 532 + 16 = 548, the size asserted
  // above. Overwriting it gives the entry to another bar.
  std::memcpy(other.data() + 532, &another, sizeof another);
  set_layout(other);
  ASSERT_EQ(registration(true), S_OK);
  EXPECT_EQ(layout(), other) << "another bar's entry stays";

  // One byte short: an id at 532 would end at 548, past these 547 bytes. Registration must still
  // succeed without changing or lengthening the value.
  const std::vector<BYTE> short_layout(547, 0x5A);
  set_layout(short_layout);
  ASSERT_EQ(registration(false), S_OK);
  EXPECT_EQ(layout(), short_layout);
}

TEST_F(BarRegistration, WithoutTheCategoryTheRegistrationFailsAtItsStep) {
  HKEY categories = nullptr;
  ASSERT_EQ(
      RegOpenKeyExA(HKEY_CLASSES_ROOT, "Component Categories", 0, KEY_ALL_ACCESS, &categories),
      ERROR_SUCCESS);
  // RegDeleteKeyA refuses a key that still has subkeys, so Enum has to go before its category.
  EXPECT_EQ(RegDeleteKeyA(categories, "{00021493-0000-0000-C000-000000000046}\\Enum"),
            ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(categories, "{00021493-0000-0000-C000-000000000046}"), ERROR_SUCCESS);
  RegCloseKey(categories);
  EXPECT_EQ(registration(false), SELFREG_E_CLASS);
  EXPECT_TRUE(hb::host::bar_buttons().empty()) << "the steps after the failing one are not done";
  // The step's text and its reason are searched as one string, so the same step logged with
  // another reason does not pass.
  const std::string log = hbtest::read_file(hbtest::out_dir() + "/iepanel_reg.log");
  EXPECT_NE(log.find("Registry operations; reason: 0x0000000a"), std::string::npos) << log;
}

}  // namespace
