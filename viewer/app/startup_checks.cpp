// The start-up's checks: the log password, the database's write access, the language key,
// "SingleInstance".
#include <cctype>
#include <cstdio>
#include <string>

#include "app/viewer_main.h"
#include "app/viewer_paths.h"
#include "base/trace_log.h"
#include "frame/frame_state.h"
#include "frame/viewer_strings.h"
#include "interfaces/hbst_ui.h"
#include "res/resource_ids.h"

bool check_log_password() {
  HMODULE library = LoadLibraryA(hbst_ui_module_name);
  if (!library) return true;
  auto query = reinterpret_cast<query_log_password_fn>(
      reinterpret_cast<void*>(GetProcAddress(library, "QueryLogPassword")));
  if (!query) {
    FreeLibrary(library);
    return true;
  }
  BYTE answer = query();
  FreeLibrary(library);
  return answer != 0;
}

bool check_database_access() {
  const std::string& folder = program_folder();
  if (folder.empty()) return true;
  const std::string path = folder + "hb_data.mdb";
  const DWORD attributes = GetFileAttributesA(path.c_str());
  // The probe opens an existing file only: a missing database must not be
  // left behind as an empty file that the engine would take for a damaged one.
  bool opened = false;
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (FILE* f = std::fopen(path.c_str(), "r+b")) {
      opened = true;
      std::fclose(f);
    }
  }
  if (!(attributes & FILE_ATTRIBUTE_READONLY) && opened) return true;
  trace_log::write("hb_viewer.log", "[-]Wrong '%s' attributes: %08x. ", path.c_str(), attributes);
  // A missing file is refused too, but told as missing: it is no permission problem.
  std::string text = load_string(IDS_DATABASE_READ_ONLY, 4096);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    text = load_string(IDS_DATABASE_MISSING, 4096);
    if (const auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, "\"" + path + "\"");
  }
  MessageBoxA(nullptr, text.c_str(), load_string(IDS_DATABASE_CAPTION, 4096).c_str(),
              MB_ICONWARNING);
  return false;
}

bool read_key_default_lower(HKEY root, const char* subkey, char* buffer, DWORD size) {
  if (!buffer || size == 0) return true;
  std::fill(buffer, buffer + size, '\0');
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, subkey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    DWORD type = 0, length = size;
    if (RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &length) !=
            ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
      std::fill(buffer, buffer + size, '\0');
    RegCloseKey(key);
  }
  buffer[size - 1] = '\0';
  for (char* c = buffer; *c; ++c)
    *c = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  return true;
}

bool read_single_instance() {
  const std::string& file = get_settings_ini_path();
  std::string found;
  const bool single = settings_read_bool("Options", "SingleInstance", file, &found);
  settings_write_bool("Options", "SingleInstance", single, found, file);
  return single;
}
