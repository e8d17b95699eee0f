// The ODBC driver manager and installer, loaded once per process, and the Access driver's file.
#include "connection/odbc_libs.h"

#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "base/made_at_first_use.h"
#include "base/string.h"

namespace odbc_libs {
namespace {

std::atomic<HMODULE> manager_module{nullptr};
std::atomic<HMODULE> installer_module{nullptr};
std::atomic<uint32_t> loading{1};

void next_loading() {
  // Skips 0, which a call site's empty memory holds.
  if (loading.fetch_add(1) + 1 == 0) loading.fetch_add(1);
}

// Entries found so far, per library; emptied whenever the libraries are
// loaded or freed, so an entry never outlives its library.
struct entry_cache {
  std::shared_mutex lock;
  std::unordered_map<std::string, FARPROC> manager, installer;
  void clear() {
    std::unique_lock hold(lock);
    manager.clear();
    installer.clear();
  }
};
// Deleted when the module is unloaded; at the end of the process the
// module's detach still empties it.
made_at_first_use<entry_cache> made_cache;

entry_cache& cache() { return made_cache.get(); }

void clear_cache() {
  if (entry_cache* c = made_cache.made()) c->clear();
}

FARPROC cached_entry(std::unordered_map<std::string, FARPROC>& map, HMODULE module, const char* name) {
  if (!module || !name) return nullptr;
  auto& c = cache();
  {
    std::shared_lock hold(c.lock);
    if (auto f = map.find(name); f != map.end()) return f->second;
  }
  FARPROC found = GetProcAddress(module, name);
  std::unique_lock hold(c.lock);
  map.emplace(name, found);
  return found;
}

HMODULE load_from_system_folder(const char* name) {
  char folder[MAX_PATH] = {};
  if (!GetSystemDirectoryA(folder, sizeof folder)) return nullptr;
  char path[MAX_PATH];
  snprintf_z(path, sizeof path, "%s\\%s", folder, name);
  return LoadLibraryA(path);
}

}  // namespace

uint32_t current_loading() { return loading.load(std::memory_order_acquire); }

void free() {
  clear_cache();
  next_loading();
  if (HMODULE m = installer_module.exchange(nullptr)) FreeLibrary(m);
  if (HMODULE m = manager_module.exchange(nullptr)) FreeLibrary(m);
}

void unload() {
  free();
  made_cache.take();
}

bool load() {
  free();
  installer_module = load_from_system_folder("odbccp32.dll");
  manager_module = load_from_system_folder("odbc32.dll");
  clear_cache();
  next_loading();
  return installer_module && manager_module;
}

bool manager_loaded() { return manager_module.load() != nullptr; }

FARPROC manager_entry(const char* name) { return cached_entry(cache().manager, manager_module.load(), name); }

FARPROC installer_entry(const char* name) {
  return cached_entry(cache().installer, installer_module.load(), name);
}

}  // namespace odbc_libs

std::string access_driver_file() {
  const std::string key_name = std::string("Software\\ODBC\\ODBCINST.INI\\") + access_driver;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key_name.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return "";
  char data[MAX_PATH] = {};
  DWORD size = sizeof data - 1, type = 0;  // the last byte stays the terminating NUL
  std::string path;
  if (RegQueryValueExA(key, "Driver", nullptr, &type, reinterpret_cast<BYTE*>(data), &size) == ERROR_SUCCESS)
    path = data;
  RegCloseKey(key);
  return path;
}
