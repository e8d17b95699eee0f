// hb_log installed in a folder of the test's own, with a log table, icons
// and "hb_log.ini", loaded and registered as the snap-in "Harbelt Firewall
// Logs"; the console stand-in run on it in script mode.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "log_fixture.h"

namespace snapintest {

inline constexpr char kSnapinName[] = "Harbelt Firewall Logs";

class SnapIn : public logtest::LogModule {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Copies files of the installation into the folder (those not there yet).
  void install(const std::vector<const char*>& names);
  // The tree of the tests' "hb_log.ini": a log, a folder with a log in it.
  void write_ini();
  // Loads hb_log.dll from the folder and registers it.
  void load_and_register();
  // hbconsole with the snap-in and the commands: its code and its lines.
  std::vector<std::string> run_console(const std::vector<std::string>& commands, int* code);
  std::string icons_file() const { return folder + "icons.exe"; }

  HMODULE module = nullptr;
};

std::vector<std::string> lines_of(const std::string& text);
std::string braced(REFCLSID id);
// The window with a text among a window's descendants.
HWND find_text(HWND parent, const std::string& text);

}  // namespace snapintest
