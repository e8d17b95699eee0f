// The commands that remove a user-filter node and that reset every user
// filter and apply the shipped presets again.
#include <windows.h>

#include <strings.h>

#include <cstdio>
#include <string>

#include "base/ini.h"
#include "grid/grid_ctrl.h"
#include "grid/grid_presets.h"
#include "grid/grid_settings.h"
#include "interfaces/log_nodes.h"
#include "module/log_module.h"
#include "module/resource_ids.h"

namespace {

constexpr const char* kLanguageKey = "Software\\Quellor\\Harbelt Firewall\\Language";

std::string narrow(BSTR text) {
  std::string out;
  for (BSTR p = text; p && *p; ++p) out += static_cast<char>(*p);
  return out;
}

// A string of the module, loaded with a buffer that grows while the text fills it.
std::string module_string(UINT id) {
  for (int size = 256;; size += 256) {
    _string text = load_string_resource(id, size);
    if (text.length() + 1 < size || size > 65536) return text.c_str();
  }
}

// Adds child to a section's "Childs" unless it is listed; the list is read whole.
void add_child(const char* section, const char* file, const char* child) {
  std::string list = grid_presets::read_whole(section, "Childs", file);
  if (ini_text::list_has_name(list.c_str(), child)) return;
  if (!list.empty()) list += ",";
  list += child;
  WritePrivateProfileStringA(section, "Childs", list.c_str(), file);
}

ini_section_version read_stamp(const char* file) {
  ini_section_version version{0, 0};
  ini_read_section_version("PresetsVer", &version, file);
  return version;
}

// The shipped presets copied into the settings file again, as the engine
// does when its host registers.
void apply_presets(const std::string& folder) {
  const std::string log_ini = folder + "hb_log.ini";
  const std::string presets = folder + "presets.ini";
  const char* L = log_ini.c_str();
  const char* P = presets.c_str();
  ini_section_version log_version = read_stamp(L);
  ini_section_version presets_version = read_stamp(P);
  ini_write_section_version("PresetsVer", &log_version, L);
  ini_write_section_version("PresetsVer", &presets_version, P);
  const _string code = reg_read_string(HKEY_LOCAL_MACHINE, kLanguageKey, "");
  std::string language = folder + "presets." + (code.empty() ? "en" : code.c_str());
  if (!file_exists(language.c_str())) language = folder + "presets.en";
  simple_parser substitutions;
  substitutions.load(language.c_str());
  string_list sections;
  ini_read_section_names(P, sections);
  for (auto* s = sections.first; s; s = s->next) {
    const char* section = s->data.c_str();
    if (ini_read_bool(section, "_NoCopyIfExist", false, P) && presets_version.version <= log_version.version) {
      ini_value_list existing;
      ini_read_section(section, L, existing);
      if (existing.count > 0) continue;
    }
    ini_value_list entries;
    ini_read_section(section, P, entries);
    for (auto* e = entries.first; e;) {
      auto* next = e->next;
      ini_value* entry = e->data;
      entry->value = substitutions.expand(entry->value.c_str());
      if (strcasecmp(entry->name.c_str(), "_parent") == 0) {
        add_child(entry->value.c_str(), L, section);
        entries.remove_node(e);
      }
      e = next;
    }
    ini_write_section_values(section, L, entries);
  }
}

}  // namespace

int grid_ctrl::remove_filter_node(int run) {
  INodeItem* item = node_item();
  if (!item) return 0;
  BSTR parent = nullptr;
  const bool open = is_user_filter() && filter_fields_.first && item->get_parent_section(&parent) == 0 && parent;
  const std::string parent_name = narrow(parent);
  SysFreeString(parent);
  int done = open && !run ? 1 : 0;
  if (open && run) {
    const std::string caption = module_string(IDS_DELETE_FILTER_TITLE);
    const std::string question = module_string(IDS_DELETE_FILTER_QUESTION);
    const std::string shown = grid_ini::read(section().c_str(), "DisplayName", 512);
    // The question is bounded by its buffer, however long the name.
    char text[512];
    std::snprintf(text, sizeof text, question.c_str(), shown.c_str());
    if (MessageBoxA(window, text, caption.c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES &&
        delete_filter(parent_name.c_str())) {
      item->remove();
      done = 1;
    }
  }
  item->Release();
  return done;
}

int grid_ctrl::reset_filters() {
  const std::string question = module_string(IDS_RESET_FILTERS_QUESTION);
  const std::string caption = module_string(IDS_RESET_FILTERS_TITLE);
  if (MessageBoxA(window, question.c_str(), caption.c_str(), MB_YESNO | MB_ICONWARNING) != IDYES) return 0;
  const char* file = get_log_ini_path();
  if (!file) return 0;
  string_list sections;
  ini_read_section_names(file, sections);
  for (auto* s = sections.first; s; s = s->next)
    if (ini_read_bool(s->data.c_str(), "IsFilter", false, file))
      WritePrivateProfileStringA(grid_ini::subsection(s->data.c_str(), "Filter").c_str(), nullptr, nullptr, file);
  apply_presets(get_log_module_folder());
  execute(grid_cmd::requery);
  return 0;
}
