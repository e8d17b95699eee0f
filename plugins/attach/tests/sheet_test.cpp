// attachguard's properties sheet (code 35) with its rule page and the new
// file type dialog, driven as a person would: Cancel leaves the plug-in's
// rules as they were, OK pushes and stores the page's; New refuses a listed
// type, Remove moves the selection, Default reads the host's configuration
// (or keeps the list without one) and gives every rule both actions.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <commctrl.h>
#include <prsht.h>
#include <windows.h>

#include "hb_dialog_steps.h"
#include "hb_input.h"
#include "hb_pictures.h"
#include "hb_test.h"
#include "hb_testing.h"
#include "host_services.h"
#include "interfaces/harbelt_plugin.h"
#include "plugin_host.h"

namespace {

namespace fs = std::filesystem;

using hbtest::box_answers;
using hbtest::click;
using hbtest::dialog_steps;
using hbtest::page_of;
using hbtest::title_of;

std::vector<std::string> rows_of(HWND list) {
  std::vector<std::string> rows;
  const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    char text[64] = {};
    LVITEMA item{};
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    rows.push_back(text);
  }
  return rows;
}

int selected(HWND list) {
  return static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void select(HWND list, int index) {
  LVITEMA item{};
  item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

// A host without any service: Default finds no configuration.
struct bare_host : harbelt_core {
  void notify(const GUID&, int, const void*, uint32_t) override {}
  void* get_plugin(const GUID&, const GUID&) override { return nullptr; }
  int32_t query(int, const void*, uint32_t, void* output, uint32_t size) override {
    const uint32_t allowed = 1;
    if (output && size >= 4) std::memcpy(output, &allowed, sizeof allowed);
    return 1;
  }
};

class AttachguardSheet : public ::testing::Test {
 protected:
  void open(harbelt_core* host) {
    folder = hbtest::make_temp_dir("sheet") + "/";
    for (const char* name : {"attachguard.hfp", "libhbmfc.so"})
      fs::copy_file(fs::path(hbtest::out_dir()) / name, folder + name);
    module = LoadLibraryA((folder + "attachguard.hfp").c_str());
    ASSERT_NE(module, nullptr);
    auto entry = reinterpret_cast<get_harbelt_plugin_fn>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, "get_harbelt_plugin")));
    plugin = entry();
    ASSERT_NE(plugin, nullptr);
    send(plugin_command::attach, host);
    ini = folder + "host.exe";
    std::ofstream(folder + "host.ini") << "[AttachmentFilter]\nEnablePlugin=1\n[AttachmentFilter\\Rules]\n"
                                          "\"exe\", \"Program\", 0, 1\n\"vbs\", \"Script\", 0, 2\n";
    ASSERT_EQ(send(plugin_command::load_ini_settings, ini.data()), 1);
  }
  void TearDown() override {
    if (!plugin) return;
    send(plugin_command::detach, nullptr);
    plugin->release();
    FreeLibrary(module);
  }
  int send(int code, void* data, int kind = 0) { return plugin->command(plugin_command_set, code, data, kind); }
  // The plug-in's rules as its .ini form writes them.
  std::vector<std::string> stored_rules() {
    EXPECT_EQ(send(plugin_command::store_ini_settings, ini.data()), 1);
    std::vector<char> block(4096, '\0');
    GetPrivateProfileSectionA("AttachmentFilter\\Rules", block.data(), static_cast<DWORD>(block.size()),
                              (folder + "host.ini").c_str());
    std::vector<std::string> lines;
    for (const char* line = block.data(); *line; line += std::strlen(line) + 1) lines.emplace_back(line);
    return lines;
  }
  // Code 35 without a parent; its answer.
  int properties() {
    HWND parent = nullptr;
    return send(plugin_command::open_properties, &parent);
  }

  std::string folder, ini;
  HMODULE module = nullptr;
  harbelt_plugin* plugin = nullptr;
};

const std::vector<std::string> kStarting = {"\"exe\", \"Program\", 0, 1", "\"vbs\", \"Script\", 0, 2"};

// The space key in the action list flips the focused action (Rename) of
// the selected type.
void flip_rename_of_vbs(HWND sheet) {
  HWND page = page_of(sheet);
  select(GetDlgItem(page, 1009), 1);
  SendMessageA(GetDlgItem(page, 1011), WM_CHAR, VK_SPACE, 0);
}

