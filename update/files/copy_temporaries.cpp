// Copy temporaries: their run folders and names, their record in the
// registry, and the removal of what an interrupted copy left.
#include "update/files/copy_temporaries.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "update/core/error_list.h"
#include "update/core/open_folder.h"
#include "update/core/text_helpers.h"

const char* const kCopiesInProgressKey = "Software\\Quellor\\qupdate\\CopiesInProgress";

namespace {

constexpr size_t kSuffixLength = 13;  // "~", 8 hex digits, ".tmp"
constexpr unsigned kAttempts = 8;

std::string suffix_of(uint32_t stamp) {
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, "~%08x.tmp", stamp);
  return suffix;
}

size_t last_slash(const std::string& path) {
  return path.find_last_of("/\\");
}

std::string folder_of(const std::string& path) {
  const size_t slash = last_slash(path);
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  const size_t slash = last_slash(path);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether a recorded path is a run folder of the form the queue makes. A
// record of another form removes nothing.
bool is_run_folder(const std::string& path) {
  const size_t slash = last_slash(path);
  if (slash == std::string::npos || path.size() - slash - 1 != kSuffixLength) return false;
  const std::string name = path.substr(slash + 1);
  if (name[0] != '~' || name.compare(9, 4, ".tmp") != 0) return false;
  for (size_t i = 1; i < 9; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

// A run folder's record: its name, and the identity of the folder the run
// made there once it is made. An earlier version recorded a REG_DWORD 0,
// as a run still does before its folder is made.
struct run_record {
  std::string run;
  bool made = false;
  open_folder::identity id;
};

// The record's data of a made folder: volume, index (high, low), owner.
constexpr DWORD kIdentityBytes = 4 * sizeof(DWORD);

void set_record(const std::string& path, bool add, const open_folder::identity* id = nullptr) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kCopiesInProgressKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                      nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  const DWORD zero = 0;
  if (add && id) {
    const DWORD data[4] = {id->volume, id->index_high, id->index_low, id->owner};
    RegSetValueExA(key, path.c_str(), 0, REG_BINARY, reinterpret_cast<const BYTE*>(data),
                   sizeof data);
  } else if (add) {
    RegSetValueExA(key, path.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&zero),
                   sizeof zero);
  } else {
    RegDeleteValueA(key, path.c_str());
  }
  RegCloseKey(key);
}

// The identity of the folder a run just made at run: a folder, no link,
// with nothing in it yet (one put in its place meanwhile is not the run's).
bool identify_made(const std::string& run, open_folder::identity& id) {
  folder_found found = folder_found::refused;
  const open_folder folder = open_folder::at(run, found);
  if (!folder.is_open() || !folder.entries().empty() || !folder.identify(id)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  return true;
}

// Whether name ends with the run's suffix, without case, as a search of
// "*<suffix>" matches it.
bool has_suffix(const std::string& name, const std::string& suffix) {
  if (name.size() < suffix.size()) return false;
  for (size_t i = 0; i < suffix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(name[name.size() - suffix.size() + i])) !=
        std::tolower(static_cast<unsigned char>(suffix[i])))
      return false;
  return true;
}

// Deletes the files of the open folder whose names end with suffix ("" for
// all), through its handle; folders and links stay, so that nothing is
// removed through a link. False when a file stays.
bool delete_files(const open_folder& folder, const std::string& path, const std::string& suffix) {
  bool all = true;
  for (const open_folder::entry& e : folder.entries()) {
    if (!has_suffix(e.name, suffix)) continue;
    const std::string file = path + "\\" + e.name;
    if (e.attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) {
      if (e.attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        report("Left %s, a link beside an interrupted copy", file.c_str());
      continue;
    }
    if (folder.delete_file(e.name)) {
      report("Removed %s, left by an interrupted copy", file.c_str());
    } else {
      report("Can't remove %s, left by an interrupted copy", file.c_str());
      all = false;
    }
  }
  return all;
}

const char* why_dropped(folder_found found) {
  return found == folder_found::missing   ? "it is gone"
         : found == folder_found::mounted ? "a folder is mounted there"
                                          : "no folder of a copy run";
}

// Whether the folder name inside parent is still the one of the identity,
// looked at again through the parent's handle.
bool still_there(const open_folder& parent, const std::string& name,
                 const open_folder::identity& id) {
  folder_found found = folder_found::refused;
  const open_folder folder = parent.subfolder(name, found);
  open_folder::identity now;
  return folder.is_open() && folder.identify(now) && now == id;
}

// What a recorded run folder left: its files, itself, and the parked
// temporaries of its stamp beside it. The record lies in a hive that others
// may write, and the folder's name in a folder others may change: only a
// folder of the run form is cleaned, opened once from the root through no
// link, a plain folder of its parent's volume, and only when it is the very
// folder the run made (its identity recorded then), looked at when it is
// opened and again before it goes. What is removed is found and removed
// through the folders' handles, so a name swapped meanwhile leads nowhere.
// A record without the identity (an earlier version's, or a run killed
// before its folder was made whole) cannot tell its folder from another:
// nothing is removed for it. Traces why a record is dropped. False when a
// file stays.
bool remove_run(const run_record& record) {
  const std::string& run = record.run;
  if (!record.made) {
    report(
        "Dropped %s from the interrupted copies: no identity of the run's folder was recorded, "
        "nothing is removed",
        run.c_str());
    return true;
  }
  folder_found found = folder_found::refused;
  open_folder parent, folder;
  if (is_run_folder(run)) {
    parent = open_folder::walk(folder_of(run), found);
    if (parent.is_open()) folder = parent.subfolder(name_of(run), found);
  }
  if (!folder.is_open()) {
    report("Dropped %s from the interrupted copies: %s", run.c_str(), why_dropped(found));
    return true;
  }
  open_folder::identity id;
  if (!folder.identify(id) || !(id == record.id)) {
    report("Dropped %s from the interrupted copies: another folder than the run's stands there",
           run.c_str());
    return true;
  }
  const bool all = delete_files(folder, run, "");
  folder = open_folder();
  if (still_there(parent, name_of(run), record.id)) parent.remove_folder(name_of(run));
  return delete_files(parent, folder_of(run), name_of(run)) && all;
}

// The records in the key; a value of another type or size than the two
// forms is one without identity.
std::vector<run_record> read_records(HKEY key) {
  std::vector<run_record> records;
  for (DWORD i = 0;; ++i) {
    char name[1024];
    DWORD length = sizeof name, type = 0;
    if (RegEnumValueA(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    run_record record;
    record.run.assign(name, length);
    DWORD data[4] = {};
    DWORD size = sizeof data;
    length = sizeof name;
    if (RegEnumValueA(key, i, name, &length, nullptr, &type, reinterpret_cast<BYTE*>(data),
                      &size) == ERROR_SUCCESS &&
        type == REG_BINARY && size == kIdentityBytes) {
      record.made = true;
      record.id = {data[0], data[1], data[2], data[3]};
    }
    records.push_back(std::move(record));
  }
  return records;
}

}  // namespace

void copy_temporaries::begin(const std::vector<std::string>& folders) {
  folders_ = folders;
  stamp_and_record();
}

std::string copy_temporaries::run_folder(const std::string& folder) const {
  return folder + "\\" + suffix_of(stamp_);
}

void copy_temporaries::stamp_and_record() {
  static uint32_t counter = 0;
  stamp_ = GetTickCount() ^ (GetCurrentProcessId() << 12) ^ (++counter * 0x9E3779B9u);
  // Recorded before anything is written: a kill leaves a record of what may
  // not be there, never files without their record.
  for (const std::string& folder : folders_) {
    recorded_.push_back(run_folder(folder));
    set_record(recorded_.back(), true);
  }
}

HANDLE copy_temporaries::create(const std::string& target, std::string& temporary) {
  const std::string folder = folder_of(target);
  if (folder.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  if (std::find(folders_.begin(), folders_.end(), folder) == folders_.end()) {
    folders_.push_back(folder);
    recorded_.push_back(run_folder(folder));
    set_record(recorded_.back(), true);
  }
  for (unsigned i = 0; i < kAttempts; ++i) {
    const std::string run = run_folder(folder);
    if (std::find(made_.begin(), made_.end(), run) == made_.end()) {
      if (!CreateDirectoryA(run.c_str(), nullptr)) {
        const DWORD error = GetLastError();
        if (error == ERROR_ALREADY_EXISTS) {
          stamp_and_record();  // not ours: another name
          continue;
        }
        if (error != ERROR_PATH_NOT_FOUND || !create_directory(folder.c_str()) ||
            !CreateDirectoryA(run.c_str(), nullptr))
          return INVALID_HANDLE_VALUE;
      }
      // Nothing is written before the folder's identity is recorded: the
      // clean-up removes only from the very folder the run made.
      open_folder::identity id;
      if (!identify_made(run, id)) {
        const DWORD error = GetLastError();
        RemoveDirectoryA(run.c_str());
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
      }
      set_record(run, true, &id);
      made_.push_back(run);
    }
    temporary = run + "\\" + name_of(target);
    return CreateFileA(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  SetLastError(ERROR_ALREADY_EXISTS);
  return INVALID_HANDLE_VALUE;
}

std::string copy_temporaries::park(const std::string& temporary, const std::string& target) {
  const std::string parked = target + name_of(folder_of(temporary));
  return MoveFileExA(temporary.c_str(), parked.c_str(), 0) ? parked : std::string();
}

void copy_temporaries::end() {
  for (const std::string& run : made_) RemoveDirectoryA(run.c_str());
  for (const std::string& path : recorded_) set_record(path, false);
  made_.clear();
  recorded_.clear();
  folders_.clear();
}

void remove_interrupted_copies() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kCopiesInProgressKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return;
  const std::vector<run_record> records = read_records(key);
  RegCloseKey(key);
  std::vector<run_record> kept;
  for (const run_record& record : records)
    if (!remove_run(record)) kept.push_back(record);
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, kCopiesInProgressKey);
  // A file that could not go now (one in use) is tried again the next time.
  for (const run_record& record : kept) set_record(record.run, true, &record.id);
}
