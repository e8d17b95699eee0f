// The host's engine library "engine.dll" and the runtime object it hands
// out: the host services that plug-ins, their framework and hb_ctrls reach
// without being attached, through GetModuleHandleA("engine.dll") and the
// exports below. The firewall host is outside the system: the stand-in host
// serves this, tests a fake of their own.
#pragma once

#include <cstdint>

#include <windows.h>

inline constexpr char engine_module_name[] = "engine.dll";
inline constexpr char engine_get_runtime_export[] = "GetRuntime";
inline constexpr char engine_run_process_export[] = "RunProcess";

// What to start: the argument of RunProcess and the input of the host's
// query 20 with a program. Three 32-bit words on the original platform
// (12 bytes), pointer-sized words here.
struct process_start_record {
  const char* program = nullptr;       // the program's full path
  const char* command_line = nullptr;  // its command line
  uintptr_t zero = 0;
};

// Codes of the runtime's command operation (slot 8).
namespace runtime_command {
constexpr int view_settings_changed = 2;  // data: 0
constexpr int add_dns_event = 15;         // data: the DNS cache's event container
constexpr int add_event = 28;             // data: the plug-in's event container
}  // namespace runtime_command

// Queries of the runtime (slot 3) that its callers send.
namespace runtime_query {
constexpr int may_change_settings = 5;  // no input; out: 4 bytes, 0 when the user may not
constexpr int columns_changed = 23;     // no input, no output
}  // namespace runtime_query

// The runtime object. Its operations keep the order of the host's table:
// callers reach them by position, so placeholders hold the slots that no
// caller uses, and the one data field follows the table.
class engine_runtime {
 public:
  // Slot 0: tells the host about a command of a command set.
  virtual int notify(const GUID& command_set, int code, const void* data, uint32_t size) = 0;
  // Slot 1.
  virtual intptr_t reserved1() { return 0; }
  // Slot 2: the host's plug-in registry: an interface of a plug-in or of a
  // host service, or null.
  virtual void* get_plugin(const GUID& plugin_id, const GUID& interface_id) = 0;
  // Slot 3: a numbered query with an input and an output record; its result.
  virtual int32_t query(int code, const void* input, uint32_t input_size, void* output, uint32_t output_size) = 0;
  // Slot 4.
  virtual intptr_t reserved4() { return 0; }
  // Slot 5: nonzero when the host excludes the IPv4 address (first byte
  // highest) from filtering.
  virtual int is_address_excluded(uint32_t address) {
    (void)address;
    return 0;
  }
  // Slot 6: the host's main window, the parent of the plug-ins' sheets.
  virtual HWND main_window() { return nullptr; }
  // Slot 7.
  virtual intptr_t reserved7() { return 0; }
  // Slot 8: a numbered command with one argument (runtime_command).
  virtual intptr_t command(int code, void* data) = 0;
  // Slots 9 to 11.
  virtual intptr_t reserved9() { return 0; }
  virtual intptr_t reserved10() { return 0; }
  virtual intptr_t reserved11() { return 0; }
  // Slot 12: the instance of the shared text library "hbst_ui.dll", or null.
  virtual HINSTANCE text_library() = 0;

  // Nonzero when the machine names processes by their long names (15
  // characters, extension included) instead of 8.
  uint32_t long_names = 0;

 protected:
  // Owned by the engine library for the life of the process.
  ~engine_runtime() = default;
};

// "GetRuntime": the runtime object, owned by the library.
using get_runtime_fn = engine_runtime* (*)();
// "RunProcess": starts the program with its command line; nonzero when it
// started.
using run_process_fn = int (*)(const process_start_record* record);
