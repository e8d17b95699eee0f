// The default plug-in object: reference count and the base command table.
#include "plugin_fw/module/harbelt_plugin_impl.h"

#include <cstring>

#include "interfaces/host_services.h"
#include "interfaces/serializable_object.h"

namespace {

// Kinds of the settings codes: the host's two configurations, or the
// storage handed as data when no host is attached.
constexpr int kConfigurationKind = 0;
constexpr int kSecondConfigurationKind = 1;
constexpr int kStorageInData = 2;

}  // namespace

ULONG harbelt_plugin_impl::add_ref() {
  return ++references;
}

ULONG harbelt_plugin_impl::release() {
  const ULONG left = --references;
  if (left == 0) delete this;
  return left;
}

void* harbelt_plugin_impl::query_interface(const GUID&) {
  return nullptr;
}

bool harbelt_plugin_impl::on_detach() {
  host = nullptr;
  return true;
}

bool harbelt_plugin_impl::get_info(plugin_info_record* info) {
  if (info && (info->mask & plugin_info_mask::value)) info->value = 25;
  return true;
}

int harbelt_plugin_impl::command(const GUID& command_set, int code, void* data, int kind) {
  if (command_set != plugin_command_set) return 0;
  switch (code) {
    case plugin_command::attach:
      host = static_cast<harbelt_core*>(data);
      return init() ? 1 : 0;
    case plugin_command::detach: return on_detach() ? 1 : 0;
    case plugin_command::start: return on_start() ? 1 : 0;
    case 5: return on_code5(data) ? 1 : 0;
    case plugin_command::stop: return on_stop() ? 1 : 0;
    case plugin_command::host_event:
      if (!data) return 0;  // nothing to read
      on_event(static_cast<host_event_record*>(data));
      return 1;
    case plugin_command::get_plugin_id: {
      const GUID* id = get_id();
      if (!data || !id) return 0;
      std::memcpy(data, id, sizeof(GUID));
      return 1;
    }
    case plugin_command::get_plugin_info:
      if (!data) return 0;
      return get_info(static_cast<plugin_info_record*>(data)) ? 1 : 0;
    case plugin_command::load_settings:
    case plugin_command::store_settings: return settings(code, data, kind);
    default: return 0;
  }
}

// Codes 96 and 97: the plug-in's settings object loads from or stores into
// the configuration the kind names; the answer is the storage's own.
int harbelt_plugin_impl::settings(int code, void* data, int kind) {
  auto* object = static_cast<serializable_object*>(query_interface(IID_harbelt_plugin_storage));
  if (!object) return 0;
  rule_storage* configuration = nullptr;
  if (host) {
    if (kind != kConfigurationKind && kind != kSecondConfigurationKind) return 0;
    auto* service = static_cast<host_config_service*>(host->get_plugin(config_service_id, config_interface_id));
    if (!service) return 0;
    configuration = kind == kConfigurationKind ? service->configuration() : service->second_configuration();
  } else {
    if (kind != kStorageInData) return 0;
    configuration = static_cast<rule_storage*>(data);
  }
  if (!configuration) return 0;
  const bool done = code == plugin_command::load_settings ? object->load(configuration, nullptr)
                                                          : object->store(configuration, nullptr);
  return done ? 1 : 0;
}
