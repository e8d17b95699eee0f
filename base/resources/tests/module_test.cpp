// A module built with resources translates them at load: the platform's
// resource functions then return the texts of the registry's language.
#include <gtest/gtest.h>

#include <string>

#include <windows.h>
#include <hb_platform_ext.h>

#include "base/resources/dialog_data.h"
#include "base/resources/module_resources.h"
#include "hb_test.h"
#include "module/rcmod_ids.h"

namespace {

void set_language(const char* code) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Quellor\\Harbelt Firewall\\Language", 0, nullptr, 0,
                            KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(code), DWORD(strlen(code) + 1));
  RegCloseKey(key);
}

HMODULE load_module() { return LoadLibraryA((hbtest::test_dir() + "/rcmod.dll").c_str()); }

std::string string_of(HMODULE module, UINT id) {
  char buffer[256] = {};
  LoadStringA(module, id, buffer, sizeof buffer);
  return buffer;
}

struct menu_texts {
  std::string popup, open, exit;
};

menu_texts menu_of(HMODULE module) {
  menu_texts t;
  HMENU menu = LoadMenuA(module, MAKEINTRESOURCEA(IDM_MAIN));
  if (!menu) return t;
  char buffer[128] = {};
  GetMenuStringA(menu, 0, buffer, sizeof buffer, MF_BYPOSITION);
  t.popup = buffer;
  HMENU file = GetSubMenu(menu, 0);
  GetMenuStringA(file, ID_FILE_OPEN, buffer, sizeof buffer, MF_BYCOMMAND);
  t.open = buffer;
  GetMenuStringA(file, ID_FILE_EXIT, buffer, sizeof buffer, MF_BYCOMMAND);
  t.exit = buffer;
  DestroyMenu(menu);
  return t;
}

// The dialog template as the platform's resource functions find it.
bool dialog_of(HMODULE module, _dialog_data& dialog) {
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(IDD_SETTINGS), RT_DIALOG);
  if (!found) return false;
  const void* bytes = LockResource(LoadResource(module, found));
  return bytes && dialog.read(static_cast<const BYTE*>(bytes), SizeofResource(module, found));
}

_dialog_item_data* control(_dialog_data& dialog, int index) {
  auto* n = dialog.items.first;
  while (n && index--) n = n->next;
  return n ? n->data : nullptr;
}

std::string narrow(const std::u16string& s) {
  int n = WideCharToMultiByte(CP_ACP, 0, s.data(), int(s.size()), nullptr, 0, nullptr, nullptr);
  std::string out(size_t(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, s.data(), int(s.size()), out.data(), n, nullptr, nullptr);
  return out;
}

TEST(module_resources, german_from_the_registry_translates_strings_menus_and_dialogs) {
  set_language("de");
  HMODULE module = load_module();
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(string_of(module, IDS_WELCOME), "Willkommen bei Harbelt Firewall");
  EXPECT_EQ(string_of(module, IDS_COMPANY), "Quellor Aktualisierung");
  EXPECT_EQ(string_of(module, IDS_ONLY_EN), "Only in English");
  // Its arguments come in another order: the original stays.
  EXPECT_EQ(string_of(module, IDS_RECORDS), "%d records in %s");

  menu_texts menu = menu_of(module);
  EXPECT_EQ(menu.popup, "&Datei");
  EXPECT_EQ(menu.open, "Ö&ffnen");
  EXPECT_EQ(menu.exit, "Harbelt Firewall &beenden");

  _dialog_data dialog{res_id(IDD_SETTINGS)};
  ASSERT_TRUE(dialog_of(module, dialog));
  EXPECT_EQ(narrow(dialog.caption.text), "Harbelt Firewall-Einstellungen");
  _dialog_item_data* label = control(dialog, 0);
  _dialog_item_data* edit = control(dialog, 1);
  _dialog_item_data* check = control(dialog, 2);
  _dialog_item_data* cancel = control(dialog, 4);
  ASSERT_TRUE(label && edit && check && cancel);
  EXPECT_EQ(narrow(label->text.text), "Vollständiger Benutzername:");
  EXPECT_EQ(narrow(cancel->text.text), "Abbrechen");
  // The longer texts made room for themselves.
  EXPECT_GT(label->rect.cx, 30);
  EXPECT_GT(edit->rect.x, label->rect.x + label->rect.cx);
  EXPECT_EQ(edit->rect.cx, 150);  // an edit field moves without shrinking
  EXPECT_GT(check->rect.cx, 40);
  EXPECT_GT(dialog.rect.cx, 200);
  FreeLibrary(module);
}

// Where the platform finds a resource of the module.
const BYTE* resource_address(HMODULE module, LPCSTR name, LPCSTR type, DWORD* size) {
  HRSRC found = FindResourceA(module, name, type);
  if (!found) return nullptr;
  *size = SizeofResource(module, found);
  return static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
}

TEST(module_resources, german_strings_that_outgrow_the_area_still_load_from_the_overflow_block) {
  set_language("de");
  HMODULE module = load_module();
  ASSERT_NE(module, nullptr);
  DWORD rva = 0, area_size = 0;
  ASSERT_TRUE(HbGetResourceDirectoryEntry(module, &rva, &area_size));
  const BYTE* area = reinterpret_cast<const BYTE*>(module) + rva;
  auto in_area = [&](const BYTE* p) { return p >= area && p < area + area_size; };

  char buffer[4096] = {};
  std::string words;
  while (words.size() < 1200) words += "Diese lange Meldung füllt den Ressourcenbereich des Moduls ";
  for (UINT id = IDS_LONG_FIRST; id <= IDS_LONG_LAST; ++id) {
    ASSERT_GT(LoadStringA(module, id, buffer, sizeof buffer), 900) << id;
    EXPECT_EQ(std::string(buffer), words.substr(0, std::string(buffer).size())) << id;
  }
  DWORD size = 0;
  const BYTE* strings = resource_address(module, MAKEINTRESOURCEA(IDS_WELCOME / 16 + 1), RT_STRING, &size);
  const BYTE* blob = resource_address(module, MAKEINTRESOURCEA(IDR_BLOB), RT_RCDATA, &size);
  const BYTE* menu = resource_address(module, MAKEINTRESOURCEA(IDM_MAIN), RT_MENU, &size);
  ASSERT_TRUE(strings && blob && menu);
  EXPECT_TRUE(in_area(menu));      // leading resources stay
  EXPECT_FALSE(in_area(strings));  // the grown block and everything after it moved
  EXPECT_FALSE(in_area(blob));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(blob) % 4, 0u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(blob)), "blob");
  EXPECT_EQ(string_of(module, IDS_WELCOME), "Willkommen bei Harbelt Firewall");
  FreeLibrary(module);
}

