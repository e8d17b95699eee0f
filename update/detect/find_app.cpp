// Detection of the installed applications: where each one's file is, its
// build, and whether the update is to replace it.
#include <strings.h>

#include <cstdio>
#include <string>

#include <windows.h>

#include "update/core/error_list.h"
#include "update/detect/file_build.h"
#include "update/parser/update_parser.h"
#include "update/settings/registry_values.h"
#include "update/settings/run_state.h"

namespace {

constexpr const char* kAppPathsKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
constexpr const char* kPathsKey = "Software\\Quellor\\Harbelt Firewall\\Paths";
constexpr const char* kEngineLibrary = "qupdate.dll";
// The App Paths key is named in a buffer of this size.
constexpr size_t kKeyBuffer = 100;

bool is_file(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

size_t last_separator(const std::string& path) {
  return path.find_last_of("\\/");
}

// The App Paths default value of a file name. A key name that does not
// fit its buffer is not looked up: cut, it would name another key.
bool app_path(const std::string& name, std::string* out) {
  if (name.empty()) return false;
  char key[kKeyBuffer];
  if (std::snprintf(key, sizeof key, "%s%s", kAppPathsKey, name.c_str()) >=
      static_cast<int>(sizeof key))
    return false;
  return registry_text(HKEY_LOCAL_MACHINE, key, nullptr, MAX_PATH, out) && is_file(*out);
}

// The Paths value of a name, taken as the file (odd way) or as its folder.
bool paths_value(const std::string& name, const std::string& exec, bool as_folder,
                 std::string* out) {
  if (name.empty()) return false;
  std::string value;
  if (!registry_text(HKEY_LOCAL_MACHINE, kPathsKey, name.c_str(), MAX_PATH, &value) ||
      value.empty())
    return false;
  if (as_folder) {
    if (value.back() != '\\' && value.back() != '/') value += '\\';
    value += exec;
  }
  *out = value;
  return is_file(value);
}

// The way (1-6) that finds the application's file, or 0.
int locate(const update_application& app, std::string* path) {
  if (app_path(app.exec, path)) return 1;
  if (app_path(app.exec_to_find, path)) return 2;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kPathsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  RegCloseKey(key);
  if (paths_value(app.exec, app.exec, false, path)) return 3;
  if (paths_value(app.exec, app.exec, true, path)) return 4;
  if (paths_value(app.exec_to_find, app.exec, false, path)) return 5;
  if (paths_value(app.exec_to_find, app.exec, true, path)) return 6;
  return 0;
}

// The launcher's own .ini file, where install scripts record versions.
std::string launcher_ini() {
  char program[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, program, sizeof program);
  std::string path = program;
  size_t dot = path.rfind('.');
  size_t slash = last_separator(path);
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.resize(dot);
  return path + ".ini";
}

// Steps 1 to 8 for one application; false when it is passed over.
bool detect(update_application& app) {
  const char* exec = app.exec.c_str();
  std::string path;
  int way = locate(app, &path);
  if (!way) {
    report("[%s] not found", exec);
    return false;
  }
  report("[%s] found %d/%s", exec, way, path.c_str());
  size_t slash = last_separator(path);
  if (slash == std::string::npos) return false;
  app.folder = path.substr(0, slash + 1) + app.exec;
  if (!is_file(app.folder)) {
    report("[%s] path not found (%s)", exec, app.folder.c_str());
    return false;
  }
  if (app.build == 0) {
    report("[%s] zero build on server (old version)", exec);
    return false;
  }
  const int installed = static_cast<int>(get_file_build(app.folder.c_str()));
  if (installed == 0) {
    report("[%s] can't get version", exec);
    return false;
  }
  const run_state& run = current_run();
  const bool time_check = !run.debug.disable_time_check;
  if (installed > app.build && time_check) {
    report("[%s] we have installed newer version (%d->%d)", exec, installed, app.build);
    return false;
  }
  const int recorded =
      static_cast<int>(GetPrivateProfileIntA("Versions", exec, 0, launcher_ini().c_str()));
  report("[%s] found, %d/%d->%d", exec, installed, recorded, app.build);
  if (!run.app_to_update.empty() && strcasecmp(exec, run.app_to_update.c_str()) != 0 &&
      strcasecmp(exec, kEngineLibrary) != 0) {
    report("[%s] skip update, to update=%s", exec, run.app_to_update.c_str());
    return false;
  }
  app.found = true;
  if (!time_check) {
    app.up_to_date = strcasecmp(exec, kEngineLibrary) == 0;
    if (app.up_to_date)
      report("[find_app]Time check disabled by debug flags, application %s will not be updated",
             exec);
    else
      report("[find_app]Time check disabled by debug, application %s will be updated", exec);
  } else {
    app.up_to_date = installed == app.build;
    if (app.up_to_date)
      report("[%s] up to date %d", exec, installed);
    else
      report("[%s] have to update %d->%d", exec, installed, app.build);
  }
  return true;
}

}  // namespace

void CUpdateParser::find_app() {
  report("[find_app] begins");
  int found = 0;
  for (const auto& app : applications) {
    if (!detect(*app)) continue;
    app->folder.resize(last_separator(app->folder) + 1);
    report("[find_app] found on disk :%s", app->exec.c_str());
    ++found;
  }
  report("[find_app] applications count: %d", found);
}
