// The attachment quarantine plug-in object: identity, display information,
// the interfaces it hands out and its statistics pane.
#include "file_protect.h"

#include <atomic>
#include <string>
#include <utility>

#include "attachguard_ids.h"
#include "base/module.h"
#include "base/trace_log.h"
#include "interfaces/harbelt_ids.h"
#include "plugin_fw/help/show_help.h"
#include "plugin_fw/util/framework_paths.h"

namespace {

// Holds the module's current plug-in pointer and carries the plug-in object from construction to
// destruction. The constructor sets up the trace file, event texts and icon, and init later adds
// the pane's captions and counters. The host reaches the object's parts through the interface
// getters, which return pointers into the object itself, valid only while it lives. create_window
// and the destructor both close an open pane through close_pane, and get_info takes its title from
// get_display.
std::atomic<CFileProtect*> g_current{nullptr};

constexpr char kLogNode[] = "EmailAttachments";
constexpr char kTraceFile[] = "attachguard.log";
constexpr int kIconSize = 16;
constexpr int kMaxPaneText = 256;

// A string of the module's table; empty when it has none.
std::string module_string(UINT id) {
  // The buffer limits a text to 255 characters. AfxGetResourceHandle follows the current MFC
  // module state, so callers switch to module_state first; otherwise the string could come from
  // another module's table.
  char text[kMaxPaneText] = {};
  if (LoadStringA(AfxGetResourceHandle(), id, text, sizeof text) <= 0) return {};
  return text;
}

}  // namespace

CFileProtect* current_plugin() {
  return g_current.load();
}

void set_current_plugin(CFileProtect* plugin) {
  // Only the pointer is replaced: the earlier object is not deleted, and null is accepted.
  g_current.store(plugin);
}

harbelt_core* attach_stat_view::get_host() {
  return plugin.get_host();
}

LRESULT attach_stat_view::on_help(HELPINFO*) {
  show_help(get_module()->window_instance, window, "about", "newwindow");
  return 1;
}

// The pane receives *this before construction has finished; attach_stat_view's constructor only
// stores the reference and must not call into the plug-in.
CFileProtect::CFileProtect() : _IHarbeltPlugin(IDS_PROPERTIES), pane(*this), events(instance) {
  trace_log::start_file(kTraceFile);
  if (const char* ini = get_host_ini_path())
    pane.time_span = static_cast<int>(GetPrivateProfileIntA("Interface", "TimeSpan", 0, ini));
  // The codes are bit sums: 1 is renamed, 2 is reported, and 3 = 1 + 2 is both.
  events.add(0, IDS_ACTION_NONE);
  events.add(1, IDS_ACTION_RENAMED);
  events.add(2, IDS_ACTION_REPORTED);
  events.add(3, IDS_ACTION_RENAMED_REPORTED);
  pane.log_node = kLogNode;
  icon = static_cast<HICON>(
      LoadImageA(instance, MAKEINTRESOURCEA(IDI_ATTACHGUARD), IMAGE_ICON, kIconSize, kIconSize, 0));
}

CFileProtect::~CFileProtect() {
  // DestroyWindow sends its messages before it returns, so the window must go here, while the pane
  // member that serves it still exists.
  close_pane();
  // The image was loaded without LR_SHARED, so the plug-in has to destroy it. get_display hands
  // out this same handle, which therefore ends with the plug-in.
  if (icon) DestroyIcon(icon);
}

// The pane object serves one window: a pane still open (its host never
// destroyed it) goes before another is made, and before the object goes.
void CFileProtect::close_pane() {
  AFX_MANAGE_STATE(module_state);
  // IsWindow covers a handle left behind after the window went with its parent.
  if (pane.window && IsWindow(pane.window)) DestroyWindow(pane.window);
}

void* CFileProtect::query_interface(const GUID& id) {
  // The result travels as void*, so each cast must name the exact interface asked for; a plain
  // pointer to the object could miss that base's address.
  if (id == IID_stat_events_int) return static_cast<stat_events_int*>(&pane);
  if (id == IID_event_description) return static_cast<event_description*>(&events);
  if (id == IID_harbelt_plugin_storage) return static_cast<serializable_object*>(&settings);
  if (id == IID_harbelt_plugin_cfg_provider) return static_cast<harbelt_plugin_cfg_provider*>(&cfg_provider);
  return _IHarbeltPlugin::query_interface(id);
}

