// hb_ctrls as the host loads it in the tests: a copy of the module with its
// language scripts and the product's macros in a folder of the test's own,
// beside list files the test writes, reached by LoadLibraryA and
// GetProcAddress; the message boxes it shows are recorded and answered OK.
#pragma once

#include <gtest/gtest.h>

#include <hb_testing.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "hb_test.h"
#include "interfaces/hb_ctrls.h"

namespace ctrlstest {

class CtrlsModule : public ::testing::Test {
 protected:
  // The module's texts in the machine's language ("" for the default).
  void install(const std::string& service_lst, const std::string& protocls_lst,
               const char* language = "") {
    HbRootPath();
    folder = hbtest::make_temp_dir("hb_ctrls") + "/";
    for (const char* file : {"hb_ctrls.dll", "hb_ctrls.en", "hb_ctrls.de", "rc_macro.lst"})
      std::filesystem::copy_file(hbtest::out_dir() + "/" + file, folder + file);
    hbtest::write_file(folder + "service.lst", service_lst);
    hbtest::write_file(folder + "protocls.lst", protocls_lst);
    set_language(language);  // also "" over what an earlier test left
    HbTestReset(HB_RESET_MESSAGE_BOXES | HB_RESET_DEBUG_OUTPUT);
    module = LoadLibraryA((folder + "hb_ctrls.dll").c_str());
    ASSERT_NE(module, nullptr);
  }
  // The module with the list files it ships.
  void install_shipped() {
    install(hbtest::read_file(hbtest::out_dir() + "/service.lst"),
            hbtest::read_file(hbtest::out_dir() + "/protocls.lst"));
  }
  void TearDown() override {
    if (module) FreeLibrary(module);
  }
  static void set_language(const char* code) {
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Quellor\\Harbelt Firewall\\Language", 0, nullptr,
                    0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(code),
                   static_cast<DWORD>(strlen(code) + 1));
    RegCloseKey(key);
  }
  template <class F>
  F export_of(const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
  }
  // The texts of the boxes shown since the last call, and their titles.
  std::vector<std::string> boxes(std::vector<std::string>* titles = nullptr) {
    std::vector<std::string> texts;
    for (int i = 0; i < HbMessageBoxCount(); ++i) {
      HB_MSGBOX_RECORD record{};
      HbMessageBoxGet(i, &record);
      texts.emplace_back(record.text);
      if (titles) titles->emplace_back(record.caption);
    }
    HbTestReset(HB_RESET_MESSAGE_BOXES);
    return texts;
  }

  std::string folder;
  HMODULE module = nullptr;
};

}  // namespace ctrlstest
