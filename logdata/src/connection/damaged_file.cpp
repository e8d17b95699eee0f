// Keeping a damaged database file beside the new one instead of deleting
// it, and no more than the newest few of those kept.
#include "connection/damaged_file.h"

#include <windows.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <compare>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The journal's side files travel with the database: a write-ahead log left
// behind would lose its records, or be read into the new file.
constexpr const char* side_suffixes[] = {"-wal", "-shm", "-journal"};

// A name found taken meanwhile moves the copy to the next number; this many
// tries, then the copy is given up.
constexpr unsigned max_name_tries = 100;

// A kept copy's place among the others: its number, which the engine gives
// after the highest kept whatever the day (1 for the name without one), so
// that a clock set back does not make a new copy look old; then its local
// day "YYYY-MM-DD", which orders copies of an earlier version numbered
// anew each day. The number is its decimal digits: no bound on it lets a
// planted name outgrow what is pruned.
struct kept_key {
  std::string number = "1";
  std::string day;
  std::strong_ordering operator<=>(const kept_key& other) const {
    if (const auto by_length = number.size() <=> other.number.size(); by_length != 0)
      return by_length;
    if (const int by_digits = number.compare(other.number); by_digits != 0) return by_digits <=> 0;
    return day.compare(other.day) <=> 0;
  }
  bool operator==(const kept_key&) const = default;
};

// The decimal number after digits.
std::string next_number(std::string digits) {
  for (size_t at = digits.size(); at-- > 0;) {
    if (digits[at] != '9') {
      ++digits[at];
      return digits;
    }
    digits[at] = '0';
  }
  return "1" + digits;
}

std::string day_of(const SYSTEMTIME& time) {
  char day[32];
  std::snprintf(day, sizeof day, "%04u-%02u-%02u", time.wYear, time.wMonth, time.wDay);
  return day;
}

std::string kept_name(const std::string& path, const kept_key& key) {
  std::string name = path + ".damaged-" + key.day;
  if (key.number != "1") name += "-" + key.number;
  return name;
}

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// The key of a name the engine gave a kept copy of the database whose file
// name is base, or one of the copy's side files; false for any other name.
bool parse_kept_name(const std::string& base, std::string_view name, kept_key& key) {
  const std::string prefix = base + ".damaged-";
  if (name.substr(0, prefix.size()) != prefix) return false;
  name.remove_prefix(prefix.size());
  for (const char* suffix : side_suffixes) {
    const size_t length = std::strlen(suffix);
    if (name.size() > length && name.substr(name.size() - length) == suffix) {
      name.remove_suffix(length);
      break;
    }
  }
  if (name.size() < 10 || !all_digits(name.substr(0, 4)) || name[4] != '-' || !all_digits(name.substr(5, 2)) ||
      name[7] != '-' || !all_digits(name.substr(8, 2)))
    return false;
  key.day = std::string(name.substr(0, 10));
  name.remove_prefix(10);
  key.number = "1";
  if (name.empty()) return true;
  // "-2" and on, as many digits as it has, as the engine numbers them: no
  // leading zero.
  if (name[0] != '-' || !all_digits(name.substr(1)) || name[1] == '0') return false;
  key.number = std::string(name.substr(1));
  return key.number != "1";
}

// The database's own folder, opened once: what is listed and deleted is
// looked at through it, whatever its path comes to name meanwhile.
struct folder_handle {
  explicit folder_handle(const std::string& folder) : fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~folder_handle() {
    if (fd >= 0) ::close(fd);
  }
  folder_handle(const folder_handle&) = delete;
  folder_handle& operator=(const folder_handle&) = delete;
  int fd;
};

