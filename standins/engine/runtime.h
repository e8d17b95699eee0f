// The runtime object of the host's engine library: every call is written to
// the call log and printed, then forwarded to the host's services when the
// host has bound them.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "interfaces/engine_runtime.h"
#include "engine_binding.h"
#include "interfaces/harbelt_core.h"

namespace hb::host {

class host_runtime final : public engine_runtime {
 public:
  host_runtime();

  int notify(const GUID& command_set, int code, const void* data, uint32_t size) override;
  intptr_t reserved1() override { return unused(1); }
  void* get_plugin(const GUID& plugin_id, const GUID& interface_id) override;
  int32_t query(int code, const void* input, uint32_t input_size, void* output,
                uint32_t output_size) override;
  intptr_t reserved4() override { return unused(4); }
  // Only the addresses the host named are excluded.
  int is_address_excluded(uint32_t address) override;
  // The host's main window, asked of the host (its query 21).
  HWND main_window() override;
  intptr_t reserved7() override { return unused(7); }
  intptr_t command(int code, void* data) override;
  intptr_t reserved9() override { return unused(9); }
  intptr_t reserved10() override { return unused(10); }
  intptr_t reserved11() override { return unused(11); }
  HINSTANCE text_library() override;

  void bind(harbelt_core* services) { host.store(services); }
  void set_excluded(const uint32_t* addresses, size_t count) {
    std::lock_guard held(excluded_lock);
    excluded.assign(addresses, addresses + count);
  }
  void bind_event_list(engine_event_list_fn list, void* context) {
    std::lock_guard held(event_list_lock);
    event_list = list;
    event_list_context = context;
  }

 private:
  intptr_t unused(int slot);

  std::atomic<harbelt_core*> host{nullptr};
  std::mutex event_list_lock;
  engine_event_list_fn event_list = nullptr;
  void* event_list_context = nullptr;
  std::mutex excluded_lock;
  std::vector<uint32_t> excluded;
  std::once_flag text_library_loaded;
  HINSTANCE text_module = nullptr;
};

// One line to the call log and the standard output.
void record(const std::string& line);
// Whether record prints the line as well (the host's --verbose).
void set_engine_verbose(bool on);
// A GUID as {xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}.
std::string guid_text(const GUID& id);

}  // namespace hb::host
