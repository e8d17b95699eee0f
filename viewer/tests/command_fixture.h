// A viewer frame hosting the command plug-in, whose views offer named commands with texts, a
// context-menu section and accelerators; doors to set them and the plug-in's record.
#pragma once

#include <string>

#include "call_log.h"
#include "frame_fixture.h"
#include "hb_input.h"
#include "hb_test.h"

namespace viewertest {

class CommandFrameTest : public FrameTest {
 protected:
  void use_commands() { write_ini("[Plugins]\nContents=" + command_plugin() + "\n"); }
  std::string command_plugin() const { return hbtest::test_dir() + "/command_plugin.hfp"; }
  template <class F>
  F command_door(const char* name) {
    HMODULE module = GetModuleHandleA(command_plugin().c_str());
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  }
  void set_state(const char* name, int state) {
    command_door<void (*)(const char*, int)>("command_set_state")(name, state);
  }
  // Selects a console node and lets its view open.
  void open(const std::string& label) {
    select(item(label));
    HbClockAdvance(600);
    hbtest::pump();
  }
  // A frame on the command plug-in with its first node's view open.
  void create_with_view() {
    use_commands();
    create_frame();
    HbClockAdvance(600);
    hbtest::pump();
  }
  int state(int id) { return frame->commands()->query_state(id); }
  void run(int id) {
    SendMessageA(frame->window, WM_COMMAND, static_cast<WPARAM>(id), 0);
    hbtest::pump();
  }
  std::string plugin_log() { return hbtest::read_file(hb::host::root_file("command_plugin.log")); }
};

}  // namespace viewertest
