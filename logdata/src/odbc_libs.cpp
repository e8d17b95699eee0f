#include "odbc_libs.h"

#include <atomic>

#include "base/string.h"

namespace odbc_libs {
namespace {

std::atomic<HMODULE> manager_module{nullptr};
std::atomic<HMODULE> installer_module{nullptr};

HMODULE load_from_system_folder(const char* name) {
  char folder[MAX_PATH] = {};
  if (!GetSystemDirectoryA(folder, sizeof folder)) return nullptr;
  char path[MAX_PATH];
  snprintf_z(path, sizeof path, "%s\\%s", folder, name);
  return LoadLibraryA(path);
}

}  // namespace

void free() {
  if (HMODULE m = installer_module.exchange(nullptr)) FreeLibrary(m);
  if (HMODULE m = manager_module.exchange(nullptr)) FreeLibrary(m);
}

bool load() {
  free();
  installer_module = load_from_system_folder("odbccp32.dll");
  manager_module = load_from_system_folder("odbc32.dll");
  return installer_module && manager_module;
}

bool manager_loaded() { return manager_module.load() != nullptr; }

FARPROC manager_entry(const char* name) {
  HMODULE m = manager_module.load();
  return m ? GetProcAddress(m, name) : nullptr;
}

FARPROC installer_entry(const char* name) {
  HMODULE m = installer_module.load();
  return m ? GetProcAddress(m, name) : nullptr;
}

}  // namespace odbc_libs
