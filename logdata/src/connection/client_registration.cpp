// Registration of the program that hosts the engine: deferred error
// dialogs, the merge of the shipped log presets into the viewer's settings
// file, and the [PurgeTable] version stamp.
#include <strings.h>

#include <cstring>
#include <string>

#include "base/ini.h"
#include "connection/database.h"
#include "module/engine_files.h"

namespace {

constexpr const char* language_key = "Software\\Quellor\\Harbelt Firewall\\Language";
constexpr const char* record_size_column = "\"Record Size\", HIDE|FORMAT_LEFT, 80, TEXT_INTEGER, ";

ini_section_version read_stamp(const char* section, const char* file) {
  ini_section_version version{0, 0};
  ini_read_section_version(section, &version, file);
  return version;
}

// The language file "presets.<code>" beside the engine, "en" when the
// code is unset or its file is missing.
std::string language_file(const std::string& folder) {
  _string code = reg_read_string(HKEY_LOCAL_MACHINE, language_key, "");
  std::string language = code.empty() ? "en" : code.c_str();
  std::string path = folder + "presets." + language;
  if (!file_exists(path.c_str())) path = folder + "presets.en";
  return path;
}

void merge_presets(const std::string& folder) {
  const std::string log_ini = folder + "hb_log.ini";
  const std::string presets = folder + "presets.ini";
  const char* L = log_ini.c_str();
  const char* P = presets.c_str();

  ini_section_version log_version = read_stamp("PresetsVer", L);
  ini_section_version presets_version = read_stamp("PresetsVer", P);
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
    ini_value_list entries;
    ini_read_section(section, P, entries);
    for (auto* e = entries.first; e;) {
      auto* next = e->next;
      ini_value* entry = e->data;
      entry->value = substitutions.expand(entry->value.c_str());
      if (strcasecmp(entry->name.c_str(), "_parent") == 0) {
        ini_add_child(entry->value.c_str(), L, section);
        entries.remove_node(e);
      }
      e = next;
    }
    ini_write_section_values(section, L, entries);
  }
  WritePrivateProfileStringA("Fields", "0", record_size_column, L);
}

// A newer client asks for the default purge settings again.
void stamp_purge_table(const std::string& folder, int32_t client_version) {
  const std::string data_ini = folder + "hb_data.ini";
  ini_section_version stored = read_stamp("PurgeTable", data_ini.c_str());
  if (stored.version != 0 && stored.version < client_version) {
    WritePrivateProfileStringA("PurgeTable", nullptr, nullptr, data_ini.c_str());
    return;
  }
  ini_section_version stamp{client_version, 0};
  ini_write_section_version("PurgeTable", &stamp, data_ini.c_str());
}

}  // namespace

int32_t database::register_client(const void* record) {
  if (!record) {
    std::memset(client_record, 0, sizeof client_record);
    info.client_registered = 0;
    return 0;
  }
  std::memcpy(client_record, record, sizeof client_record);
  info.client_registered = 1;
  defer_error_dialogs = true;
  const std::string folder = engine_module_folder().c_str();
  merge_presets(folder);
  int32_t purge_version = 0;
  std::memcpy(&purge_version, client_record + 20, sizeof purge_version);
  stamp_purge_table(folder, purge_version);
  return 0;
}
