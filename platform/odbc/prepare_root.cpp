// Points unixODBC at the machine root and registers our Access driver there,
// so data sources are written into the root without root rights.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "attach/attach.h"
#include "core/root.h"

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
