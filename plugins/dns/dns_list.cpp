// The DNS cache plug-in object: identity, display information, the
// interfaces it hands out, its statistics pane and the options entry.
#include "dns_list.h"

#include <atomic>
#include <string>
#include <utility>

#include "base/module.h"
#include "base/trace_log.h"
#include "dnsstore_ids.h"
#include "interfaces/dnsstore_plugin_ids.h"
#include "interfaces/harbelt_ids.h"
#include "plugin_fw/util/framework_paths.h"
#include "plugin_fw/util/host_runtime.h"

namespace {

// Ties the DNS record cache to the plug-in host: it answers interface queries, supplies titles and
// icon, and runs the statistics pane. Construction prepares the event names, cache path, domain
// and icon; init then fills the pane's texts and counters, which count_event and show_total
// update. Code that loads strings or handles windows switches to the module's state first, since
// resources are looked up through it. The current plug-in is published through an atomic pointer
// that does not own it.
std::atomic<CDnsList*> g_current{nullptr};

constexpr char kLogNode[] = "Dns";
constexpr char kTraceFile[] = "dnsstore.log";
constexpr int kIconSize = 16;
constexpr int kMaxText = 256;

// Reads from whichever module state is current, so callers must have switched it with
// AFX_MANAGE_STATE. Text beyond 255 characters is cut, and a missing string gives "".
std::string module_string(UINT id) {
  char text[kMaxText] = {};
  if (LoadStringA(AfxGetResourceHandle(), id, text, sizeof text) <= 0) return {};
  return text;
}

}  // namespace

CDnsList* current_dns_list() {
  return g_current.load();
}

void set_current_dns_list(CDnsList* plugin) {
  g_current.store(plugin);
}

harbelt_core* dns_stat_view::get_host() {
  return plugin.get_host();
}

CDnsList::CDnsList()
    : dns_record_cache(settings), _IHarbeltPlugin(IDS_SHEET_CAPTION), pane(*this), events(instance) {
  trace_log::start_file(kTraceFile);
  events.add(0, IDS_EVENT_NEW);
  events.add(1, IDS_EVENT_DELETED);
  events.add(2, IDS_EVENT_HITS);
  events.add(3, IDS_EVENT_CANNOT_CACHE);
  pane.log_node = kLogNode;
  // Without a module the path is not set here, and save_cache writes nothing while it is empty.
  if (::module* m = get_module()) cache_path = cache_file_beside(m->window_instance);
  local_domain = machine_dns_domain();
  icon = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(IDI_DNSSTORE), IMAGE_ICON, kIconSize, kIconSize, 0));
}

CDnsList::~CDnsList() {
  close_pane();
  if (icon) DestroyIcon(icon);
}

void CDnsList::close_pane() {
  AFX_MANAGE_STATE(module_state);
  // The handle may outlive its window, for instance when a parent window took it down, so IsWindow
  // is asked before destroying it.
  if (pane.window && IsWindow(pane.window)) DestroyWindow(pane.window);
}

// The result is an untyped pointer, so each cast must name exactly the interface asked for; the
// caller cannot correct a pointer to another base. Unknown ids fall through to the base class.
void* CDnsList::query_interface(const GUID& id) {
  if (id == IID_stat_events_int) return static_cast<stat_events_int*>(&pane);
  if (id == IID_event_description) return static_cast<event_description*>(&events);
  if (id == IID_harbelt_plugin_storage) return static_cast<serializable_object*>(&settings);
  if (id == IID_harbelt_plugin_cfg_provider) return static_cast<harbelt_plugin_cfg_provider*>(&cfg_provider);
  return _IHarbeltPlugin::query_interface(id);
}

const GUID* CDnsList::get_id() {
  return &dnsstore_plugin_id;
}

void* CDnsList::get_local_interface(GUID id) {
  if (id == IID_IProvideOptions) return static_cast<IProvideOptions*>(this);
  if (id == IID_plugin_window_provider) return static_cast<harbelt_plugin_window*>(this);
  return nullptr;
}

// The icon is lent: this object destroys it in its destructor, so the caller must not. It is
// handed out even when no title is wanted, and a title that cannot be loaded becomes "".
void CDnsList::get_display(HICON* icon_out, char* title, int size) {
  if (icon_out) *icon_out = icon;
  if (!title || size <= 0) return;
  AFX_MANAGE_STATE(module_state);
  if (LoadStringA(AfxGetResourceHandle(), IDS_TITLE, title, size) <= 0) title[0] = '\0';
}

