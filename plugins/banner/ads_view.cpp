// The banner blocker's plug-in object: construction, identity, the interfaces it hands out, its
// node and pane.
#include "ads_view.h"

#include <atomic>
#include <cstring>

#include "ads_rules.h"
#include "bannerguard_ids.h"
#include "base/module.h"
#include "interfaces/event_description.h"
#include "interfaces/harbelt_ids.h"
#include "plugin_fw/util/alpha_icon.h"
#include "plugin_fw/util/framework_paths.h"

namespace {

// Set by the constructor and cleared by the destructor; current_ads_view() reads it.
std::atomic<ads_view*> g_plugin{nullptr};

constexpr char kShortName[] = "ADS";
constexpr char kLogPreset[] = "Ads";
constexpr char kHelpTopic[] = "about";
constexpr char kTrashWindow[] = "trashmessagetarget";
constexpr int kPaneText = 100;

HINSTANCE module_instance() {
  return std_module_instance();
}

// Holds at most 99 characters and the terminator, longer texts being cut; a missing string gives
// an empty one.
_string module_string(UINT id) {
  char text[kPaneText] = {};
  if (LoadStringA(module_instance(), id, text, sizeof text) <= 0) text[0] = '\0';
  return text;
}

}  // namespace

ads_view* current_ads_view() {
  return g_plugin.load();
}

harbelt_core* ads_stat_view::get_host() {
  return plugin.get_host();
}

ads_view::ads_view() : pane(*this), events(module_instance()) {
  // Without a settings file of the host the pane keeps its own time span; with one that lacks the
  // entry it becomes 0.
  if (const char* ini = get_host_ini_path())
    pane.time_span = static_cast<int>(GetPrivateProfileIntA("Interface", "TimeSpan", 0, ini));
  pane.log_node = kLogPreset;
  g_plugin.store(this);
  events.add(ads_reason::size, IDS_REASON_SIZE);
  events.add(ads_reason::keyword, IDS_REASON_IMAGE);
  // The path is stored in the settings first, and the picture is then written to that same place.
  settings.image_path = replacement_image_path();
  write_replacement_image(settings.image_path);
  settings.m_enable_load = 1;
}

ads_view::~ads_view() {
  pending.clear_and_free();
  // The exchange clears the pointer only if it still names this object, so a newer one stays
  // registered. It needs a local variable because a failed exchange writes the value it found into
  // it.
  ads_view* self = this;
  g_plugin.compare_exchange_strong(self, nullptr);
  hb_log_impl::close();
  close_pane();
  // The handle may outlive its window, which on_detach() also destroys, hence the IsWindow()
  // check.
  if (trash_target.window && IsWindow(trash_target.window)) DestroyWindow(trash_target.window);
  // The menu was loaded by node_menu() and belongs to no window, so nothing else frees it. Its
  // popup goes with it.
  if (menu) DestroyMenu(menu);
}

// The pane object serves one window: a pane still open goes before another
// is made, and before the object goes.
void ads_view::close_pane() {
  // The window may already be gone, destroyed together with its parent, while the handle is still
  // stored.
  if (pane.window && IsWindow(pane.window)) DestroyWindow(pane.window);
}

const GUID* ads_view::get_id() {
  return &bannerguard_plugin_id;
}

// Each pointer is cast to the interface before it turns into void*. The object has several bases
// at different offsets, so a plain this would be wrong for a caller who casts back to the
// interface. The answers point into this object and its members and are valid only as long as it
// lives.
void* ads_view::query_interface(const GUID& id) {
  if (id == IID_harbelt_plugin_tree) return static_cast<harbelt_plugin_tree*>(this);
  if (id == IID_stat_events_int) return static_cast<stat_events_int*>(&pane);
  if (id == IID_event_description) return static_cast<event_description*>(&events);
  if (id == IID_harbelt_plugin_storage) return static_cast<serializable_object*>(&storage);
  if (id == IID_harbelt_plugin_cfg_provider) return static_cast<harbelt_plugin_cfg_provider*>(this);
  // Both identifiers get the same pointer.
  if (id == IID_ads_int2 || id == IID_ads_int) return static_cast<ads_int2*>(&service);
  return nullptr;
}

