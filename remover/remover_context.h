// What the uninstaller's pages and its hand-over work from: its folder and
// the installation's registry values. Used by the wizard and its tests.
#pragma once

#include <string>

struct remover_context {
  std::string folder;    // the program's folder, with its separator
  std::string language;  // the interface language's code
  bool feedback_page = true;
  // Paths values: the full paths of those modules; "" when missing.
  std::string hbst_ui_path;
  std::string qupdate_path;
};

// Reads the installation's values (HKLM "Software\Quellor\Harbelt
// Firewall": Language, General "DisableSettingsPageForFeedback", Paths
// "hbst_ui.dll" and "qupdate.dll") for a program in folder.
remover_context read_remover_context(const std::string& folder);

// Runs the wizard (as the application's main window when there is one);
// after OK starts "UNWISE.EXE" in the folder with the installer's log.
// The sheet's result: 1 after OK, 2 after a confirmed Cancel.
int run_uninstall(const remover_context& context);
