#include "profile/ini_store.h"

#include <cerrno>
#include <mutex>
#include <unordered_map>

#include "core/root.h"
#include "registry/atomic_file.h"

namespace hb::ini {
namespace {

struct cached {
  file_identity id;
  std::shared_ptr<const document> doc;
};

struct cache {
  std::mutex mu;
  std::unordered_map<std::string, cached> files;
};

cache& the_cache() {
  static cache* c = new cache;
  return *c;
}

// Returns the cached version when the file is unchanged, else reads it.
// Caller holds the cache's lock.
const cached& fresh(const std::string& path) {
  auto& files = the_cache().files;
  file_identity now = identify(path);
  auto it = files.find(path);
  if (it != files.end() && it->second.id == now) return it->second;
  cached c;
  std::string bytes;
  if (now.exists && read_whole_file(path, bytes, c.id) == 0) {
    c.doc = std::make_shared<const document>(document::parse(bytes));
  } else {
    c.id = {};
    c.doc = std::make_shared<const document>();
  }
  return files[path] = std::move(c);
}

}  // namespace

std::string resolve_path(const char* file_name) {
  std::string name = file_name ? file_name : "win.ini";
  for (char& c : name)
    if (c == '\\') c = '/';
  if (name.find('/') == std::string::npos) return windows_dir() + "/" + name;
  return name;
}

std::shared_ptr<const document> load(const std::string& path, bool* exists) {
  std::lock_guard<std::mutex> guard(the_cache().mu);
  const cached& c = fresh(path);
  if (exists) *exists = c.id.exists;
  return c.doc;
}

int change(const std::string& path, const std::function<bool(document&)>& fn) {
  std::lock_guard<std::mutex> guard(the_cache().mu);
  file_lock lock(lock_path_for("ini", absolute_path(path)));
  if (!lock.held()) return lock.error();
  const cached& current = fresh(path);
  document doc = *current.doc;
  if (!fn(doc)) return 0;
  cached next;
  std::string text = doc.text();
  int e = replace_file(path, text, current.id, next.id);
  if (e != 0) return e;
  next.doc = std::make_shared<const document>(std::move(doc));
  the_cache().files[path] = std::move(next);
  return 0;
}

}  // namespace hb::ini