TEST_F(AttachguardSheet, CancelLeavesThePluginsRulesAndOkTakesThePages) {
  host_services host(hbtest::make_temp_dir("config"));
  open(&host);
  std::vector<std::string> rows;
  std::vector<bool> enabled;
  for (int button : {PSBTN_CANCEL, PSBTN_OK}) {
    dialog_steps steps({{"E-mail", [&](HWND sheet) {
                           HWND page = page_of(sheet);
                           rows = rows_of(GetDlgItem(page, 1009));
                           enabled = {IsWindowEnabled(GetDlgItem(page, 4000)) != 0,
                                      IsWindowEnabled(GetDlgItem(page, 1011)) != 0};
                           flip_rename_of_vbs(sheet);
                           PostMessageA(sheet, PSM_PRESSBUTTON, static_cast<WPARAM>(button), 0);
                         }}});
    EXPECT_EQ(properties(), 1);
    EXPECT_TRUE(steps.all_done());
    EXPECT_EQ(rows, (std::vector<std::string>{"EXE", "VBS"}));
    EXPECT_EQ(enabled, (std::vector<bool>{true, true}));
    if (button == PSBTN_CANCEL) {
      EXPECT_EQ(stored_rules(), kStarting);
    }
  }
  // The page named the types as the registry (here: nothing) describes them.
  EXPECT_EQ(stored_rules(),
            (std::vector<std::string>{"\"exe\", \"'exe' file\", 0, 1", "\"vbs\", \"'vbs' file\", 0, 3"}));
}

TEST_F(AttachguardSheet, NewRemoveAndDefaultFromTheHostsConfiguration) {
  host_services host(hbtest::make_temp_dir("config"));
  open(&host);
  // The host's configuration holds the two rules.
  ASSERT_EQ(send(plugin_command::store_settings, nullptr), 1);
  box_answers boxes({IDOK, IDYES});
  std::vector<std::string> during;
  dialog_steps steps({
      {"E-mail", [](HWND sheet) { click(page_of(sheet), 1014); }},
      {"File Type",
       [&](HWND dialog) {
         SetDlgItemTextA(dialog, 1004, ".ppt");
         char text[64] = {};
         GetDlgItemTextA(dialog, 1004, text, sizeof text);
         during.push_back(text);
         GetDlgItemTextA(dialog, 1008, text, sizeof text);
         during.push_back(text);
         SetDlgItemTextA(dialog, 1004, "");
         during.push_back(IsWindowEnabled(GetDlgItem(dialog, IDOK)) ? "ok enabled" : "ok disabled");
         GetDlgItemTextA(dialog, 1008, text, sizeof text);
         during.push_back(text);
         SetDlgItemTextA(dialog, 1004, "ppt");
         click(dialog, IDOK);
       }},
      {"E-mail",
       [&](HWND sheet) {
         HWND list = GetDlgItem(page_of(sheet), 1009);
         for (const auto& row : rows_of(list)) during.push_back(row);
         during.push_back(std::to_string(selected(list)));
         click(page_of(sheet), 1014);
       }},
      {"File Type",
       [](HWND dialog) {
         SetDlgItemTextA(dialog, 1004, "Exe");
         click(dialog, IDOK);
       }},
      {"E-mail",
       [&](HWND sheet) {
         HWND page = page_of(sheet);
         HWND list = GetDlgItem(page, 1009);
         for (const auto& row : rows_of(list)) during.push_back(row);
         click(page, 1013);  // the last goes: its predecessor is selected
         during.push_back(std::to_string(selected(list)));
         click(page, 1015);
         for (const auto& row : rows_of(list)) during.push_back(row);
         PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
       }},
  });
  EXPECT_EQ(properties(), 1);
  EXPECT_TRUE(steps.all_done());
  EXPECT_EQ(during, (std::vector<std::string>{"ppt", "'ppt' file", "ok disabled", "No extensions specified", "EXE",
                                              "VBS", "PPT", "2", "EXE", "VBS", "PPT", "1", "EXE", "VBS"}));
  EXPECT_EQ(boxes.texts, (std::vector<std::string>{
                             "Attachment Quarantine: The specified file type is already on the list.",
                             "Attachment Quarantine: Do you want to reset to default file type list?"}));
  EXPECT_EQ(stored_rules(), kStarting);
}

