// The build of an application's exec inside its component archives,
// extracted into a temporary file of its own.
#include <memory>
#include <new>
#include <string>

#include <windows.h>

#include "update/core/archive_file.h"
#include "update/core/error_list.h"
#include "update/detect/file_build.h"
#include "update/parser/update_parser.h"

namespace {

// The build answered when the exec could not be looked at.
constexpr int kUnknownBuild = 492;
// An entry announcing more than this is refused, never allocated.
constexpr uLong kMaxEntrySize = 256ul * 1024 * 1024;

// The first archive of the application that holds its exec, made current;
// the step code when none.
int find_archive(const update_application& app, unzFile* out) {
  for (const update_component* c : app.components) {
    unzFile archive = open_archive(c->local_path.c_str());
    if (!archive) return 1;
    if (locate_entry(archive, app.exec.c_str())) {
      *out = archive;
      return 0;
    }
    unzClose(archive);
  }
  return 2;
}

// Writes the current entry into the file; the step code of a failure.
int extract(unzFile archive, HANDLE file) {
  unz_file_info info = {};
  if (unzGetCurrentFileInfo(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return 4;
  if (info.uncompressed_size > kMaxEntrySize) return 5;
  const uLong size = info.uncompressed_size;
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[size ? size : 1]);
  if (!buffer) return 5;
  if (unzOpenCurrentFile(archive) != UNZ_OK) return 6;
  int read = unzReadCurrentFile(archive, buffer.get(), static_cast<unsigned>(size));
  if (read < 0 || static_cast<uLong>(read) != size) {
    unzCloseCurrentFile(archive);
    return 7;
  }
  DWORD written = 0;
  if (!WriteFile(file, buffer.get(), static_cast<DWORD>(size), &written, nullptr) ||
      written != size) {
    unzCloseCurrentFile(archive);
    return 8;
  }
  // Checks the CRC.
  if (unzCloseCurrentFile(archive) != UNZ_OK) return 9;
  return 0;
}

}  // namespace

int get_app_build(const update_application& app) {
  unzFile archive = nullptr;
  char temp_name[MAX_PATH] = {};
  int step = find_archive(app, &archive);
  int build = kUnknownBuild;
  if (step == 0) {
    char temp_dir[MAX_PATH] = {};
    GetTempPathA(sizeof temp_dir, temp_dir);
    HANDLE file = INVALID_HANDLE_VALUE;
    if (GetTempFileNameA(temp_dir, "tmp", 0, temp_name))
      file = CreateFileA(temp_name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      step = 3;
    } else {
      step = extract(archive, file);
      if (!CloseHandle(file) && step == 0) step = 10;
    }
    if (step == 0) {
      build = static_cast<int>(get_file_build(temp_name));
      if (build == 0) step = 11;
    }
  }
  if (step)
    report("[get_app_build] error %d/%08x/%s", step, static_cast<unsigned>(GetLastError()),
           temp_name);
  if (archive) unzClose(archive);
  if (temp_name[0]) DeleteFileA(temp_name);
  return build;
}
