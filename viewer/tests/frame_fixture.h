// A viewer frame in the test's process on the virtual clock: its files in
// a folder of the test's own, the recording plug-in (or hb_log) named in [Plugins], and reading
// what the plug-in was asked.
#pragma once

#include <gtest/gtest.h>
#include <hb_testing.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "base/module.h"
#include "frame/main_frame.h"

namespace viewertest {

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes hb_viewer.ini whole.
  void write_ini(const std::string& text);
  std::string ini_value(const char* section, const char* key);
  std::string plugin_path() const;
  // [Plugins] naming the recording plug-in, with an entry name when given.
  void use_recording(const std::string& entry = "");
  // Copies hb_log and the engine into the folder and names hb_log.
  void use_hb_log();
  // hb_log's folder made harbelt's too: its program and engine copied in,
  // the cleaner told to keep records of days long gone.
  void use_harbelt();
  // harbelt of that folder run to its end with these arguments.
  void run_harbelt(std::vector<std::string> args);
  void create_frame(int width = 800, int height = 600);
  void destroy_frame();
  // The lines of the recording plug-in's log, and forgetting them.
  std::vector<std::string> calls();
  void clear_calls();
  bool called(const std::string& line);
  // An export of the loaded recording plug-in.
  template <class F>
  F door(const char* name) {
    HMODULE module = GetModuleHandleA(plugin_path().c_str());
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  }
  // The console tree item with that label, searched depth first.
  HTREEITEM item(const std::string& label, HTREEITEM from = nullptr);
  void select(HTREEITEM at);

  std::string folder;
  std::unique_ptr<::module> program;
  std::unique_ptr<main_frame> frame;
};

}  // namespace viewertest
