// The engine's dialogs as the host and the viewer reach them: plug-in
// commands 336 and 337 and the module's dialogs behind the exports.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include <windows.h>

#include "dialogs/engine_dialogs.h"
#include "engine_fixture.h"
#include "engine_resources.h"
#include "interfaces/engine_commands.h"
#include "interfaces/harbelt_ids.h"
#include "interfaces/harbelt_plugin.h"
#include "resource_ids.h"

namespace {

using enginetest::click;
using enginetest::dialog_driver;

// Reaches the engine's modal dialogs by plug-in command, by the database object's own methods and
// by an exported function, and checks the answer each route gives. A call that shows a dialog
// blocks in its modal loop, so a dialog_driver has to exist before the call and end the dialog
// from inside it. What a dialog saved is then read back from the settings file in the test's
// folder. The start-up repair is the exception: its dialog ends without a driver.
class EngineDialogs : public enginetest::Engine {
 protected:
  void SetUp() override {
    Engine::SetUp();
    enginetest::use_engine_resources();
  }
  // Runs an engine command whose dialog the driver ends with button.
  int run_command(int code, int button, std::string& caption) {
    dialog_driver driver([&](HWND d, int) {
      char text[128] = {};
      GetWindowTextA(d, text, sizeof text);
      caption = text;
      click(d, button);
      return false;
    });
    // The command gets the address of the window handle, tagged command_data::window, and not the
    // handle itself; the handle is null here.
    HWND parent = nullptr;
    return db->command(engine_plugin_id, code, &parent, command_data::window);
  }
};

TEST_F(EngineDialogs, CommandsOpenTheRepairAndCleanupSettings) {
  struct {
    int code, button, answer;
    const char* caption;
  } const cases[] = {
      {engine_command::repair_dialog, IDCANCEL, 0, "Database Repair"},
      {engine_command::repair_dialog, IDOK, 1, "Database Repair"},
      {engine_command::cleanup_settings, IDCANCEL, 0, "Log Cleanup Setting"},
      {engine_command::cleanup_settings, IDOK, 1, "Log Cleanup Setting"},
  };
  for (const auto& c : cases) {
    std::string caption;
    EXPECT_EQ(run_command(c.code, c.button, caption), c.answer) << c.code;
    EXPECT_EQ(caption, c.caption);
  }
  EXPECT_EQ(ini("Repair", "RepairOnStartup"), "yes");
  EXPECT_EQ(ini("Repair", "Type"), "1");
  EXPECT_NE(ini("Cleaner", "CleanerMode"), "<none>");
}

TEST_F(EngineDialogs, ThePrimaryFaceRunsTheRepairDialogAndGivesThePluginInformation) {
  // The answers run opposite to the command's: OK gives 0 here and 1 there.
  for (const auto& [button, answer] : {std::pair{IDOK, 0}, std::pair{IDCANCEL, 1}}) {
    // The init capture makes a copy of button, because C++17 doesn't let a lambda capture a
    // structured binding by name.
    dialog_driver driver([&, button = button](HWND d, int) {
      click(d, button);
      return false;
    });
    EXPECT_EQ(db->show_repair_dialog(nullptr, 0), answer);
  }
  for (int32_t reserved : {db->reserved_operation(1, 2), db->reserved_operation2(3), db->reserved_operation3(4)})
    EXPECT_EQ(reserved, 0);
  char short_name[8] = {}, title[32] = {};
  plugin_info_record record(short_name, sizeof short_name, title, sizeof title);
  EXPECT_EQ(db->get_info(&record), 1);
  EXPECT_STREQ(short_name, "Data");
  EXPECT_STREQ(title, "Data Management");
  EXPECT_EQ(db->get_info(nullptr), 0);
}

TEST_F(EngineDialogs, TheExportsReachTheSameDialogs) {
  std::string caption;
  dialog_driver driver([&](HWND d, int) {
    char text[128] = {};
    GetWindowTextA(d, text, sizeof text);
    caption = text;
    click(d, IDCANCEL);
    return false;
  });
  EXPECT_EQ(run_engine_cleaner_options(nullptr), IDCANCEL);
  EXPECT_EQ(caption, "Log Cleanup Setting");
}

TEST_F(EngineDialogs, AStartUpRepairRunsTheProgressDialogOverTheDatabase) {
  open();
  ASSERT_EQ(db->close_connection(), 0);
  set_ini("Repair", "RepairOnStartup", "yes");
  // "2" is the Type the repair dialog saves when IDC_CREATE_ON_STARTUP is chosen.
  set_ini("Repair", "Type", "2");
  set_ini("Repair", "ErrorDetect", "yes");
  db->info.client_registered = 1;  // repairs wait for a client
  ASSERT_EQ(db->open_connection(), 0);
  EXPECT_EQ(ini("Repair", "RepairOnStartup"), "no");
  EXPECT_EQ(ini("Repair", "ErrorDetect"), "no");
}

}  // namespace
