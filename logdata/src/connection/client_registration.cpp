// Registration of the program that hosts the engine: deferred error
// dialogs, the merge of the shipped log presets into the viewer's settings
// file, and the [PurgeTable] version stamp.
#include <cstring>
#include <string>

#include "base/ini.h"
#include "base/log_presets.h"
#include "connection/database.h"
#include "module/engine_files.h"

namespace {

constexpr const char* record_size_column = "\"Record Size\", HIDE|FORMAT_LEFT, 80, TEXT_INTEGER, ";

ini_section_version read_stamp(const char* section, const char* file) {
  ini_section_version version{0, 0};
  ini_read_section_version(section, &version, file);
  return version;
}

// The shipped presets merged into the viewer's settings file, with the
// hidden "Record Size" column that the viewer's columns expect.
void merge_presets(const std::string& folder) {
  merge_log_presets(folder);
  const std::string log_ini = folder + "hb_log.ini";
  WritePrivateProfileStringA("Fields", "0", record_size_column, log_ini.c_str());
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
