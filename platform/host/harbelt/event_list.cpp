// The host's event list: a plug-in's event record read through its columns and journaled.
#include "event_list.h"

#include <string>

#include "engine_binding.h"
#include "host_record.h"
#include "interfaces/event_info.h"

namespace {

// The attachment plug-in's event columns (sender, file name, action) by
// their caption strings, as its column list names them.
constexpr UINT kSender = 367;
constexpr UINT kFileName = 368;
constexpr UINT kAction = 369;

std::string text_of(IEventInfo* info, UINT column) {
  const char* text = info->get_text(column);
  return text ? text : "";
}

void take_event(void* context, void* data) {
  auto* host = static_cast<host_services*>(context);
  const auto* container = static_cast<const event_container_layout*>(data);
  if (!host || !container || !container->info) return;
  IEventInfo* info = container->info;
  const std::string name = text_of(info, kFileName);
  hb::host::record_call("event " + text_of(info, kSender) + " | " + name + " | " + text_of(info, kAction) + " -> " +
                        host->rules.renamed_name(name));
}

}  // namespace

void bind_event_list(HMODULE engine, host_services* host) {
  auto bind = engine ? reinterpret_cast<engine_bind_event_list_fn>(
                           reinterpret_cast<void (*)()>(GetProcAddress(engine, engine_bind_event_list_export)))
                     : nullptr;
  if (bind) bind(host ? take_event : nullptr, host);
}