TEST_F(AttachguardSheet, DefaultWithoutAConfigurationGivesEveryRuleBothActions) {
  bare_host host;
  open(&host);
  box_answers boxes({IDYES});
  std::vector<std::string> rows;
  dialog_steps steps({{"E-mail", [&](HWND sheet) {
                         click(page_of(sheet), 1015);
                         rows = rows_of(GetDlgItem(page_of(sheet), 1009));
                         PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
                       }}});
  EXPECT_EQ(properties(), 1);
  EXPECT_TRUE(steps.all_done());
  EXPECT_EQ(rows, (std::vector<std::string>{"EXE", "VBS"}));
  EXPECT_EQ(stored_rules(),
            (std::vector<std::string>{"\"exe\", \"'exe' file\", 0, 3", "\"vbs\", \"'vbs' file\", 0, 3"}));
}

// The rule description as the page's loop leaves it: after three
// selections it shows the selected rule's description alone, and after
// Remove and Default the rule left, with nothing of the texts before.
TEST_F(AttachguardSheet, TheRuleDescriptionShowsTheSelectedRuleAlone) {
  bare_host host;
  open(&host);
  box_answers boxes({IDYES});
  hbtest::picture selections, remove_and_default;
  dialog_steps steps({{"E-mail", [&](HWND sheet) {
                         HWND page = page_of(sheet);
                         HWND list = GetDlgItem(page, 1009), description = GetDlgItem(page, 1012);
                         // What the loop paints between a person's clicks.
                         const auto paint = [page] {
                           RedrawWindow(page, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
                         };
                         paint();
                         for (int row : {1, 0, 1}) {
                           select(list, row);
                           paint();
                         }
                         selections = hbtest::picture_of(description);
                         click(page, 1013);
                         paint();
                         click(page, 1015);
                         paint();
                         remove_and_default = hbtest::picture_of(description);
                         PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
                       }}});
  EXPECT_EQ(properties(), 1);
  EXPECT_TRUE(steps.all_done());
  EXPECT_TRUE(hbtest::picture_matches_reference(selections, "rule_description_vbs"));
  EXPECT_TRUE(hbtest::picture_matches_reference(remove_and_default, "rule_description_exe_both"));
}

// The installation's default configuration: a fresh root starts from it,
// so the host hands attachguard its rules, and Default brings them back
// after the user removed one.
TEST_F(AttachguardSheet, AFreshRootStartsFromTheInstalledDefaultsAndDefaultRestoresThem) {
  const std::vector<std::string> kDefaults = {"EXE", "COM", "BAT", "CMD", "PIF", "SCR", "VBS", "VBE", "JS",
                                              "JSE", "WSF", "WSH", "HTA", "LNK", "REG", "SHS", "CPL", "MSI"};
  host_services host(hbtest::make_temp_dir("config"));
  ASSERT_TRUE(host.config.load_default(hbtest::out_dir() + "/harbelt_default.dat"));
  EXPECT_TRUE(host.config.starts_from_default());
  folder = hbtest::make_temp_dir("sheet") + "/";
  for (const char* name : {"attachguard.hfp", "libhbmfc.so"})
    fs::copy_file(fs::path(hbtest::out_dir()) / name, folder + name);
  hosted_plugin hosted;
  std::string why;
  ASSERT_TRUE(load_plugin(folder + "attachguard.hfp", host, hosted, why)) << why;
  module = hosted.module;
  plugin = hosted.plugin;
  box_answers boxes({IDYES});
  std::vector<std::string> first, removed, restored;
  dialog_steps steps({{"E-mail", [&](HWND sheet) {
                         HWND page = page_of(sheet);
                         HWND list = GetDlgItem(page, 1009);
                         first = rows_of(list);
                         select(list, 0);
                         click(page, 1013);
                         removed = rows_of(list);
                         click(page, 1015);
                         restored = rows_of(list);
                         PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
                       }}});
  EXPECT_EQ(properties(), 1);
  EXPECT_TRUE(steps.all_done());
  EXPECT_EQ(first, kDefaults);
  EXPECT_EQ(removed, std::vector<std::string>(kDefaults.begin() + 1, kDefaults.end()));
  EXPECT_EQ(restored, kDefaults);
}

}  // namespace
