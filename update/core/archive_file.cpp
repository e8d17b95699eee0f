// minizip's file functions over CreateFileA, ReadFile and SetFilePointer.
#include "update/core/archive_file.h"

#include <windows.h>

namespace {

voidpf ZCALLBACK open_file(voidpf, const char* name, int mode) {
  if (!name || (mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
    return nullptr;
  HANDLE file =
      CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  return file == INVALID_HANDLE_VALUE ? nullptr : file;
}

uLong ZCALLBACK read_file(voidpf, voidpf stream, void* buffer, uLong size) {
  DWORD read = 0;
  if (!ReadFile(stream, buffer, static_cast<DWORD>(size), &read, nullptr)) return 0;
  return read;
}

uLong ZCALLBACK write_file(voidpf, voidpf, const void*, uLong) {
  return 0;
}

long ZCALLBACK tell_file(voidpf, voidpf stream) {
  LONG high = 0;
  DWORD low = SetFilePointer(stream, 0, &high, FILE_CURRENT);
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) return -1;
  return static_cast<long>((static_cast<uint64_t>(static_cast<DWORD>(high)) << 32) | low);
}

long ZCALLBACK seek_file(voidpf, voidpf stream, uLong offset, int origin) {
  DWORD method = FILE_BEGIN;
  if (origin == ZLIB_FILEFUNC_SEEK_CUR)
    method = FILE_CURRENT;
  else if (origin == ZLIB_FILEFUNC_SEEK_END)
    method = FILE_END;
  else if (origin != ZLIB_FILEFUNC_SEEK_SET)
    return -1;
  LONG high = static_cast<LONG>(static_cast<uint64_t>(offset) >> 32);
  DWORD low = SetFilePointer(stream, static_cast<LONG>(offset & 0xFFFFFFFFu), &high, method);
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) return -1;
  return 0;
}

int ZCALLBACK close_file(voidpf, voidpf stream) {
  return CloseHandle(stream) ? 0 : -1;
}

int ZCALLBACK error_file(voidpf, voidpf) {
  return 0;
}

}  // namespace

unzFile open_archive(const char* path) {
  zlib_filefunc_def functions = {open_file, read_file,  write_file, tell_file,
                                 seek_file, close_file, error_file, nullptr};
  return unzOpen2(path, &functions);
}

bool locate_entry(unzFile archive, const char* name) {
  // 2: names compared without case.
  return archive && name && unzLocateFile(archive, name, 2) == UNZ_OK;
}
