// The grid's preset: its cached node keys, and user-filter nodes made,
// edited, renamed and deleted as sections of "hb_log.ini".
#include <windows.h>

#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/ini.h"
#include "grid/grid_ctrl.h"
#include "grid/grid_presets.h"
#include "grid/grid_settings.h"
#include "module/log_module.h"
#include "ui/filter_dlg.h"
#include "util/log_util.h"

namespace grid_presets {

std::string read_whole(const char* section, const char* key, const char* file) {
  if (!file) file = get_log_ini_path();
  if (!file) return "";
  // A list of children is never cut: the buffer grows until the value fits.
  for (DWORD size = 1024;; size *= 2) {
    std::vector<char> buffer(size, '\0');
    const DWORD n = GetPrivateProfileStringA(section, key, "", buffer.data(), size, file);
    if (n + 1 < size || size >= (1u << 26)) return std::string(buffer.data(), n);
  }
}

std::vector<std::string> split_names(const std::string& list) {
  std::vector<std::string> names;
  size_t at = 0;
  while (at <= list.size()) {
    size_t comma = list.find(',', at);
    if (comma == std::string::npos) comma = list.size();
    std::string name = list.substr(at, comma - at);
    const size_t b = name.find_first_not_of(" \t");
    const size_t e = name.find_last_not_of(" \t");
    names.push_back(b == std::string::npos ? "" : name.substr(b, e - b + 1));
    at = comma + 1;
  }
  return names;
}

std::string without_child(const std::string& list, const std::string& child) {
  const std::vector<std::string> names = split_names(list);
  std::string result;
  for (size_t i = 0; i < names.size(); ++i) {
    if (strcasecmp(names[i].c_str(), child.c_str()) == 0) continue;
    result += names[i];
    if (i + 1 < names.size()) result += ",";
  }
  return result;
}

}  // namespace grid_presets

namespace {

bool cached_bool(int& cache, const std::string& section, const char* key, bool write_back) {
  if (cache < 0)
    cache = (write_back ? grid_ini::read_bool_back(section.c_str(), key, false)
                        : grid_ini::read_bool(section.c_str(), key, false))
                ? 1
                : 0;
  return cache == 1;
}

// The lines of a section, at most limit bytes with their NULs.
std::vector<std::string> section_lines(const std::string& section, DWORD limit) {
  std::vector<std::string> lines;
  const char* file = get_log_ini_path();
  if (!file) return lines;
  std::vector<char> buffer(limit, '\0');
  const DWORD n = GetPrivateProfileSectionA(section.c_str(), buffer.data(), limit, file);
  for (DWORD at = 0; at < n && buffer[at];) {
    lines.emplace_back(&buffer[at]);
    at += static_cast<DWORD>(lines.back().size()) + 1;
  }
  return lines;
}

}  // namespace

bool grid_ctrl::is_user_filter() { return cached_bool(is_filter_, section(), "IsFilter", false); }
bool grid_ctrl::can_add_filter() { return cached_bool(can_add_filter_, section(), "CanAddFilter", false); }
bool grid_ctrl::can_clear_log() { return cached_bool(can_clear_log_, section(), "CanClearLog", false); }
bool grid_ctrl::export_copy_header() { return cached_bool(export_header_, section(), "ExportCopyHeader", true); }

bool grid_ctrl::live_log_enabled() {
  if (live_log_ < 0) live_log_ = grid_ini::read_bool_back("Settings", "EnableLiveLog", true) ? 1 : 0;
  return live_log_ == 1;
}

void grid_ctrl::set_live_log(bool on) {
  live_log_ = on ? 1 : 0;
  if (const char* file = get_log_ini_path()) ini_write_bool("Settings", "EnableLiveLog", on, file);
}

std::string grid_ctrl::get_parent_section() {
  const char* file = get_log_ini_path();
  const std::string own = section();
  string_list names;
  if (!file || own.empty() || !ini_read_section_names(file, names)) return "";
  for (auto* n = names.first; n; n = n->next) {
    const std::string childs = grid_presets::read_whole(n->data.c_str(), "Childs");
    for (const std::string& child : grid_presets::split_names(childs))
      if (strcasecmp(child.c_str(), own.c_str()) == 0) return n->data.c_str();
  }
  return "";
}

