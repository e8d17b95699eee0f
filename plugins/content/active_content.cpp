// The active-content plug-in object: construction, identity, the interfaces it hands out, its node and pane.
#include "active_content.h"

#include <atomic>
#include <cstring>

#include "base/module.h"
#include "contentguard_ids.h"
#include "interfaces/event_description.h"
#include "interfaces/harbelt_ids.h"
#include "plugin_fw/util/framework_paths.h"

namespace {

std::atomic<active_content*> g_plugin{nullptr};

constexpr char kShortName[] = "WEB";
constexpr char kLogPreset[] = "Web";
constexpr char kHelpTopic[] = "about";

// Counters in the pane's order: item, caption.
constexpr struct {
  unsigned item;
  UINT caption;
} kCounters[] = {{12, 212}, {1, 208}, {8, 210}, {9, 211}, {2, 209}, {4, 214},
                 {0, 213},  {5, 215}, {6, 216}, {7, 217}, {3, 218}};
// Event descriptions in the viewer's order: item, its name.
constexpr struct {
  uint32_t item;
  uint32_t name;
} kDescriptions[] = {{12, 60}, {1, 49}, {8, 56}, {9, 57}, {2, 50}, {4, 52}, {0, 48}, {5, 53}, {6, 54}, {3, 51}};

HINSTANCE module_instance() {
  return std_module_instance();
}

// A string of the module's table, whole however long.
_string module_string(UINT id) {
  _string text;
  text.load_string(id, module_instance());
  return text;
}

}  // namespace

active_content* current_active_content() {
  return g_plugin.load();
}

harbelt_core* content_stat_view::get_host() {
  return plugin.get_host();
}

active_content::active_content() : pane(*this), events(module_instance()) {
  if (const char* ini = get_host_ini_path())
    pane.time_span = static_cast<int>(GetPrivateProfileIntA("Interface", "TimeSpan", 0, ini));
  for (const auto& d : kDescriptions) events.add(d.item, d.name);
  pane.log_node = kLogPreset;
  g_plugin.store(this);
}

active_content::~active_content() {
  {
    const auto held = settings.hold();
    settings.mail.reset();
    settings.web.reset();
    settings.sites.reset();
  }
  active_content* self = this;
  g_plugin.compare_exchange_strong(self, nullptr);
  hb_log_impl::close();
  close_pane();
  if (menu) DestroyMenu(menu);
}

// The pane object serves one window: a pane still open goes before another
// is made, and before the object goes.
void active_content::close_pane() {
  if (pane.window && IsWindow(pane.window)) DestroyWindow(pane.window);
}

const GUID* active_content::get_id() {
  return &contentguard_plugin_id;
}

void* active_content::query_interface(const GUID& id) {
  if (id == IID_harbelt_plugin_tree) return static_cast<harbelt_plugin_tree*>(this);
  if (id == IID_event_description) return static_cast<event_description*>(&events);
  if (id == IID_stat_events_int) return static_cast<stat_events_int*>(&pane);
  if (id == IID_harbelt_plugin_storage) return static_cast<serializable_object*>(&storage);
  if (id == IID_harbelt_plugin_cfg_provider) return static_cast<harbelt_plugin_cfg_provider*>(this);
  if (id == IID_active_content_int2) return static_cast<active_content_int2*>(&service);
  if (id == IID_active_content_int) return static_cast<active_content_int*>(&service);
  return nullptr;
}

HINSTANCE active_content::get_resource_instance() {
  return module_instance();
}

bool active_content::init() {
  set_pane_texts();
  pane.counters.clear();
  for (const auto& c : kCounters) pane.add_counter(c.item, module_string(c.caption).c_str());
  pane.load_counters();
  return true;
}

void active_content::set_pane_texts() {
  const struct {
    _string* text;
    UINT id;
  } texts[] = {
      {&pane.plugin_title, IDS_TITLE},         {&pane.session_caption, IDS_PANE_SESSION},
      {&pane.today_caption, IDS_PANE_TODAY},   {&pane.week_caption, IDS_PANE_ALL},
      {&pane.header_format, IDS_PANE_HEADER},  {&pane.hint, IDS_PANE_HINT},
      {&pane.preset_caption, IDS_PANE_PRESETS}, {&pane.log_caption, IDS_PANE_LOG},
      {&pane.new_preset_caption, IDS_PANE_NEW_FILTER}, {&pane.action_caption, IDS_PANE_ITEM},
      {&pane.count_caption, IDS_PANE_COUNT},
  };
  for (const auto& t : texts) *t.text = module_string(t.id);
  pane.log_node = kLogPreset;
}

std_node_names active_content::names() {
  title = module_string(IDS_TITLE);
  return {kShortName, title.c_str(), kHelpTopic};
}

bool active_content::get_info(plugin_info_record* info) {
  return fill_info(info, names(), contentguard_plugin_id);
}

HMENU active_content::node_menu() {
  if (!menu) menu = LoadMenuA(module_instance(), MAKEINTRESOURCEA(IDR_WEB_MENU));
  HMENU popup = menu ? GetSubMenu(menu, 0) : nullptr;
  if (!popup) return nullptr;
  const auto held = settings.hold();
  CheckMenuItem(popup, ID_WEB_FILTERING, MF_BYCOMMAND | (settings.web_filtering ? MF_CHECKED : MF_UNCHECKED));
  CheckMenuItem(popup, ID_MAIL_FILTERING, MF_BYCOMMAND | (settings.mail_filtering ? MF_CHECKED : MF_UNCHECKED));
  return popup;
}

HICON active_content::node_icon(int size) {
  const int id = size > 16 ? IDI_CONTENTGUARD_LARGE : IDI_CONTENTGUARD;
  return static_cast<HICON>(
      LoadImageA(module_instance(), MAKEINTRESOURCEA(id), IMAGE_ICON, size, size, 0));
}

BOOL active_content::get_item_info(plugin_node node, plugin_item_info* info) {
  return fill_item_info(node, info, names());
}

BOOL active_content::create_window(plugin_window_create_info* info, HWND* out) {
  close_pane();
  return pane.create_window(info, out) ? TRUE : FALSE;
}
