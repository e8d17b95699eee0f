// The ODBC driver manager and installer, loaded once per process from the
// system folder and shared by every database object. Entries are looked up
// by name where they are called: a missing library or entry gives null.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include <windows.h>

// The Access driver's name, as data sources and the installer know it.
constexpr const char* access_driver = "Microsoft Access Driver (*.mdb)";
// The Access driver's file as the installer records it ("Driver" under
// ODBCINST.INI); "" when it is not installed.
std::string access_driver_file();

namespace odbc_libs {

// Frees both, then loads "odbccp32.dll" and "odbc32.dll" from the system
// folder; false when either is missing.
bool load();
void free();
// Frees both and the entries found, as the module is unloaded while the
// process goes on.
void unload();
bool manager_loaded();

FARPROC manager_entry(const char* name);
FARPROC installer_entry(const char* name);

// A call site's own memory of its entry, valid for the loading it was found
// in: the engine calls entries for every record, so a site looks its name up
// once per loading rather than on every call. Loading and freeing happen
// while no entry is in use.
struct entry_slot {
  std::atomic<uint32_t> loading{0};
  std::atomic<FARPROC> entry{nullptr};
};
// Counts loadings and freeings; 0 is never a current one.
uint32_t current_loading();

template <class Fn>
Fn remembered(entry_slot& slot, FARPROC (*find)(const char*), const char* name) {
  const uint32_t now = current_loading();
  FARPROC entry;
  if (slot.loading.load(std::memory_order_acquire) == now) {
    entry = slot.entry.load(std::memory_order_relaxed);
  } else {
    entry = find(name);
    slot.entry.store(entry, std::memory_order_relaxed);
    slot.loading.store(now, std::memory_order_release);
  }
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(entry));
}

template <class Fn>
Fn manager(const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(manager_entry(name)));
}
template <class Fn>
Fn installer(const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(installer_entry(name)));
}

}  // namespace odbc_libs

// Shorthand for a call-site lookup: ODBC_ENTRY(SQLFetch) is the entry or null.
#define ODBC_ENTRY(name)                                                            \
  ([]() -> name##_fn {                                                              \
    static odbc_libs::entry_slot slot;                                              \
    return odbc_libs::remembered<name##_fn>(slot, odbc_libs::manager_entry, #name); \
  }())
#define INSTALLER_ENTRY(name)                                                         \
  ([]() -> name##_fn {                                                                \
    static odbc_libs::entry_slot slot;                                                \
    return odbc_libs::remembered<name##_fn>(slot, odbc_libs::installer_entry, #name); \
  }())
