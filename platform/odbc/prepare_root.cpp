// Points unixODBC at the machine root and registers our Access driver there,
// so data sources are written into the root without root rights.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "win/registry.h"

namespace {

std::string read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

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

// Replaces the file only when its content differs; temp file + rename keeps
// a reader in another process from seeing half a file.
void write_if_changed(const std::string& path, const std::string& text) {
  if (read_whole(path) == text) return;
  std::string tmp = path + ".tmp." + std::to_string(getpid());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return;
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ok = (::close(fd) == 0) && ok;
  if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) ::unlink(tmp.c_str());
}

}  // namespace

// The driver's entry in the machine's registry, where an installed Access
// driver is found by programs that check it: HKLM ODBCINST.INI, "Driver".
// Entered once per process, when the process first loads the ODBC libraries.
extern "C" void hb_odbc_register_driver() {
  static std::atomic<bool> done{false};
  if (done.exchange(true)) return;
  const std::string lib = output_dir() + "/libhbaccess.so";
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\ODBC\\ODBCINST.INI\\Microsoft Access Driver (*.mdb)", 0, nullptr,
                      REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  // Written only when it differs: the hive is left alone otherwise.
  RegSetValueExA(key, "Driver", 0, REG_SZ, reinterpret_cast<const BYTE*>(lib.c_str()),
                 static_cast<DWORD>(lib.size() + 1));
  RegCloseKey(key);
}

extern "C" void hb_odbc_prepare_root(const char* root) {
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
