// The machine root's folders, made or checked once, and the ODBC set-up run when they exist.
#include "core/root.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// The root in the system's temporary folder, for a user with no home: its
// name is predictable, so another user may have made it first.
std::string fallback_root() {
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = (tmp && *tmp == '/') ? tmp : "/tmp";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder + "/harbelt-root-" + std::to_string(getuid());
}

std::string default_root() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return std::string(xdg) + "/harbelt-root";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::string(home) + "/.local/share/harbelt-root";
  return {};
}

std::string mode_text(mode_t mode) {
  char text[16];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

std::string foreign_owner(const struct stat& st) {
  return "owned by another user (uid " + std::to_string(st.st_uid) + ")";
}

// The fallback root is made by this process alone (an exclusive mkdir), or
// it is one this user made before and nobody else can write or read.
void require_fallback_root(const std::string& root) {
  if (::mkdir(root.c_str(), 0700) == 0) return;
  if (errno != EEXIST) root_unusable(root, "cannot make the folder: " + errno_reason(errno));
  struct stat st{};
  if (::lstat(root.c_str(), &st) != 0) root_unusable(root, errno_reason(errno));
  if (S_ISLNK(st.st_mode)) root_unusable(root, "a symbolic link");
  if (!S_ISDIR(st.st_mode)) root_unusable(root, "not a folder");
  if (st.st_uid != ::geteuid()) root_unusable(root, foreign_owner(st));
  if (st.st_mode & 077) root_unusable(root, "open to other users (mode " + mode_text(st.st_mode) + ")");
}

// A root the user names (or the one in the user's own data folder) is made
// when missing and otherwise used as it is: its mode is the user's business.
void require_named_root(const std::string& root) {
  struct stat st{};
  if (::stat(root.c_str(), &st) != 0) {
    if (errno != ENOENT) root_unusable(root, errno_reason(errno));
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(root).parent_path(), ec);
    if (::mkdir(root.c_str(), 0700) != 0 && errno != EEXIST)
      root_unusable(root, "cannot make the folder: " + errno_reason(errno));
    if (::stat(root.c_str(), &st) != 0) root_unusable(root, errno_reason(errno));
  }
  if (!S_ISDIR(st.st_mode)) root_unusable(root, "not a folder");
  if (::access(root.c_str(), W_OK | X_OK) != 0) root_unusable(root, errno_reason(errno));
}

std::string hex64(uint64_t v) {
  static const char digits[] = "0123456789abcdef";
  std::string s(16, '0');
  for (int i = 15; i >= 0; --i, v >>= 4) s[i] = digits[v & 15];
  return s;
}

// The root being set up, for the messages of root_unusable.
std::string& root_in_setup() {
  static auto* r = new std::string;
  return *r;
}

// Kept to the end of the process: exit handlers still name the root's files.
const root_paths& paths() {
  static const root_paths& p = *new root_paths([] {
    root_paths r;
    const char* env = std::getenv("HARBELT_ROOT");
    r.root = (env && *env) ? env : default_root();
    const bool fallback = r.root.empty();
    if (fallback) r.root = fallback_root();
    std::error_code ec;
    auto abs = std::filesystem::absolute(r.root, ec);
    if (!ec) r.root = abs.lexically_normal().string();
    while (r.root.size() > 1 && r.root.back() == '/') r.root.pop_back();
    root_in_setup() = r.root;
    r.runtime = r.root + "/run";
    r.windows = r.root + "/windows";
    if (fallback) require_fallback_root(r.root);
    else require_named_root(r.root);
    // The layer's own folders: closed to other users' writes (the runtime
    // folder private), so nobody else can plant a file or a link there.
    require_root_folder(r.runtime, 0700);
    require_root_folder(r.root + "/registry", 0700);
    require_root_folder(r.windows, 0755);
    require_root_folder(r.windows + "/system32", 0755);
    // A Windows machine always has TEMP and TMP in its environment; give the
    // process the root's own temporary folder where the host has none.
    if (!std::getenv("TEMP") || !std::getenv("TMP")) {
      const std::string temp = r.root + "/temp";
      require_root_folder(temp, 0700);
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

std::string errno_reason(int err) {
  std::string text = std::strerror(err);
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

void root_unusable(const std::string& path, const std::string& reason) {
  const std::string& root = root_in_setup();
  std::fflush(stdout);
  if (path == root || root.empty())
    std::fprintf(stderr, "%s: cannot use the machine root %s: %s\n", program_invocation_short_name, path.c_str(),
                 reason.c_str());
  else
    std::fprintf(stderr, "%s: cannot use %s in the machine root: %s\n", program_invocation_short_name, path.c_str(),
                 reason.c_str());
  std::fflush(stderr);
  // No exit handlers: they would meet a layer without its root.
  ::_exit(1);
}

std::string prepare_root_folder(const std::string& path, mode_t mode) {
  struct stat st{};
  // Every process of the root finds its folders there already: they are
  // looked at first, and made only when missing.
  if (::lstat(path.c_str(), &st) != 0) {
    if (::mkdir(path.c_str(), mode) == 0) {
      ::chmod(path.c_str(), mode);  // the mode asked for, whatever the umask
      return {};
    }
    if (errno != EEXIST) return "cannot make the folder: " + errno_reason(errno);
    if (::lstat(path.c_str(), &st) != 0) return errno_reason(errno);
  }
  if (S_ISLNK(st.st_mode)) return "a symbolic link";
  if (!S_ISDIR(st.st_mode)) return "not a folder";
  if (st.st_uid != ::geteuid()) return foreign_owner(st);
  if (st.st_mode & 022) return "writable by other users (mode " + mode_text(st.st_mode) + ")";
  return {};
}

void require_root_folder(const std::string& path, mode_t mode) {
  std::string reason = prepare_root_folder(path, mode);
  if (!reason.empty()) root_unusable(path, reason);
}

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
