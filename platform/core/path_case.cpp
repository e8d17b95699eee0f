// File names without regard to case: each component of a path is taken as
// spelled when it exists, else from its folder's names compared without case.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string_view>
#include <vector>

#include "core/path.h"
#include "core/text.h"

namespace hb {
namespace {

bool exists(const std::string& p) {
  struct stat st{};
  return ::lstat(p.c_str(), &st) == 0;
}

bool is_ascii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

std::vector<std::string> split(const std::string& path) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < path.size()) {
    size_t next = path.find('/', i);
    if (next == std::string::npos) next = path.size();
    if (next > i) parts.push_back(path.substr(i, next - i));
    i = next + 1;
  }
  return parts;
}

std::string join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// The first name of the folder, in byte order, that equals name without case.
// The folder is read in whole buffers of its entries, straight from the
// kernel: a lookup of a missing name reads it once, allocating nothing.
bool find_in_folder(const std::string& folder, const std::string& name, std::string& found) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool any = false;
  alignas(dirent64) char buffer[8192];
  for (;;) {
    const ssize_t n = ::getdents64(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const dirent64*>(buffer + at);
      if (e->d_reclen == 0) break;
      at += e->d_reclen;
      const char* have = e->d_name;
      if (!same_without_case(have, name)) continue;
      if (!any || std::strcmp(have, found.c_str()) < 0) found = have;
      any = true;
    }
  }
  ::close(fd);
  return any;
}

}  // namespace

bool same_without_case(std::string_view a, std::string_view b) {
  if (is_ascii(a) && is_ascii(b))
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
  auto* pa = reinterpret_cast<const unsigned char*>(a.data());
  auto* pb = reinterpret_cast<const unsigned char*>(b.data());
  size_t ia = 0, ib = 0;
  while (ia < a.size() && ib < b.size()) {
    char32_t ca = 0, cb = 0;
    size_t la = utf8_decode(pa + ia, a.size() - ia, ca), lb = utf8_decode(pb + ib, b.size() - ib, cb);
    // A byte that is no character compares as itself.
    if (la == 0) ca = 0x110000 + pa[ia], la = 1;
    if (lb == 0) cb = 0x110000 + pb[ib], lb = 1;
    if (ca != cb && fold_upper(ca) != fold_upper(cb)) return false;
    ia += la, ib += lb;
  }
  return ia == a.size() && ib == b.size();
}

namespace {

// resolve_missing_case, told whether the whole path is known to be missing
// (its last name is then not looked for again as spelled).
bool resolve_missing(std::string& path, bool known_missing) {
  if (path.empty()) return false;
  bool absolute = path[0] == '/';
  bool trailing = path.size() > 1 && path.back() == '/';
  std::vector<std::string> parts = split(path);
  if (parts.empty()) return false;
  // The deepest folder that exists as spelled: usually the file's own.
  std::string folder = absolute ? "/" : "";
  size_t known = parts.size() - 1;
  auto prefix = [&](size_t n) {
    std::string p = folder;
    for (size_t i = 0; i < n; ++i) p = join(p, parts[i]);
    return p;
  };
  while (known > 0 && !exists(prefix(known))) --known;
  folder = prefix(known);
  std::string out = folder;
  bool changed = false;
  for (size_t i = known; i < parts.size(); ++i) {
    const std::string& name = parts[i];
    std::string next = join(out, name);
    // Spelled as given up to here, the last name is the path known missing.
    const bool missing = i + 1 == parts.size() && known_missing && !changed;
    if (name != "." && name != ".." && (missing || !exists(next))) {
      std::string found;
      if (!find_in_folder(out, name, found)) {
        // Nothing matches: the rest stays as given (a name to be created).
        for (size_t j = i + 1; j < parts.size(); ++j) next = join(next, parts[j]);
        out = next;
        break;
      }
      changed = changed || found != name;
      next = join(out, found);
    }
    out = next;
  }
  if (trailing) out += '/';
  if (changed) path = out;
  return changed;
}

}  // namespace

bool resolve_missing_case(std::string& path) { return resolve_missing(path, false); }

std::string resolve_case(const std::string& path) {
  std::string out = path;
  if (!out.empty() && !exists(out)) resolve_missing(out, !(out.size() > 1 && out.back() == '/'));
  return out;
}

bool file_path(const char* name, std::string& out) {
  if (!posix_path(name, out)) return false;
  out = resolve_case(out);
  return true;
}

}  // namespace hb
