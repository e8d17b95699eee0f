// Where the engine keeps its files.
#include "module/engine_files.h"

#include "module/engine_testing.h"

#include <fcntl.h>
#include <unistd.h>

#include <mutex>
#include <string>

#include "base/module_path.h"

namespace {

std::mutex& folder_lock() {
  static std::mutex lock;
  return lock;
}
HINSTANCE engine_instance = nullptr;
std::string engine_folder;  // guarded by folder_lock

}  // namespace

void set_engine_instance(HINSTANCE instance) { engine_instance = instance; }
HINSTANCE get_engine_instance() { return engine_instance; }

void set_engine_module_folder(const char* folder) {
  std::lock_guard<std::mutex> hold(folder_lock());
  engine_folder = folder ? folder : "";
  if (!engine_folder.empty() && engine_folder.back() != '/' && engine_folder.back() != '\\') engine_folder += '/';
}

_string engine_module_folder() {
  std::lock_guard<std::mutex> hold(folder_lock());
  if (engine_folder.empty()) engine_folder = module_folder(engine_instance);
  return _string(engine_folder.c_str());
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
    const std::string exe = module_path(nullptr);
    return std::string(file_name_of(exe.c_str()));
  }();
  return name.c_str();
}

bool file_present(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void create_private_file(const char* path) {
  if (!path || !*path) return;
  std::string p = path;
  for (char& c : p)
    if (c == '\\') c = '/';
  int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) ::close(fd);
}
