// The standard plug-in base: its command entry, services, ini path and the settings-change query.
#include "harbelt_std_plugin_impl.h"

#include <cstring>

#include "interfaces/harbelt_ids.h"
#include "plugin_fw/util/framework_paths.h"

namespace {

// Null data reads as 0. Copying the bytes puts no alignment demand on the host's pointer.
int int_of(const void* data) {
  int value = 0;
  if (data) std::memcpy(&value, data, sizeof value);
  return value;
}

}  // namespace

// Derives ini_path from the given path, or from the running executable for null. Each failure
// empties ini_path, so the path of an earlier call cannot linger, and command() then answers 0
// without calling load_ini() or store_ini().
bool harbelt_std_plugin_impl::build_ini_path(const char* given) {
  char source[MAX_PATH + 1] = {};
  if (given) {
    const size_t length = std::strlen(given);
    if (length >= sizeof source) {
      ini_path[0] = '\0';
      return false;
    }
    std::memcpy(source, given, length + 1);
  } else {
    const DWORD length = GetModuleFileNameA(nullptr, source, sizeof source);
    // A cut-off path is reported with the full buffer size, so this test catches truncation as
    // well as failure.
    if (length == 0 || length >= MAX_PATH) {
      ini_path[0] = '\0';
      return false;
    }
  }
  // The framework's rule: only a dot of the file name starts its extension.
  if (!make_host_ini_path(source, ini_path, sizeof ini_path)) {
    ini_path[0] = '\0';
    return false;
  }
  return true;
}

// Another command set is answered 0 without a look at the code. Within the plug-in's own set,
// codes not listed here go on to harbelt_plugin_impl.
int harbelt_std_plugin_impl::command(const GUID& command_set, int code, void* data, int kind) {
  if (command_set != plugin_command_set) return 0;
  switch (code) {
    case std_plugin_command::code4:
      on_code4(int_of(data));
      return 0;
    case plugin_command::load_ini_settings:
      return build_ini_path(static_cast<const char*>(data)) ? load_ini() : 0;
    case plugin_command::store_ini_settings:
      return build_ini_path(static_cast<const char*>(data)) ? store_ini() : 0;
    case plugin_command::apply_rules: return apply_rules();
    case plugin_command::clear_rules: return clear_rules();
    case std_plugin_command::code22: return on_code22();
    case plugin_command::menu_command: return on_menu_command(int_of(data));
    case plugin_command::refresh_statistics: return refresh_stats();
    case plugin_command::open_properties: return open_properties(int_of(data));
    default: return harbelt_plugin_impl::command(command_set, code, data, kind);
  }
}

// The engine service is given up only here, whereas on_stop() drops just the data engine, so the
// service remains usable between stop and detach.
bool harbelt_std_plugin_impl::on_detach() {
  service = nullptr;
  return harbelt_plugin_impl::on_detach();
}

// Start succeeds even without a host or when a lookup yields null, so users of either pointer must
// check it.
bool harbelt_std_plugin_impl::on_start() {
  harbelt_core* core = get_host();
  if (!core) return true;
  data_engine = static_cast<harbelt_data2*>(core->get_plugin(engine_plugin_id, IID_harbelt_data2));
  service = static_cast<engine_service*>(core->get_plugin(engine_service_id, engine_service_interface_id));
  return true;
}

bool harbelt_std_plugin_impl::on_stop() {
  data_engine = nullptr;
  return true;
}

bool harbelt_std_plugin_impl::can_change_settings() {
  harbelt_core* core = get_host();
  if (!core) return true;
  int32_t allowed = 1;
  // The query's return value is not read: allowed starts at 1, so a host that writes nothing
  // permits the change, and so does any nonzero answer.
  core->query(host_query::may_change_settings, nullptr, 0, &allowed, sizeof allowed);
  return allowed != 0;
}
