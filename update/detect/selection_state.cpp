// The stored selection: which applications were found and are to be
// updated, and which components are to be downloaded, across a reload.
#include <cstdio>
#include <string>

#include <windows.h>

#include "base/trace_log.h"
#include "update/parser/update_parser.h"
#include "update/settings/engine_settings.h"
#include "update/settings/registry_values.h"

namespace {

constexpr const char* kSection = "ParserState";
constexpr const char* kStateKey = "Software\\Quellor\\qupdate\\ParserState";
constexpr const char* kLogName = "qupdate.log";
// The registry keeps each value in at most this many bytes.
constexpr size_t kRegistryValue = 20;

// The settings file's value, else the registry's.
std::string stored_value(const char* key) {
  char value[64] = {};
  GetPrivateProfileStringA(kSection, key, "", value, sizeof value,
                           settings().settings_path.c_str());
  std::string text = value;
  if (text.empty()) registry_text(HKEY_CURRENT_USER, kStateKey, key, kRegistryValue, &text);
  return text;
}

void write_value(const char* key, const char* value) {
  WritePrivateProfileStringA(kSection, key, value, settings().settings_path.c_str());
}

}  // namespace

void CUpdateParser::save_state() {
  WritePrivateProfileStringA(kSection, nullptr, nullptr, settings().settings_path.c_str());
  char key[32], value[32];
  for (const auto& app : applications) {
    std::snprintf(key, sizeof key, "App %08X", app->id);
    std::snprintf(value, sizeof value, "%d, %d", app->found ? 1 : 0, app->to_update ? 1 : 0);
    write_value(key, value);
  }
  for (const auto& c : components) {
    std::snprintf(key, sizeof key, "Comp %08X", c->id);
    std::snprintf(value, sizeof value, "%d", c->to_download ? 1 : 0);
    write_value(key, value);
  }
}

bool CUpdateParser::load_state() {
  char key[32];
  for (const auto& app : applications) {
    std::snprintf(key, sizeof key, "App %08X", app->id);
    int found = 0, to_update = 0;
    if (std::sscanf(stored_value(key).c_str(), "%d, %d", &found, &to_update) == 2) {
      app->found = found == 1;
      app->to_update = found == 1 && to_update == 1;
    } else {
      trace_log::write(kLogName, "[load_state] app state not found %s/%s", app->exec.c_str(), key);
      app->to_update = app->found && !app->up_to_date;
    }
  }
  for (const auto& c : components) {
    std::snprintf(key, sizeof key, "Comp %08X", c->id);
    int to_download = 0;
    if (std::sscanf(stored_value(key).c_str(), "%d", &to_download) == 1) {
      c->to_download = to_download == 1;
    } else {
      trace_log::write(kLogName, "[load_state] comp state not found %s/%s", c->file_name.c_str(),
                       key);
      c->to_download = false;
    }
    c->local_path = settings().download_dir;
    if (!c->local_path.empty() && c->local_path.back() != '\\' && c->local_path.back() != '/')
      c->local_path += '\\';
    c->local_path += c->file_name;
  }
  return true;
}
