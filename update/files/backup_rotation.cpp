// Keeping the newest backups in the download folder and deleting the older
// ones; other files of the folder are never touched.
#include <cstdio>
#include <string>
#include <vector>

#include <windows.h>

#include "update/core/link_check.h"
#include "update/files/backup_internal.h"

namespace {

// "backup<digits><extension>", the names this engine gives its backups.
bool is_backup_name(const char* name, const char* extension) {
  const std::string text(name);
  const std::string ext(extension);
  if (text.size() <= 6 + ext.size() || text.compare(0, 6, "backup") != 0 ||
      text.compare(text.size() - ext.size(), ext.size(), ext) != 0)
    return false;
  for (size_t i = 6; i < text.size() - ext.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

// The folder's entries of backup names that are no folders; links among
// them only when with_links.
std::vector<std::string> backups_in(const std::string& folder, const char* extension, bool with_links) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((folder + "*" + extension).c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const DWORD refused =
        FILE_ATTRIBUTE_DIRECTORY | (with_links ? 0 : FILE_ATTRIBUTE_REPARSE_POINT);
    if (!(found.dwFileAttributes & refused) && is_backup_name(found.cFileName, extension))
      names.push_back(found.cFileName);
  } while (FindNextFileA(find, &found));
  FindClose(find);
  return names;
}

}  // namespace

std::string backup_file_path(const std::string& folder, int number, const char* extension) {
  char name[32];
  snprintf(name, sizeof name, "backup%d%s", number, extension);
  return folder + name;
}

void rotate_backups(const std::string& folder, int counter, int max_count) {
  // Only a file is rotated: a link planted under a backup's name is never
  // made a backup, which a restore would read through. Links named as
  // backups go with the old backups (the link itself).
  if (max_count >= 2)
    for (int n = counter; n > counter - (max_count - 1) && n >= 0; --n) {
      const std::string kept = backup_file_path(folder, n, ".bin");
      if (kind_of(kept) == name_kind::file) MoveFileA(kept.c_str(), backup_file_path(folder, n, ".tmb").c_str());
    }
  for (const std::string& name : backups_in(folder, ".bin", true)) DeleteFileA((folder + name).c_str());
  for (const std::string& name : backups_in(folder, ".tmb", false)) {
    std::string kept = name.substr(0, name.size() - 4) + ".bin";
    MoveFileA((folder + name).c_str(), (folder + kept).c_str());
  }
}
