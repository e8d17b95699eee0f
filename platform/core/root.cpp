// The machine root's folders, made once, and the ODBC set-up run when they exist.
#include "core/root.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include <hb_testing.h>

namespace hb {
namespace {

// The preparation of the root's files that a higher part installs (the
// ODBC set-up), run once the folders exist.
struct root_preparation {
  std::mutex lock;
  void (*prepare)(const char* root) = nullptr;
  bool made = false;  // the folders exist
};
root_preparation& preparation() {
  static auto* p = new root_preparation;
  return *p;
}

struct root_paths {
  std::string root, runtime, windows, tag;
};

std::string default_root() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return std::string(xdg) + "/harbelt-root";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::string(home) + "/.local/share/harbelt-root";
  return "/tmp/harbelt-root-" + std::to_string(getuid());
}

void make_dir(const std::string& path, mode_t mode) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  ::chmod(path.c_str(), mode);
}

std::string hex64(uint64_t v) {
  static const char digits[] = "0123456789abcdef";
  std::string s(16, '0');
  for (int i = 15; i >= 0; --i, v >>= 4) s[i] = digits[v & 15];
  return s;
}

// Kept to the end of the process: exit handlers still name the root's files.
const root_paths& paths() {
  static const root_paths& p = *new root_paths([] {
    root_paths r;
    const char* env = std::getenv("HARBELT_ROOT");
    r.root = (env && *env) ? env : default_root();
    std::error_code ec;
    auto abs = std::filesystem::absolute(r.root, ec);
    if (!ec) r.root = abs.lexically_normal().string();
    while (r.root.size() > 1 && r.root.back() == '/') r.root.pop_back();
    r.runtime = r.root + "/run";
    r.windows = r.root + "/windows";
    make_dir(r.root, 0700);
    make_dir(r.runtime, 0700);
    make_dir(r.windows + "/system32", 0755);
    // A Windows machine always has TEMP and TMP in its environment; give the
    // process the root's own temporary folder where the host has none.
    if (!std::getenv("TEMP") || !std::getenv("TMP")) {
      const std::string temp = r.root + "/temp";
      make_dir(temp, 0700);
      ::setenv("TEMP", temp.c_str(), 0);
      ::setenv("TMP", temp.c_str(), 0);
    }
    // FNV-1a of the path and the user: short enough for POSIX object names.
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : r.root + "/" + std::to_string(getuid())) {
      h ^= c;
      h *= 1099511628211ull;
    }
    r.tag = hex64(h).substr(0, 12);
    void (*prepare)(const char*) = nullptr;
    {
      std::lock_guard<std::mutex> g(preparation().lock);
      preparation().made = true;
      prepare = preparation().prepare;
    }
    if (prepare) prepare(r.root.c_str());
    return r;
  }());
  return p;
}

}  // namespace

const std::string& root_dir() { return paths().root; }
const std::string& runtime_dir() { return paths().runtime; }
const std::string& windows_dir() { return paths().windows; }
const std::string& root_tag() { return paths().tag; }

void install_root_preparation(void (*prepare)(const char* root)) {
  bool made;
  {
    std::lock_guard<std::mutex> g(preparation().lock);
    preparation().prepare = prepare;
    made = preparation().made;
  }
  if (made && prepare) prepare(root_dir().c_str());
}

namespace {
std::atomic<void (*)()> first_system_library_load{nullptr};
}

void install_system_library_load(void (*first_load)()) { first_system_library_load.store(first_load); }

void system_library_loading() {
  if (auto hook = first_system_library_load.load()) hook();
}

}  // namespace hb

LPCSTR HbRootPath(void) { return hb::root_dir().c_str(); }
LPCSTR HbRuntimePath(void) { return hb::runtime_dir().c_str(); }
LPCSTR HbWindowsPath(void) { return hb::windows_dir().c_str(); }
