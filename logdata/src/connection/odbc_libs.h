// The ODBC driver manager and installer, loaded once per process from the
// system folder and shared by every database object. Entries are looked up
// by name where they are called: a missing library or entry gives null.
#pragma once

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
bool manager_loaded();

FARPROC manager_entry(const char* name);
FARPROC installer_entry(const char* name);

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
#define ODBC_ENTRY(name) odbc_libs::manager<name##_fn>(#name)
#define INSTALLER_ENTRY(name) odbc_libs::installer<name##_fn>(#name)