bool CDnsList::get_info(plugin_info_record* info) {
  if (!_IHarbeltPlugin::get_info(info)) return false;
  if (info->mask & plugin_info_mask::second_flags) info->second_flags = 1;
  return true;
}

const char* CDnsList::get_title() {
  AFX_MANAGE_STATE(module_state);
  // Kept in a member because the returned pointer must outlive the call; the next call replaces
  // the text.
  options_title = module_string(IDS_OPTIONS_TITLE);
  return options_title.c_str();
}

const char* CDnsList::get_description() {
  AFX_MANAGE_STATE(module_state);
  options_description = module_string(IDS_OPTIONS_DESCRIPTION);
  return options_description.c_str();
}

bool CDnsList::init() {
  if (!_IHarbeltPlugin::init()) return false;
  AFX_MANAGE_STATE(module_state);
  set_pane_texts();
  // Emptied first so that a second init does not list the counters twice. total has to be fetched
  // again afterwards, and the saved values are loaded only once the counters exist.
  pane.counters.clear();
  total = pane.add_counter(static_cast<unsigned>(dns_counter::total_records), module_string(IDS_COUNTER_TOTAL).c_str());
  pane.add_counter(dns_counter::new_records, module_string(IDS_COUNTER_NEW).c_str());
  pane.add_counter(dns_counter::hits, module_string(IDS_COUNTER_HITS).c_str());
  pane.load_counters();
  return true;
}

void CDnsList::set_pane_texts() {
  const std::pair<_string*, UINT> texts[] = {
      {&pane.plugin_title, IDS_TITLE},          {&pane.action_caption, IDS_PANE_ITEM},
      {&pane.count_caption, IDS_PANE_COUNT},    {&pane.session_caption, IDS_PANE_SESSION},
      {&pane.today_caption, IDS_PANE_TODAY},    {&pane.week_caption, IDS_PANE_ALL},
      {&pane.header_format, IDS_PANE_HEADER},   {&pane.hint, IDS_PANE_HINT},
      {&pane.preset_caption, IDS_PANE_PRESETS}, {&pane.log_caption, IDS_PANE_LOG},
      {&pane.new_preset_caption, IDS_PANE_NEW_FILTER},
  };
  // A string missing from the table leaves the pane's present caption in place instead of blanking
  // it. The module state switched by init is still in force here.
  for (const auto& [text, id] : texts)
    if (const std::string loaded = module_string(id); !loaded.empty()) *text = _string(loaded.c_str());
}

void CDnsList::count_event(int counter, int amount) {
  pane.increment_counter(static_cast<unsigned>(counter), amount);
}

// The total is a present level, not a tally of events, so its three columns show the same number:
// with 42 entries cached, session, day and week all read 42. Before init has run there is no
// counter and nothing happens.
void CDnsList::show_total() {
  if (!total) return;
  const auto count = static_cast<uint32_t>(GetCount());
  total->session = total->day = total->week = count;
  // The first row holds the total; its count column is drawn anew.
  if (pane.list_window && IsWindow(pane.list_window)) {
    RECT cell{};
    cell.top = 1;  // the sub-item
    // LVM_GETSUBITEMRECT takes its input in the rectangle it fills: the wanted area goes in left
    // and is overwritten by the answer.
    cell.left = LVIR_BOUNDS;
    if (SendMessageA(pane.list_window, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&cell)))
      InvalidateRect(pane.list_window, &cell, FALSE);
  }
}

void CDnsList::stop_cleanup() {
  pane.on_plugin_stop();
  release_cache();
  hb_log_impl::close();
}

BOOL CDnsList::get_item_info(plugin_node node, plugin_item_info* info) {
  if (!_IHarbeltPlugin::get_item_info(node, info)) return FALSE;
  // The state is written only when the mask asks for it, and after the base class has accepted the
  // node.
  if (info->mask & item_info_mask::state) info->state = item_state_has_view;
  return TRUE;
}

harbelt_plugin_window* CDnsList::get_window(plugin_node node) {
  return node == kNode ? static_cast<harbelt_plugin_list*>(this) : nullptr;
}

BOOL CDnsList::create_window(plugin_window_create_info* info, HWND* out) {
  AFX_MANAGE_STATE(module_state);
  // The pane keeps a single window handle, so an earlier window is destroyed before the new one
  // replaces it.
  close_pane();
  return pane.create_window(info, out) ? TRUE : FALSE;
}

int CDnsList::address_excluded(uint32_t address) {
  engine_runtime* runtime = get_host_runtime();
  // With no host runtime the answer is 0, the same as for an address that is not excluded.
  return runtime ? runtime->is_address_excluded(address) : 0;
}
