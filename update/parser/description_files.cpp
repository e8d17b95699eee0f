// The /makeinfo steps: the model refreshed from the archives at hand, and
// the description written with the archives copied under stamped names.
#include <cstdio>
#include <optional>
#include <string>

#include <windows.h>

#include "update/core/archive_file.h"
#include "update/core/error_list.h"
#include "update/core/text_helpers.h"
#include "update/detect/file_build.h"
#include "update/parser/description_text.h"
#include "update/parser/update_parser.h"
#include "update/settings/engine_settings.h"

namespace {

// Joins with a backslash only where the folder lacks a separator: "C:\out" and "a.zip" give
// "C:\out\a.zip". An empty folder gives the bare name, which is relative to the current directory.
std::string in_folder(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '\\' || folder.back() == '/') return folder + name;
  return folder + "\\" + name;
}

// The date of the exec's entry in the first of the application's archives
// that holds it.
std::optional<FILETIME> exec_time(const update_application& app) {
  for (const update_component* c : app.components) {
    // local_path, set by refresh_from_disk, still names the source archive after copy_archives has
    // changed file_name, so the entry is looked up in the original.
    unzFile archive = open_archive(c->local_path.c_str());
    if (!archive) continue;
    unz_file_info info = {};
    bool found =
        locate_entry(archive, app.exec.c_str()) &&
        unzGetCurrentFileInfo(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK;
    unzClose(archive);
    if (!found) continue;
    SYSTEMTIME s = {};
    s.wYear = static_cast<WORD>(info.tmu_date.tm_year);
    // The zip library counts months from 0 and SYSTEMTIME from 1, while the year is already the
    // full one. Seconds are left at 0.
    s.wMonth = static_cast<WORD>(info.tmu_date.tm_mon + 1);
    s.wDay = static_cast<WORD>(info.tmu_date.tm_mday);
    s.wHour = static_cast<WORD>(info.tmu_date.tm_hour);
    s.wMinute = static_cast<WORD>(info.tmu_date.tm_min);
    FILETIME time = {};
    // An entry whose date is no real one, such as month 0 in the archive, fails here, and the next
    // archive is tried.
    if (SystemTimeToFileTime(&s, &time)) return time;
  }
  return std::nullopt;
}

// The archive's time stamp from its last write, in local time; false when
// the file cannot be opened.
bool archive_stamp(const std::string& path, char (&stamp)[32]) {
  HANDLE file =
      CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  FILETIME written = {}, local = {};
  GetFileTime(file, nullptr, nullptr, &written);
  CloseHandle(file);
  SYSTEMTIME s = {};
  FileTimeToLocalFileTime(&written, &local);
  FileTimeToSystemTime(&local, &s);
  // A last write on 5 March 2024 at 14:07 local time gives "20240305_1407", 13 characters, well
  // within the buffer.
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d_%02d%02d", s.wYear, s.wMonth, s.wDay, s.wHour,
                s.wMinute);
  return true;
}

// Copies each component's archive into the target folder under its
// stamped name, which the component takes.
void copy_archives(CUpdateParser& parser, const engine_settings& s) {
  // A component that fails a check is reported and keeps its old name; the loop goes on, so one
  // run lists the problems of all components.
  for (const auto& c : parser.components) {
    if (c->file_name.empty()) {
      report_critical("Empty filename in component [%08X]", c->id);
      continue;
    }
    const std::string source = in_folder(s.download_dir, c->file_name);
    char stamp[32];
    if (!archive_stamp(source, stamp)) {
      report_critical("Can't find file %s", c->file_name.c_str());
      continue;
    }
    size_t dot = c->file_name.rfind('.');
    // "core.zip" becomes "core.20240305_1407.zip". Only the last extension is dropped, and a name
    // without a dot is kept whole, since substr then takes everything.
    std::string stamped = c->file_name.substr(0, dot) + "." + stamp + ".zip";
    // A longer name would make the whole description unreadable.
    if (stamped.size() > kComponentFileNameMax) {
      report_critical("File name too long %s", stamped.c_str());
      continue;
    }
    c->file_name = std::move(stamped);
    // FALSE lets the copy overwrite a file of the same stamped name from an earlier run.
    CopyFileA(source.c_str(), in_folder(s.target_dir, c->file_name).c_str(), FALSE);
  }
}

}  // namespace

void CUpdateParser::refresh_from_disk() {
  const engine_settings& s = settings();
  for (const auto& c : components) {
    // The path is set even when no such file exists; size and file time then keep the values they
    // had.
    c->local_path = in_folder(s.download_dir, c->file_name);
    WIN32_FIND_DATAA found = {};
    HANDLE find = FindFirstFileA(c->local_path.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) continue;
    FindClose(find);
    c->size = found.nFileSizeLow;
    c->file_time = found.ftLastWriteTime;
  }
  // Runs after the loop, when each component already has its local path and the data of the file
  // at hand.
  for (const auto& app : applications) app->build = get_app_build(*app);
}

bool CUpdateParser::write_description(const char* file_name) {
  const engine_settings& s = settings();
  create_directory(s.target_dir.c_str());
  HANDLE file = CreateFileA(in_folder(s.target_dir, file_name).c_str(), GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  // The file is created before any archive is copied: when that fails, no component has been
  // renamed yet.
  if (file == INVALID_HANDLE_VALUE) {
    report_critical("Can't create destination file");
    return false;
  }
  // Must come before the text is built: it gives the components the stamped names that the
  // description has to carry.
  copy_archives(*this, s);
  const std::string text = description_text(*this, exec_time);
  DWORD written = 0;
  // A write that succeeds but stores fewer bytes than asked, as on a full disk, counts as failed
  // too.
  const bool whole = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                     written == text.size();
  CloseHandle(file);
  if (!whole) report_critical("Can't write destination file");
  return whole;
}
