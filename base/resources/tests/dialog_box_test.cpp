// DialogBoxParamA shows a module's dialog as the start-up translated and
// laid it out.
#include <gtest/gtest.h>

#include <string>

#include <windows.h>
#include <hb_testing.h>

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

struct seen {
  std::string caption, check, cancel;
  RECT check_box{}, name{}, dialog{};
};

std::string text_of(HWND window) {
  char buffer[256] = {};
  GetWindowTextA(window, buffer, sizeof buffer);
  return buffer;
}

BOOL look_and_close(void* ctx, HWND dialog, int) {
  auto* s = static_cast<seen*>(ctx);
  s->caption = text_of(dialog);
  s->check = text_of(GetDlgItem(dialog, IDC_LOG));
  s->cancel = text_of(GetDlgItem(dialog, IDCANCEL));
  GetWindowRect(GetDlgItem(dialog, IDC_LOG), &s->check_box);
  GetWindowRect(GetDlgItem(dialog, IDC_NAME), &s->name);
  GetClientRect(dialog, &s->dialog);
  EndDialog(dialog, 7);
  return FALSE;
}

INT_PTR CALLBACK dialog_proc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

seen show(const char* language) {
  set_language(language);
  seen s;
  HMODULE module = LoadLibraryA((hbtest::test_dir() + "/rcmod.dll").c_str());
  EXPECT_NE(module, nullptr);
  HbSetDialogHandler(look_and_close, &s);
  EXPECT_EQ(DialogBoxParamA(module, MAKEINTRESOURCEA(IDD_SETTINGS), nullptr, dialog_proc, 0), 7);
  HbSetDialogHandler(nullptr, nullptr);
  FreeLibrary(module);
  return s;
}

TEST(dialog_box, shows_the_german_dialog_with_its_texts_and_grown_controls) {
  seen s = show("de");
  EXPECT_EQ(s.caption, "Harbelt Firewall-Einstellungen");
  EXPECT_EQ(s.check, "Alle Verbindungen protokollieren");
  EXPECT_EQ(s.cancel, "Abbrechen");
  // The check box grew past its 40 units; the edit field kept its width.
  EXPECT_GT(s.check_box.right - s.check_box.left, (s.name.right - s.name.left) * 40 / 150);
}

TEST(dialog_box, shows_the_english_dialog_with_the_product_name) {
  seen s = show("en");
  EXPECT_EQ(s.caption, "Harbelt Firewall Settings");
  EXPECT_EQ(s.check, "Log");
  EXPECT_EQ(s.cancel, "Cancel");
}

}  // namespace
