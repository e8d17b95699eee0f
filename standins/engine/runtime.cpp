// The engine library's runtime object: recorded calls, forwarded to the bound host services.
#include "runtime.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include <windows.h>

#include "call_log.h"
#include "engine_binding.h"
#include "interfaces/hbst_ui.h"

namespace hb::host {

namespace {
// Atomic, so printing can be switched while other threads are recording.
std::atomic<bool> printing{false};
}  // namespace

void set_engine_verbose(bool on) { printing = on; }

// The log gets each line whether or not printing is on. The flush makes a printed line appear at
// once even when stdout is a pipe.
void record(const std::string& line) {
  log_call(engine_call_log, line);
  if (!printing) return;
  std::printf("[engine] %s\n", line.c_str());
  std::fflush(stdout);
}

std::string guid_text(const GUID& id) {
  // The text takes 38 characters, braces and hyphens included, plus the NUL.
  char text[40];
  std::snprintf(text, sizeof text, "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}", id.Data1,
                id.Data2, id.Data3, id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3], id.Data4[4],
                id.Data4[5], id.Data4[6], id.Data4[7]);
  return text;
}

namespace {

// Text beyond 511 characters is cut.
std::string format(const char* fmt, auto... args) {
  char text[512];
  std::snprintf(text, sizeof text, fmt, args...);
  return text;
}

}  // namespace

// The machine names its processes by their long names.
host_runtime::host_runtime() {
  long_names = 1;
}

// Recorded before it is forwarded, so any calls the host makes in response are logged after it.
// The answer is 0 whatever the host does.
int host_runtime::notify(const GUID& command_set, int code, const void* data, uint32_t size) {
  record(format("notify %s %d %s %u", guid_text(command_set).c_str(), code, data ? "data" : "null",
                size));
  // The pointer is loaded once, so the null test and the call use the same host even if the
  // binding changes in between.
  if (harbelt_core* services = host.load()) services->notify(command_set, code, data, size);
  return 0;
}

// Recorded after the host has answered, because the line tells whether the plug-in was found;
// without a host it is null.
void* host_runtime::get_plugin(const GUID& plugin_id, const GUID& interface_id) {
  harbelt_core* services = host.load();
  void* found = services ? services->get_plugin(plugin_id, interface_id) : nullptr;
  record(format("get_plugin %s %s -> %s", guid_text(plugin_id).c_str(),
                guid_text(interface_id).c_str(), found ? "found" : "null"));
  return found;
}

int32_t host_runtime::query(int code, const void* input, uint32_t input_size, void* output,
                            uint32_t output_size) {
  harbelt_core* services = host.load();
  const int32_t result =
      services ? services->query(code, input, input_size, output, output_size) : 0;
  // A null buffer is logged with size 0, whatever size the caller gave.
  std::string line = format("query %d in %u out %u -> %d", code, input ? input_size : 0,
                            output ? output_size : 0, result);
  // Only an output of at least four bytes is read. memcpy takes its first four without assuming
  // the buffer's type or alignment.
  if (output && output_size >= sizeof(uint32_t)) {
    uint32_t answer = 0;
    std::memcpy(&answer, output, sizeof answer);
    line += format(" (answer %u)", answer);
  }
  record(line);
  return result;
}

// Every command is recorded, but only the two event codes with data go further, and the answer is
// 0 in all cases.
intptr_t host_runtime::command(int code, void* data) {
  record(format("command %d %s", code, data ? "data" : "null"));
  if ((code != runtime_command::add_event && code != runtime_command::add_dns_event) || !data) return 0;
  // Held through the callback, so the function and its context are used as a pair and events from
  // several threads reach the list one at a time.
  std::lock_guard held(event_list_lock);
  if (event_list) event_list(event_list_context, code, data);
  return 0;
}

// A failed load is not tried again: later calls return null too.
HINSTANCE host_runtime::text_library() {
  // Loaded once and kept: callers hold its instance for their strings.
  std::call_once(text_library_loaded, [this] { text_module = LoadLibraryA(hbst_ui_module_name); });
  record(format("text_library -> %s", text_module ? hbst_ui_module_name : "null"));
  return text_module;
}

int host_runtime::is_address_excluded(uint32_t address) {
  int found = 0;
  {
    // The inner scope releases the lock before the log line is written.
    std::lock_guard held(excluded_lock);
    for (uint32_t a : excluded) found = found || a == address;
  }
  // The first byte of the address is the highest: 0xC0A80001 is logged as 192.168.0.1.
  record(format("is_address_excluded %u.%u.%u.%u -> %d", address >> 24, (address >> 16) & 0xFF, (address >> 8) & 0xFF,
                address & 0xFF, found));
  return found;
}

// Asks the host directly and not through this object's query, so the log gets one main_window
// line. Without a host, window stays 0 and the result is a null handle.
HWND host_runtime::main_window() {
  uint32_t window = 0;
  if (harbelt_core* services = host.load())
    services->query(host_query::parent_window, nullptr, 0, &window, sizeof window);
  record(format("main_window -> %u", window));
  // Widened through uintptr_t, because the host gives the handle as 32 bits and a pointer may be
  // 64.
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(window));
}

intptr_t host_runtime::unused(int slot) {
  record(format("slot %d -> 0", slot));
  return 0;
}

}  // namespace hb::host