TEST(module_resources, unloading_after_an_overflow_frees_the_block_through_a_live_object) {
  // The module's loader is built without optimisation: a memory object
  // destroyed before the resource set would be called without its class
  // (the process would stop with a pure virtual call).
  set_language("de");
  HMODULE module = LoadLibraryA((hbtest::test_dir() + "/rcmod_debug.dll").c_str());
  ASSERT_NE(module, nullptr);
  char buffer[4096] = {};
  ASSERT_GT(LoadStringA(module, IDS_LONG_FIRST, buffer, sizeof buffer), 900);
  EXPECT_TRUE(FreeLibrary(module));
}

TEST(module_resources, english_reads_the_english_script_with_the_product_macros) {
  set_language("EN");  // lower-cased
  HMODULE module = load_module();
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(string_of(module, IDS_WELCOME), "Welcome to Harbelt Firewall");
  EXPECT_EQ(string_of(module, IDS_COMPANY), "Quellor Update");
  EXPECT_EQ(menu_of(module).exit, "E&xit Harbelt Firewall");
  DWORD size = 0;
  const BYTE* blob = resource_address(module, MAKEINTRESOURCEA(IDR_BLOB), RT_RCDATA, &size);
  ASSERT_NE(blob, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(blob), size), std::string("blob\0\0", 6));
  _dialog_data dialog{res_id(IDD_SETTINGS)};
  ASSERT_TRUE(dialog_of(module, dialog));
  EXPECT_EQ(narrow(dialog.caption.text), "Harbelt Firewall Settings");
  // The texts did not change: the layout stays as built.
  EXPECT_EQ(control(dialog, 0)->rect, (dlg_rect{7, 9, 30, 8}));
  EXPECT_EQ(control(dialog, 1)->rect, (dlg_rect{40, 7, 150, 12}));
  FreeLibrary(module);
}

TEST(module_resources, a_language_without_script_keeps_the_module_texts_with_macros_expanded) {
  set_language("fr");
  HMODULE module = load_module();
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(string_of(module, IDS_WELCOME), "Welcome to Harbelt Firewall");
  EXPECT_EQ(menu_of(module).popup, "&File");
  FreeLibrary(module);
}

TEST(module_resources, only_plain_language_codes_are_taken_from_the_registry) {
  const struct {
    const char* stored;
    const char* used;
  } cases[] = {{"de", "de"}, {"DE", "de"}, {"pt-br", "pt-br"}, {"zh_tw", "zh_tw"},        {"", "en"},
               {"../../x", "en"}, {"de/..", "en"}, {"a b", "en"},  {"abcdefghij", "en"}, {"abcdefghi", "abcdefghi"}};
  for (const auto& c : cases) {
    set_language(c.stored);
    EXPECT_EQ(read_language_code(), c.used) << c.stored;
  }
}

TEST(module_resources, a_module_without_resource_area_is_not_rewritten) {
  // The test program itself carries no resources.
  _resource_set set;
  EXPECT_EQ(set.rebuild_module_resources(GetModuleHandleA(nullptr)), nullptr);
  EXPECT_FALSE(set.load(GetModuleHandleA(nullptr), "de"));
  EXPECT_STREQ(set.language(), "de");
}

TEST(module_resources, a_missing_language_key_reads_as_en) { EXPECT_EQ(read_language_code(), "en"); }

}  // namespace
