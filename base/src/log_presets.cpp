// The merge of the shipped log presets into "hb_log.ini".
#include "base/log_presets.h"

#include <strings.h>

#include "base/ini.h"

namespace {

constexpr const char* language_key = "Software\\Quellor\\Harbelt Firewall\\Language";

ini_section_version read_stamp(const char* file) {
  ini_section_version version{0, 0};
  ini_read_section_version("PresetsVer", &version, file);
  return version;
}

// The language file "presets.<code>" in the folder, "en" when the code is
// unset or its file is missing.
std::string language_file(const std::string& folder) {
  const _string code = reg_read_string(HKEY_LOCAL_MACHINE, language_key, "");
  std::string path = folder + "presets." + (code.empty() ? "en" : code.c_str());
  if (!file_exists(path.c_str())) path = folder + "presets.en";
  return path;
}

// The section's values expanded; "_parent" lines leave the list and name
// the section in their parent's "Childs" instead.
void copy_section(const char* section, const char* presets, const char* log_ini,
                  const simple_parser& substitutions) {
  ini_value_list entries;
  ini_read_section(section, presets, entries);
  for (auto* e = entries.first; e;) {
    auto* next = e->next;
    ini_value* entry = e->data;
    entry->value = substitutions.expand(entry->value.c_str());
    if (strcasecmp(entry->name.c_str(), "_parent") == 0) {
      ini_add_child(entry->value.c_str(), log_ini, section);
      entries.remove_node(e);
    }
    e = next;
  }
  ini_write_section_values(section, log_ini, entries);
}

}  // namespace

void merge_log_presets(const std::string& folder) {
  const std::string log_ini = folder + "hb_log.ini";
  const std::string presets = folder + "presets.ini";
  const char* L = log_ini.c_str();
  const char* P = presets.c_str();

  const ini_section_version log_version = read_stamp(L);
  const ini_section_version presets_version = read_stamp(P);
  ini_write_section_version("PresetsVer", &log_version, L);
  ini_write_section_version("PresetsVer", &presets_version, P);

  simple_parser substitutions;
  substitutions.load(language_file(folder).c_str());

  string_list sections;
  ini_read_section_names(P, sections);
  for (auto* s = sections.first; s; s = s->next) {
    const char* section = s->data.c_str();
    if (ini_read_bool(section, "_NoCopyIfExist", false, P) && presets_version.version <= log_version.version) {
      ini_value_list existing;
      ini_read_section(section, L, existing);
      if (existing.count > 0) continue;
    }
    copy_section(section, P, L, substitutions);
  }
}
