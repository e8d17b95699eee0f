#include "module/engine_files.h"
#include "module/engine_testing.h"

#include <fcntl.h>
#include <unistd.h>

#include <mutex>
#include <string>

namespace {

std::mutex& folder_lock() {
  static std::mutex lock;
  return lock;
}
HINSTANCE engine_instance = nullptr;
std::string module_folder;  // guarded by folder_lock

std::string folder_of(const char* path) {
  std::string p = path;
  size_t sep = p.find_last_of("\\/");
  return sep == std::string::npos ? std::string() : p.substr(0, sep + 1);
}

}  // namespace

void set_engine_instance(HINSTANCE instance) { engine_instance = instance; }
HINSTANCE get_engine_instance() { return engine_instance; }

void set_engine_module_folder(const char* folder) {
  std::lock_guard<std::mutex> hold(folder_lock());
  module_folder = folder ? folder : "";
  if (!module_folder.empty() && module_folder.back() != '/' && module_folder.back() != '\\') module_folder += '/';
}

_string engine_module_folder() {
  std::lock_guard<std::mutex> hold(folder_lock());
  if (module_folder.empty()) {
    char path[MAX_PATH] = {};
    if (GetModuleFileNameA(reinterpret_cast<HMODULE>(engine_instance), path, sizeof path))
      module_folder = folder_of(path);
  }
  return _string(module_folder.c_str());
}

_string get_log_ini_path() {
  _string folder = engine_module_folder();
  if (folder.empty()) return _string("");
  _string path(folder);
  path.append("hb_data.ini");
  return path;
}

const char* get_executable_name() {
  static const std::string name = [] {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string p = path;
    size_t sep = p.find_last_of("\\/");
    return sep == std::string::npos ? p : p.substr(sep + 1);
  }();
  return name.c_str();
}

void create_private_file(const char* path) {
  if (!path || !*path) return;
  std::string p = path;
  for (char& c : p)
    if (c == '\\') c = '/';
  int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) ::close(fd);
}
