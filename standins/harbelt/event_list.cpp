// The host's event list: a plug-in's event record read through its columns and journaled.
#include "event_list.h"

#include <string>

#include "engine_binding.h"
#include "host_record.h"
#include "interfaces/engine_runtime.h"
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

// The DNS cache's event columns.
constexpr UINT kDomainName = 477;
constexpr UINT kEvent = 465;
constexpr UINT kIp = 470;

void take_event(void* context, int code, void* data) {
  auto* host = static_cast<host_services*>(context);
  const auto* container = static_cast<const event_container_layout*>(data);
  if (!host || !container || !container->info) return;
  IEventInfo* info = container->info;
  if (code == runtime_command::add_dns_event) {
    hb::host::record_call("dns-event " + text_of(info, kDomainName) + " | " + text_of(info, kEvent) + " | " +
                          text_of(info, kIp));
    return;
  }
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
