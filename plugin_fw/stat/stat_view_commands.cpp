// stat_view's commands: the preset menu from "hb_log.ini", the list's texts
// and starting the viewer through the host.
#include <strings.h>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/module_path.h"
#include "interfaces/engine_runtime.h"
#include "plugin_fw/stat/stat_view.h"
#include "plugin_fw/ui/menu_btn.h"

namespace {

// Offers the log presets of the ini file as a menu, supplies the list's texts and starts the
// viewer. The menu button's message makes build_preset_menu fill presets with sections and command
// ids. on_command looks a chosen id up in that same map, so it knows only the presets of the menu
// built last. The section becomes the /entry argument, which start_viewer passes to the host with
// the viewer's path.
constexpr char kPathsKey[] = "Software\\Quellor\\Harbelt Firewall\\Paths";
constexpr char kViewerName[] = "hb_viewer.exe";
constexpr int kMaxChilds = 4096;
constexpr int kMaxDisplayName = 200;

// A quote would end the name's quoted part of the viewer's command line and
// add arguments of its own: such names are not offered.
bool fits_command_line(const char* name) {
  return name && *name && !std::strchr(name, '"');
}

std::string entry_argument(const char* section) {
  return std::string("/entry:\"") + section + "\"";
}

}  // namespace

// Names that differ only in case are one key, so two such presets share a single menu entry.
bool stat_view::no_case_less::operator()(const std::string& a, const std::string& b) const {
  return strcasecmp(a.c_str(), b.c_str()) < 0;
}

LRESULT stat_view::process_message(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_HB_GET_BUTTON_MENU)
    return reinterpret_cast<LRESULT>(build_preset_menu(stat_ids::first_preset));
  return win_impl::process_message(message, wparam, lparam);
}

HMENU stat_view::build_preset_menu(unsigned first_id) {
  presets.clear();
  const std::string log_ini = module_folder(nullptr) + "hb_log.ini";
  std::string childs(kMaxChilds, '\0');
  GetPrivateProfileStringA(log_node.c_str(), "Childs", "", childs.data(), kMaxChilds,
                           log_ini.c_str());
  unsigned position = 0;
  char* rest = nullptr;
  // Commas and blanks both separate, so a section name with a blank in it would be read as two
  // names.
  for (char* token = strtok_r(childs.data(), ", ", &rest); token;
       token = strtok_r(nullptr, ", ", &rest), ++position) {
    // The loop's step still advances position, so a refused name leaves a gap in the ids: if the
    // second of three is refused, the others get 1100 and 1102.
    if (!fits_command_line(token)) continue;
    char name[kMaxDisplayName + 1] = {};
    // Without a DisplayName the section's own name is shown; a longer one is cut to 200
    // characters.
    GetPrivateProfileStringA(token, "DisplayName", token, name, sizeof name, log_ini.c_str());
    _filter preset;
    preset.section = token;
    preset.display_name = name;
    preset.command_id = first_id + position;
    // Of several presets with the same display name, the last one in the list wins.
    presets.insert_or_assign(name, std::move(preset));
  }
  HMENU menu = CreatePopupMenu();
  for (const auto& [name, preset] : presets)
    AppendMenuA(menu, MF_STRING, preset.command_id, preset.display_name.c_str());
  if (!presets.empty()) AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_STRING, stat_ids::new_preset, new_preset_caption.c_str());
  return menu;
}

LRESULT stat_view::on_command(WPARAM wparam) {
  const unsigned id = LOWORD(wparam);
  if (id == stat_ids::new_preset || id == stat_ids::log_button) {
    // A name that does not fit starts nothing, yet the command still counts as handled.
    if (fits_command_line(log_node.c_str()))
      start_viewer(entry_argument(log_node.c_str()) +
                   (id == stat_ids::new_preset ? " /newfilter" : ""));
    return 1;
  }
  for (const auto& [name, preset] : presets) {
    if (preset.command_id != id) continue;
    start_viewer(entry_argument(preset.section.c_str()));
    return 1;
  }
  return default_proc();
}

void stat_view::start_viewer(const std::string& command_line) {
  std::string program = module_folder(nullptr) + kViewerName;
  HKEY paths = nullptr;
  if (RegOpenKeyA(HKEY_LOCAL_MACHINE, kPathsKey, &paths) == ERROR_SUCCESS) {
    char stored[MAX_PATH + 1] = {};
    // One byte less than the buffer, so a stored string without its closing zero still ends at the
    // zeroed last byte.
    DWORD type = 0, size = MAX_PATH;
    if (RegQueryValueExA(paths, kViewerName, nullptr, &type, reinterpret_cast<BYTE*>(stored),
                         &size) == ERROR_SUCCESS &&
        type == REG_SZ) {
      // A registered path takes precedence over the one beside the module; if there is none of
      // type REG_SZ, the default is registered instead.
      program = stored;
    } else {
      RegSetValueExA(paths, kViewerName, 0, REG_SZ, reinterpret_cast<const BYTE*>(program.c_str()),
                     static_cast<DWORD>(program.size() + 1));
    }
    RegCloseKey(paths);
  }
  harbelt_core* host = get_host();
  if (!host) return;
  process_start_record record;
  // The record only borrows both strings, which live until this function returns.
  record.program = program.c_str();
  record.command_line = command_line.c_str();
  host->query(kHostQueryStartProgram, &record, sizeof record, nullptr, 0);
}

LRESULT stat_view::on_notify(int control_id, NMHDR* header) {
  if (control_id != stat_ids::list || !header ||
      header->code != static_cast<UINT>(LVN_GETDISPINFOA))
    return win_impl::on_notify(control_id, header);
  auto* info = reinterpret_cast<NMLVDISPINFOA*>(header);
  if (!(info->item.mask & LVIF_TEXT) || !info->item.pszText || info->item.cchTextMax <= 0) return 0;
  const auto* counter = reinterpret_cast<const _counter*>(info->item.lParam);
  // A row without a counter gets an empty text instead of reading through null.
  if (!counter) {
    info->item.pszText[0] = '\0';
    return 0;
  }
  if (info->item.iSubItem == 0)
    std::snprintf(info->item.pszText, static_cast<size_t>(info->item.cchTextMax), "%s",
                  counter->caption.c_str());
  else
    std::snprintf(info->item.pszText, static_cast<size_t>(info->item.cchTextMax), "%d",
                  static_cast<int>(shown_count(*counter)));
  return 0;
}