bool grid_ctrl::add_filter(std::string& new_section) {
  const std::string node = section();
  if (node.empty() || is_user_filter()) return false;
  for (auto* n = filter_fields_.first; n; n = n->next) n->data->load_filter("");
  const std::string name = unique_section_name((node + "_filter").c_str()).c_str();
  const std::string shown = grid_ini::read(node.c_str(), "DisplayName", 1024);
  filter_dlg editor;
  editor.set_filter_fields(filter_fields_, window);
  editor.set_section_name(name.c_str());
  editor.filter_name = unique_display_name(shown.c_str());
  if (editor.run_modal(window) != IDOK) return false;
  copy_filter_field_list(editor.get_filter_fields(), filter_fields_, window);
  attach_filters();
  save_column_layout(true);
  std::string childs = grid_presets::read_whole(node.c_str(), "Childs");
  const std::vector<std::string> state = section_lines(grid_ini::subsection(node, "FieldsState"), 32000);
  grid_ini::write(name.c_str(), "DisplayName", editor.filter_name.c_str());
  grid_ini::write(name.c_str(), "IsFilter", "true");
  grid_ini::write(name.c_str(), "EnableDBNotify", "false");
  for (const char* key : {"DefaultOrder", "SortField", "AscSort"})
    grid_ini::write(name.c_str(), key, grid_ini::read(node.c_str(), key, 4096).c_str());
  const std::string new_state = grid_ini::subsection(name, "FieldsState");
  size_t total = 0;
  for (const std::string& line : state) {
    total += line.size() + 1;
    if (total > 32000) break;
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    grid_ini::write(new_state.c_str(), line.substr(0, equals).c_str(), line.substr(equals + 1).c_str());
  }
  childs = childs.empty() ? name : childs + "," + name;
  grid_ini::write(node.c_str(), "Childs", childs.c_str());
  new_section = name;
  save_user_filters(name.c_str());
  return true;
}

bool grid_ctrl::edit_filter(std::string& display_name) {
  const std::string node = section();
  if (node.empty() || !is_user_filter()) return false;
  filter_dlg editor;
  editor.set_filter_fields(filter_fields_, window);
  editor.set_section_name(node.c_str());
  editor.filter_name = grid_ini::read(node.c_str(), "DisplayName", 1024).c_str();
  if (editor.run_modal(window) != IDOK) {
    load_user_filters();
    return false;
  }
  copy_filter_field_list(editor.get_filter_fields(), filter_fields_, window);
  attach_filters();
  grid_ini::write(node.c_str(), "DisplayName", editor.filter_name.c_str());
  display_name = editor.filter_name.c_str();
  save_user_filters(node.c_str());
  open_query(true);
  return true;
}

bool grid_ctrl::delete_filter(const char* parent) {
  const std::string node = section();
  const char* file = get_log_ini_path();
  if (!file || node.empty() || !parent || !*parent || !is_user_filter()) return false;
  const std::string childs = grid_presets::read_whole(parent, "Childs");
  grid_ini::write(parent, "Childs", grid_presets::without_child(childs, node).c_str());
  for (const char* part : {"", "FieldsState", "Filter"}) {
    const std::string name = *part ? grid_ini::subsection(node, part) : node;
    WritePrivateProfileStringA(name.c_str(), nullptr, nullptr, file);
  }
  give_up_settings();
  return true;
}

bool grid_ctrl::can_rename() { return is_user_filter(); }

bool grid_ctrl::rename(const char* new_name) {
  const std::string node = section();
  if (!new_name || node.empty() || !is_user_filter()) return false;
  if (!check_display_name_unique(new_name, node.c_str(), window, true)) return false;
  return grid_ini::write(node.c_str(), "DisplayName", new_name);
}