// The kept copies of the database whose file name is base in the folder,
// each with the names of its files: regular files only, never a link.
std::map<kept_key, std::vector<std::string>> list_kept(const folder_handle& folder, const std::string& base) {
  std::map<kept_key, std::vector<std::string>> kept;
  const int listing = folder.fd >= 0 ? ::dup(folder.fd) : -1;
  DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
  if (!dir) {
    if (listing >= 0) ::close(listing);
    return kept;
  }
  // The copy shares its place in the listing with the folder's handle.
  ::rewinddir(dir);
  while (const dirent* entry = ::readdir(dir)) {
    kept_key key;
    struct stat st{};
    if (!parse_kept_name(base, entry->d_name, key)) continue;
    if (::fstatat(folder.fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    kept[key].emplace_back(entry->d_name);
  }
  ::closedir(dir);
  return kept;
}

// The key of a new copy made today: numbered after every copy kept, of
// whatever day.
kept_key next_key(const std::map<kept_key, std::vector<std::string>>& kept, const SYSTEMTIME& today) {
  kept_key key{"1", day_of(today)};
  if (!kept.empty()) key.number = next_number(kept.rbegin()->first.number);
  return key;
}

bool name_taken(const std::string& name) {
  if (GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  for (const char* suffix : side_suffixes)
    if (GetFileAttributesA((name + suffix).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  return false;
}

// Deletes every kept copy but the one just made and the newest others, so
// that repeated damage cannot fill the disk. A name is unlinked, never
// followed: one swapped for a link meanwhile loses the link alone.
void prune_kept(const folder_handle& folder, const std::string& base, const kept_key& made) {
  auto kept = list_kept(folder, base);
  kept.erase(made);
  const size_t others_kept = max_kept_damaged_files - 1;
  size_t to_delete = kept.size() > others_kept ? kept.size() - others_kept : 0;
  // Oldest first: the map is in the order the engine made them.
  for (auto at = kept.begin(); to_delete > 0; ++at, --to_delete)
    for (const std::string& file : at->second) ::unlinkat(folder.fd, file.c_str(), 0);
}

// Moves the side files of the database from to to, each that is there.
// When one cannot move, those moved go back and the database too: a journal
// left behind would be read into the new database, or its records lost.
// ERROR_SUCCESS, or why one could not move (the database then at from
// again).
DWORD move_side_files(const std::string& from, const std::string& to) {
  std::vector<const char*> moved;
  for (const char* suffix : side_suffixes) {
    const std::string side = from + suffix;
    if (GetFileAttributesA(side.c_str()) == INVALID_FILE_ATTRIBUTES &&
        (GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND))
      continue;
    if (MoveFileA(side.c_str(), (to + suffix).c_str())) {
      moved.push_back(suffix);
      continue;
    }
    const DWORD error = GetLastError();
    for (const char* back : moved) MoveFileA((to + back).c_str(), (from + back).c_str());
    MoveFileA(to.c_str(), from.c_str());
    return error;
  }
  return ERROR_SUCCESS;
}

}  // namespace

_string keep_damaged_file(const char* path) {
  if (!path || !*path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return _string();
  }
  std::string from = path;
  for (char& c : from)
    if (c == '\\') c = '/';
  const size_t slash = from.rfind('/');
  const std::string base = slash == std::string::npos ? from : from.substr(slash + 1);
  const folder_handle folder(slash == std::string::npos ? "." : slash == 0 ? "/" : from.substr(0, slash));
  SYSTEMTIME today{};
  GetLocalTime(&today);
  kept_key key = next_key(list_kept(folder, base), today);
  for (unsigned tries = 0; tries < max_name_tries; ++tries, key.number = next_number(key.number)) {
    const std::string to = kept_name(from, key);
    if (name_taken(to)) continue;
    // The move itself never replaces a file: one made meanwhile is skipped.
    if (!MoveFileA(from.c_str(), to.c_str())) {
      if (GetLastError() == ERROR_ALREADY_EXISTS) continue;
      return _string();
    }
    const DWORD moved = move_side_files(from, to);
    if (moved == ERROR_ALREADY_EXISTS) continue;
    if (moved != ERROR_SUCCESS) {
      SetLastError(moved);
      return _string();
    }
    prune_kept(folder, base, key);
    return _string(to.c_str());
  }
  SetLastError(ERROR_ALREADY_EXISTS);
  return _string();
}
