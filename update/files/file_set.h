// Lists of downloaded archives kept in the registry, one key per channel,
// by which archives no longer wanted are removed from the download folder.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <windows.h>

class CUpdateParser;
struct update_application;
struct update_component;

class CFileSet {
 public:
  // The value names of the key (at most 254 characters each); an absent
  // key gives an empty list.
  void load_file_list(HKEY root, const char* key);
  // The key made anew with one REG_DWORD 0 named by each text.
  void save_file_list(HKEY root, const char* key) const;
  // Removes every text of the other list.
  void subtract(const CFileSet& other);
  // Removes the first equal text; appends when absent (exact comparison).
  void remove(const std::string& text);
  void add_unique(const std::string& text);
  // Deletes every listed file, unless downloads are off by the debug flags.
  void delete_listed_files() const;

  std::vector<std::string> items;
};

// The keys under HKLM of the two channels' last downloads.
extern const char* const kLastDownloadStableKey;
extern const char* const kLastDownloadTestKey;

// Where the cleaning shows its lists: the registry's lists (the current
// channel's, the other's, and the first without the second) before the
// applications, each application, then the new list and the old one left.
struct download_list_log {
  std::function<void(const CFileSet&, const CFileSet&, const CFileSet&)> restored;
  std::function<void(const update_application&)> application;
  std::function<void(const CFileSet&, const CFileSet&)> built;
};

// Queues the components to download of every application to update (by
// queue_download) and, in modes 0 and 1, deletes the archives the
// channel's last run downloaded that this run no longer names, then keeps
// this run's list.
void clean_download_folder(CUpdateParser& parser,
                           const std::function<void(update_component&)>& queue_download,
                           const download_list_log* log = nullptr);

// Reads every archive queued for the applications to update; each that
// cannot be read whole is a critical error and is removed, so that the next
// run fetches it again. An archive not at hand is left to the download's
// own error. False when one could not be read.
bool check_component_archives(CUpdateParser& parser);
