// Points unixODBC at the machine root and registers our Access driver there,
// so data sources are written into the root without root rights.
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include <windows.h>

#include "attach/attach.h"
#include "core/atomic_file.h"
#include "core/root.h"

namespace {

// The driver library sits in the output folder beside libplatform.so.
std::string output_dir() {
  // The object's own entry, not dladdr's search of its symbols.
  dl_find_object found{};
  if (_dl_find_object(reinterpret_cast<void*>(&output_dir), &found) != 0 || !found.dlfo_link_map ||
      !found.dlfo_link_map->l_name)
    return {};
  std::string path = found.dlfo_link_map->l_name;
  auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

void set_env(const char* name, const std::string& value) {
  const char* now = std::getenv(name);
  if (!now || value != now) setenv(name, value.c_str(), 1);
}

// Replaces the file only when its content differs, whole, so a reader in
// another process never sees half a file. No lock: this runs while the root
// is being made, and every writer writes the same text.
void write_if_changed(const std::string& path, const std::string& text) {
  std::string now;
  hb::file_identity id;
  if (hb::read_whole_file(path, now, id, hb::links::refuse) == 0 && now == text) return;
  hb::file_identity written;
  hb::replace_file(path, text, id, written, hb::links::refuse);
}

void prepare_root(const char* root) {
  if (!root || !*root) return;
  const std::string sys_dir = std::string(root) + "/odbc";
  hb::require_root_folder(sys_dir, 0700);
  set_env("ODBCSYSINI", sys_dir);
  set_env("ODBCINI", std::string(root) + "/odbc.ini");

  const std::string lib = output_dir() + "/libhbaccess.so";
  std::string ini =
      "[ODBC]\n"
      "Trace = No\n"
      "\n"
      "[Microsoft Access Driver (*.mdb)]\n"
      "Description = Access dialect over SQLite\n"
      "Driver = " + lib + "\n"
      "Setup = " + lib + "\n"
      "Threading = 0\n";
  write_if_changed(sys_dir + "/odbcinst.ini", ini);
}

// The driver's entry in the machine's registry, where programs that check for
// an installed Access driver find it: HKLM ODBCINST.INI, "Driver". Entered
// once per process, when the process first loads the ODBC libraries.
void register_driver() {
  static std::atomic<bool> done{false};
  if (done.exchange(true)) return;
  const std::string lib = output_dir() + "/libhbaccess.so";
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\ODBC\\ODBCINST.INI\\Microsoft Access Driver (*.mdb)", 0,
                      nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  RegSetValueExA(key, "Driver", 0, REG_SZ, reinterpret_cast<const BYTE*>(lib.c_str()),
                 static_cast<DWORD>(lib.size() + 1));
  RegCloseKey(key);
}

}  // namespace

namespace hb {

void odbc_attach() {
  install_root_preparation(prepare_root);
  install_system_library_load(register_driver);
}

}  // namespace hb
