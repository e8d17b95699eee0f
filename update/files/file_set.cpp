// The downloaded-archive lists and the cleaning of the download folder.
#include "update/files/file_set.h"

#include <algorithm>
#include <vector>

#include "update/core/archive_file.h"
#include "update/core/error_list.h"
#include "update/parser/update_parser.h"
#include "update/settings/engine_settings.h"
#include "update/settings/run_state.h"

const char* const kLastDownloadStableKey = "Software\\Quellor\\qupdate\\LastDownloadStable";
const char* const kLastDownloadTestKey = "Software\\Quellor\\qupdate\\LastDownloadTest";

void CFileSet::load_file_list(HKEY root, const char* key) {
  items.clear();
  HKEY opened = nullptr;
  if (RegOpenKeyExA(root, key, 0, KEY_READ, &opened) != ERROR_SUCCESS) return;
  for (DWORD index = 0;; ++index) {
    char name[255];
    DWORD length = sizeof name;
    const LONG result = RegEnumValueA(opened, index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (result == ERROR_MORE_DATA) continue;
    if (result != ERROR_SUCCESS) break;
    items.emplace_back(name, length);
  }
  RegCloseKey(opened);
}

void CFileSet::save_file_list(HKEY root, const char* key) const {
  RegDeleteKeyA(root, key);
  HKEY created = nullptr;
  if (RegCreateKeyExA(root, key, 0, nullptr, 0, KEY_WRITE, nullptr, &created, nullptr) != ERROR_SUCCESS)
    return;
  const DWORD zero = 0;
  for (const std::string& text : items)
    RegSetValueExA(created, text.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&zero), sizeof zero);
  RegCloseKey(created);
}

void CFileSet::subtract(const CFileSet& other) {
  for (const std::string& text : other.items) remove(text);
}

void CFileSet::remove(const std::string& text) {
  auto found = std::find(items.begin(), items.end(), text);
  if (found != items.end()) items.erase(found);
}

void CFileSet::add_unique(const std::string& text) {
  if (std::find(items.begin(), items.end(), text) == items.end()) items.push_back(text);
}

void CFileSet::delete_listed_files() const {
  report("Delete files...");
  if (current_run().debug.disable_file_download) {
    report("Delete files disabled by debug flag");
    return;
  }
  for (const std::string& path : items) {
    report("  Deleting file %s", path.c_str());
    if (!DeleteFileA(path.c_str()))
      report("Error %08X deleting file %s", static_cast<unsigned>(GetLastError()), path.c_str());
  }
  report("Deletiong complete");
}

void clean_download_folder(CUpdateParser& parser,
                           const std::function<void(update_component&)>& queue_download,
                           const download_list_log* log) {
  const bool stable = settings().stable;
  const char* current_key = stable ? kLastDownloadStableKey : kLastDownloadTestKey;
  const char* other_key = stable ? kLastDownloadTestKey : kLastDownloadStableKey;
  CFileSet old_files, other_files, new_files;
  old_files.load_file_list(HKEY_LOCAL_MACHINE, current_key);
  other_files.load_file_list(HKEY_LOCAL_MACHINE, other_key);
  const CFileSet restored = old_files;
  old_files.subtract(other_files);
  if (log && log->restored) log->restored(restored, other_files, old_files);
  // A component listed twice, by one application or two, is fetched once:
  // a second download would ask for what the first brought.
  std::vector<const update_component*> queued;
  for (const auto& application : parser.applications) {
    if (log && log->application) log->application(*application);
    if (application->found && !application->up_to_date && application->to_update)
      for (update_component* component : application->components) {
        if (!component || !component->to_download ||
            std::find(queued.begin(), queued.end(), component) != queued.end())
          continue;
        queued.push_back(component);
        queue_download(*component);
      }
    for (update_component* component : application->components) {
      if (!component || component->local_path.empty()) continue;
      old_files.remove(component->local_path);
      new_files.add_unique(component->local_path);
    }
  }
  if (log && log->built) log->built(new_files, old_files);
  const int mode = current_run().mode;
  if (mode != 0 && mode != 1) return;
  old_files.delete_listed_files();
  new_files.save_file_list(HKEY_LOCAL_MACHINE, current_key);
}

bool check_component_archives(CUpdateParser& parser) {
  bool readable = true;
  for (const auto& application : parser.applications) {
    if (!application->found || application->up_to_date || !application->to_update) continue;
    for (update_component* component : application->components) {
      if (!component || !component->to_download || component->local_path.empty()) continue;
      const char* path = component->local_path.c_str();
      if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES || archive_readable(path)) continue;
      report_critical("Component archive %s cannot be read", path);
      DeleteFileA(path);
      readable = false;
    }
  }
  return readable;
}
