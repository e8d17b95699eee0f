// _IHarbeltPlugin's extended command table: the plug-in steps each host
// command runs before the base table, the settings file of codes 16 and 17.
#include <cstring>

#include "base/module.h"
#include "plugin_fw/module/mfc/iharbelt_plugin.h"
#include "plugin_fw/util/framework_paths.h"

namespace {

// Code 18 with this kind carries the flag as a u32 at data.
constexpr int kFlagInData = 4;
constexpr int kCode5 = 5;
constexpr int kCode22 = 22;

}  // namespace

_IHarbeltPlugin::_IHarbeltPlugin(UINT properties_caption)
    : module_state(AfxGetModuleState()),
      instance(get_module() ? get_module()->window_instance : nullptr),
      properties_caption(properties_caption) {}

void* _IHarbeltPlugin::query_interface(const GUID& id) {
  if (id == IID_harbelt_plugin_tree) return static_cast<harbelt_plugin_tree*>(this);
  return nullptr;
}

bool _IHarbeltPlugin::init() {
  AFX_MANAGE_STATE(module_state);
  return on_attach();
}

void _IHarbeltPlugin::on_event(host_event_record* event) {
  AFX_MANAGE_STATE(module_state);
  process_event(event);
}

int _IHarbeltPlugin::command(const GUID& command_set, int code, void* data, int kind) {
  AFX_MANAGE_STATE(module_state);
  if (command_set != plugin_command_set) return harbelt_plugin_impl::command(command_set, code, data, kind);
  bool done = false;
  const int result = first_step(code, data, kind, done);
  if (done) return result;
  return harbelt_plugin_impl::command(command_set, code, data, kind);
}

// The step a code runs before the base table; done when the code ends here.
int _IHarbeltPlugin::first_step(int code, void* data, int kind, bool& done) {
  done = true;
  switch (code) {
    case plugin_command::start:
      service = nullptr;
      if (harbelt_core* host = get_host())
        service = static_cast<engine_service*>(host->get_plugin(engine_service_id, engine_service_interface_id));
      start_step();
      set_running(true);
      break;
    case kCode5: prepare_code5(); break;
    case plugin_command::stop:
      set_running(false);
      stop_step();
      stop_cleanup();
      break;
    case plugin_command::load_ini_settings:
    case plugin_command::store_ini_settings: return settings_file(code, data);
    case plugin_command::apply_rules:
      if (kind == kFlagInData) {
        if (!data) return 0;  // nothing to read the flag from
        apply_rules(*static_cast<const uint32_t*>(data) != 0);
      } else {
        apply_rules(false);
      }
      return 0;
    case plugin_command::clear_rules: clear_rules(); return 0;
    case kCode22: on_code22(); return 0;
    case plugin_command::menu_command:
      if (data) on_menu_command(*static_cast<const uint32_t*>(data), 0, 0, 0);
      return 0;
    case plugin_command::refresh_statistics: refresh_statistics(); return 0;
    case plugin_command::open_properties:
      // Without a parent's handle the sheet is shown without a parent.
      show_properties(data ? *static_cast<const HWND*>(data) : nullptr);
      return 0;
    default: break;
  }
  done = false;
  return 0;
}

// Codes 16 and 17: the settings file is the path at data (the hosting
// executable's without), its file name's extension made ".ini". A path that
// would not fit is refused: 0, nothing read or written.
int _IHarbeltPlugin::settings_file(int code, void* data) {
  char executable[MAX_PATH + 1] = {};
  const char* source = static_cast<const char*>(data);
  if (!source) {
    const DWORD length = GetModuleFileNameA(nullptr, executable, sizeof executable);
    if (length == 0 || length > MAX_PATH) return 0;
    source = executable;
  }
  char path[MAX_PATH] = {};
  if (!make_host_ini_path(source, path, sizeof path)) return 0;
  std::memcpy(ini_path, path, sizeof ini_path);
  const bool done = code == plugin_command::load_ini_settings ? load_ini() : store_ini();
  return done ? 1 : 0;
}