const GUID* CFileProtect::get_id() {
  return &attachguard_plugin_id;
}

void* CFileProtect::get_local_interface(GUID id) {
  if (id == IID_plugin_window_provider) return static_cast<harbelt_plugin_window*>(this);
  return nullptr;
}

void CFileProtect::get_display(HICON* icon_out, char* title, int size) {
  if (icon_out) *icon_out = icon;
  // The icon is already delivered at this point, so a caller may ask for it alone with a null
  // title.
  if (!title || size <= 0) return;
  AFX_MANAGE_STATE(module_state);
  if (LoadStringA(AfxGetResourceHandle(), IDS_TITLE, title, size) <= 0) title[0] = '\0';
}

bool CFileProtect::init() {
  // When the framework's part fails, the pane's texts and counters stay as they were.
  if (!_IHarbeltPlugin::init()) return false;
  AFX_MANAGE_STATE(module_state);
  set_pane_texts();
  // Clearing first keeps a repeated init from adding the two counters twice.
  pane.counters.clear();
  pane.add_counter(1, module_string(IDS_COUNTER_RENAMED).c_str());
  pane.add_counter(2, module_string(IDS_COUNTER_REPORTED).c_str());
  pane.load_counters();
  return true;
}

void CFileProtect::set_pane_texts() {
  const std::pair<_string*, UINT> texts[] = {
      {&pane.plugin_title, IDS_TITLE},          {&pane.action_caption, IDS_PANE_ACTION},
      {&pane.count_caption, IDS_PANE_COUNT},    {&pane.session_caption, IDS_PANE_SESSION},
      {&pane.today_caption, IDS_PANE_TODAY},    {&pane.week_caption, IDS_PANE_WEEK},
      {&pane.header_format, IDS_PANE_HEADER},   {&pane.hint, IDS_PANE_HINT},
      {&pane.preset_caption, IDS_PANE_PRESETS}, {&pane.log_caption, IDS_PANE_LOG},
      {&pane.new_preset_caption, IDS_PANE_NEW_PRESET},
  };
  // A text the table lacks keeps the pane's own.
  for (const auto& [text, id] : texts)
    if (const std::string loaded = module_string(id); !loaded.empty()) *text = _string(loaded.c_str());
}

BOOL CFileProtect::get_item_info(plugin_node node, plugin_item_info* info) {
  if (!_IHarbeltPlugin::get_item_info(node, info)) return FALSE;
  // The framework's answer is overwritten only when the caller's mask asks for the state.
  if (info->mask & item_info_mask::state) info->state = item_state_has_view;
  return TRUE;
}

harbelt_plugin_window* CFileProtect::get_window(plugin_node node) {
  return node == kNode ? static_cast<harbelt_plugin_list*>(this) : nullptr;
}

BOOL CFileProtect::create_window(plugin_window_create_info* info, HWND* out) {
  AFX_MANAGE_STATE(module_state);
  close_pane();
  return pane.create_window(info, out) ? TRUE : FALSE;
}

bool CFileProtect::get_info(plugin_info_record* info) {
  if (!info) return false;
  AFX_MANAGE_STATE(module_state);
  char title[kMaxPaneText] = {};
  get_display(nullptr, title, sizeof title);
  const auto copy = [](char* buffer, uint32_t size, const char* text) {
    // A null or zero-sized buffer is skipped even if its mask bit is set.
    if (buffer && size > 0) safe_mbsnbcpy(buffer, text, static_cast<int>(size));
  };
  // Each field is written only when its mask bit is set; the others keep the caller's values.
  if (info->mask & plugin_info_mask::short_name) copy(info->short_name, info->short_name_length, get_name());
  if (info->mask & plugin_info_mask::title) copy(info->title, info->title_length, title);
  if (info->mask & plugin_info_mask::id) info->id = *get_id();
  if (info->mask & plugin_info_mask::enabled) info->enabled = 1;
  if (info->mask & plugin_info_mask::flags) info->flags = 1;
  if (info->mask & plugin_info_mask::value) info->value = 25;
  return true;
}
