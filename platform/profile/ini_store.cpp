// Where .ini files live, their read cache and their changes under the file's lock.
#include "profile/ini_store.h"

#include <cerrno>
#include <mutex>
#include <unordered_map>

#include "core/root.h"
#include "core/atomic_file.h"
#include "core/path.h"
#include "profile/ini_changes.h"

namespace hb::ini {
namespace {

struct cached {
  file_identity id;
  std::shared_ptr<document> doc;  // changed in place only while nobody else holds it
};

// A file name as a caller gave it, with its path and the write count at
// which that file was last looked at.
struct checked_name {
  std::string path;
  uint64_t writes = 0;
};

struct cache {
  std::mutex mu;
  std::unordered_map<std::string, cached> files;
  std::unordered_map<std::string, checked_name> names;
};

cache& the_cache() {
  static cache* c = new cache;
  return *c;
}

// Returns the cached version when the file is unchanged, else reads it.
// Caller holds the cache's lock.
cached& fresh(const std::string& path) {
  auto& files = the_cache().files;
  file_identity now = identify(path);
  auto it = files.find(path);
  if (it != files.end() && it->second.id == now) return it->second;
  cached c;
  std::string bytes;
  if (now.exists && read_whole_file(path, bytes, c.id) == 0) {
    c.doc = std::make_shared<document>(document::parse(bytes));
  } else {
    c.id = {};
    c.doc = std::make_shared<document>();
  }
  return files[path] = std::move(c);
}

}  // namespace

std::string resolve_path(const char* file_name) {
  std::string name = file_name ? file_name : "win.ini";
  for (char& c : name)
    if (c == '\\') c = '/';
  if (name.find('/') == std::string::npos) return resolve_case(windows_dir() + "/" + name);
  return resolve_case(name);
}

std::shared_ptr<const document> load(const std::string& path, bool* exists) {
  std::lock_guard<std::mutex> guard(the_cache().mu);
  const cached& c = fresh(path);
  if (exists) *exists = c.id.exists;
  return c.doc;
}

std::shared_ptr<const document> load_unless_written(const char* file_name, bool* exists) {
  const std::string name = file_name ? file_name : "win.ini";
  std::lock_guard<std::mutex> guard(the_cache().mu);
  // Read before the file: a write after this moment moves it past what is noted.
  const uint64_t writes = write_count();
  auto& names = the_cache().names;
  auto it = names.find(name);
  if (it != names.end() && it->second.writes == writes) {
    auto file = the_cache().files.find(it->second.path);
    if (file != the_cache().files.end()) {
      if (exists) *exists = file->second.id.exists;
      return file->second.doc;
    }
  }
  checked_name& noted = it != names.end() ? it->second : names[name];
  noted.path = resolve_path(file_name);
  noted.writes = writes;
  const cached& c = fresh(noted.path);
  if (exists) *exists = c.id.exists;
  return c.doc;
}

int change(const std::string& path, const std::function<bool(document&)>& fn) {
  std::lock_guard<std::mutex> guard(the_cache().mu);
  file_lock lock(lock_path_for("ini", absolute_path(path)));
  if (!lock.held()) return lock.error();
  cached& current = fresh(path);
  // Readers take their reference under the cache's lock, so a document that
  // only the cache holds can change in place; otherwise change a copy.
  std::shared_ptr<document> doc = current.doc;
  if (doc.use_count() > 2) doc = std::make_shared<document>(*doc);
  if (!fn(*doc)) return 0;
  file_identity written;
  int e = replace_file(path, doc->text(), current.id, written);
  if (e != 0) {
    the_cache().files.erase(path);  // the file still holds the old version
    return e;
  }
  current.id = written;
  current.doc = std::move(doc);
  note_write();
  return 0;
}

}  // namespace hb::ini
