// Points unixODBC at the machine root and registers our Access driver there,
// so data sources are written into the root without root rights.
#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "attach/attach.h"
#include "core/atomic_file.h"
#include "core/root.h"

namespace {

// The driver library sits in the output folder beside libplatform.so.
std::string output_dir() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&output_dir), &info) || !info.dli_fname) return {};
  std::string path = info.dli_fname;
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
  if (hb::read_whole_file(path, now, id) == 0 && now == text) return;
  hb::file_identity written;
  hb::replace_file(path, text, id, written);
}

void prepare_root(const char* root) {
  if (!root || !*root) return;
  const std::string sys_dir = std::string(root) + "/odbc";
  ::mkdir(sys_dir.c_str(), 0700);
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

}  // namespace

namespace hb {

void odbc_attach() { install_root_preparation(prepare_root); }

}  // namespace hb
