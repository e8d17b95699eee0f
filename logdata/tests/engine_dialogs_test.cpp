// The engine's dialogs as the host and the viewer reach them: plug-in
// commands 336 and 337 and the module's dialogs behind the exports.
#include <gtest/gtest.h>

#include <string>

#include <windows.h>

#include "dialogs/engine_dialogs.h"
#include "engine_fixture.h"
#include "engine_resources.h"
#include "interfaces/engine_commands.h"
#include "interfaces/harbelt_ids.h"
#include "resource_ids.h"
#include "win/dialog.h"

namespace {

using enginetest::click;
using enginetest::dialog_driver;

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
  set_ini("Repair", "Type", "2");
  set_ini("Repair", "ErrorDetect", "yes");
  db->info.client_registered = 1;  // repairs wait for a client
  ASSERT_EQ(db->open_connection(), 0);
  EXPECT_EQ(ini("Repair", "RepairOnStartup"), "no");
  EXPECT_EQ(ini("Repair", "ErrorDetect"), "no");
}

}  // namespace