HINSTANCE ads_view::get_resource_instance() {
  return module_instance();
}

bool ads_view::init() {
  // Cleared first, so that another init() does not add the two counters again. They are added
  // before load_counters() so that it finds them in place.
  pane.counters.clear();
  pane.add_counter(ads_reason::size, module_string(IDS_COUNTER_SIZE).c_str());
  pane.add_counter(ads_reason::keyword, module_string(IDS_COUNTER_KEYWORD).c_str());
  set_pane_texts();
  pane.load_counters();
  // Created only when there is no handle yet, so a repeated init() keeps the existing window.
  if (!trash_target.window) trash_target.create(0, RECT{}, kTrashWindow, nullptr, nullptr);
  return true;
}

bool ads_view::on_detach() {
  // Goes before the base class detaches, while the plug-in is still attached.
  if (trash_target.window && IsWindow(trash_target.window)) DestroyWindow(trash_target.window);
  return harbelt_std_plugin_impl::on_detach();
}

// Pairs each text of the pane with its string id, so a new caption needs one more row here and
// nothing in the loop.
void ads_view::set_pane_texts() {
  const struct {
    _string* text;
    UINT id;
  } texts[] = {
      {&pane.plugin_title, IDS_TITLE},
      {&pane.action_caption, IDS_PANE_ACTION},
      {&pane.count_caption, IDS_PANE_COUNT},
      {&pane.session_caption, IDS_PANE_SESSION},
      {&pane.today_caption, IDS_PANE_TODAY},
      {&pane.week_caption, IDS_PANE_ALL},
      {&pane.header_format, IDS_PANE_HEADER},
      {&pane.hint, IDS_PANE_HINT},
      {&pane.preset_caption, IDS_PANE_PRESETS},
      {&pane.log_caption, IDS_PANE_LOG},
      {&pane.new_preset_caption, IDS_PANE_NEW_FILTER},
  };
  for (const auto& t : texts) *t.text = module_string(t.id);
  pane.log_node = kLogPreset;
}

std_node_names ads_view::names() {
  // The names carry a bare pointer to the title, so the string has to live in the object; a local
  // one would be gone on return. The pointer holds until the next names() call assigns the title
  // anew.
  title = module_string(IDS_TITLE);
  return {kShortName, title.c_str(), kHelpTopic};
}

bool ads_view::get_info(plugin_info_record* info) {
  return fill_info(info, names(), bannerguard_plugin_id);
}

// The menu is loaded once and kept, but the check marks are set from the settings on each call, so
// they follow switches changed by the menu or the sheet. When loading fails the answer is null and
// the next call tries again.
HMENU ads_view::node_menu() {
  if (!menu) menu = LoadMenuA(module_instance(), MAKEINTRESOURCEA(IDR_AD_MENU));
  HMENU popup = menu ? GetSubMenu(menu, 0) : nullptr;
  if (!popup) return nullptr;
  CheckMenuItem(popup, ID_ADS_BLOCKING,
                MF_BYCOMMAND | (settings.EnableAds ? MF_CHECKED : MF_UNCHECKED));
  CheckMenuItem(popup, ID_SIZE_BLOCKING,
                MF_BYCOMMAND | (settings.EnableSize ? MF_CHECKED : MF_UNCHECKED));
  return popup;
}

HICON ads_view::node_icon(int size) {
  return load_alpha_icon(module_instance(), MAKEINTRESOURCEA(IDI_BANNERGUARD), size, size);
}

BOOL ads_view::get_item_info(plugin_node node, plugin_item_info* info) {
  return fill_item_info(node, info, names());
}

BOOL ads_view::create_window(plugin_window_create_info* info, HWND* out) {
  close_pane();
  return pane.create_window(info, out) ? TRUE : FALSE;
}
