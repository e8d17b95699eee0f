// minizip's file functions over CreateFileA, ReadFile and SetFilePointer,
// through a read buffer: minizip reads its directory a few bytes at a time.
#include "update/core/archive_file.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <windows.h>

namespace {

constexpr size_t kBufferSize = 64 * 1024;

struct archive_stream {
  HANDLE handle = INVALID_HANDLE_VALUE;
  uint64_t size = 0;
  uint64_t position = 0;         // where minizip reads next
  uint64_t handle_position = 0;  // where the handle stands
  uint64_t buffer_start = 0;
  size_t buffered = 0;
  std::unique_ptr<char[]> buffer = std::make_unique<char[]>(kBufferSize);
};

bool read_at(archive_stream& s, uint64_t at, void* out, DWORD size, DWORD* read) {
  *read = 0;
  if (s.handle_position != at) {
    LONG high = static_cast<LONG>(at >> 32);
    if (SetFilePointer(s.handle, static_cast<LONG>(at & 0xFFFFFFFFu), &high, FILE_BEGIN) ==
            INVALID_SET_FILE_POINTER &&
        GetLastError() != NO_ERROR)
      return false;
  }
  const bool ok = ReadFile(s.handle, out, size, read, nullptr);
  s.handle_position = at + *read;
  return ok;
}

voidpf ZCALLBACK open_file(voidpf, const char* name, int mode) {
  if (!name || (mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
    return nullptr;
  HANDLE file =
      CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  auto* s = new archive_stream;
  s->handle = file;
  DWORD high = 0;
  const DWORD low = GetFileSize(file, &high);
  s->size = static_cast<uint64_t>(high) << 32 | low;
  return s;
}

uLong ZCALLBACK read_file(voidpf, voidpf stream, void* out, uLong size) {
  auto& s = *static_cast<archive_stream*>(stream);
  auto* to = static_cast<char*>(out);
  uLong done = 0;
  while (done < size) {
    const uint64_t at = s.position;
    // Nothing lies past the end: a broken directory that asks for bytes
    // there byte by byte must not cost a read of the file each.
    if (at >= s.size) break;
    if (at >= s.buffer_start && at < s.buffer_start + s.buffered) {
      const size_t offset = static_cast<size_t>(at - s.buffer_start);
      const size_t take = std::min<size_t>(size - done, s.buffered - offset);
      memcpy(to + done, s.buffer.get() + offset, take);
      done += take;
      s.position += take;
      continue;
    }
    DWORD read = 0;
    if (size - done >= kBufferSize) {
      // Large reads go straight through.
      if (!read_at(s, at, to + done, static_cast<DWORD>(size - done), &read) || read == 0) break;
      done += read;
      s.position += read;
      continue;
    }
    s.buffered = 0;
    s.buffer_start = at;
    if (!read_at(s, at, s.buffer.get(), kBufferSize, &read) || read == 0) break;
    s.buffered = read;
  }
  return done;
}

uLong ZCALLBACK write_file(voidpf, voidpf, const void*, uLong) {
  return 0;
}

long ZCALLBACK tell_file(voidpf, voidpf stream) {
  return static_cast<long>(static_cast<archive_stream*>(stream)->position);
}

long ZCALLBACK seek_file(voidpf, voidpf stream, uLong offset, int origin) {
  auto& s = *static_cast<archive_stream*>(stream);
  uint64_t base = 0;
  if (origin == ZLIB_FILEFUNC_SEEK_CUR)
    base = s.position;
  else if (origin == ZLIB_FILEFUNC_SEEK_END)
    base = s.size;
  else if (origin != ZLIB_FILEFUNC_SEEK_SET)
    return -1;
  s.position = base + offset;
  return 0;
}

int ZCALLBACK close_file(voidpf, voidpf stream) {
  auto* s = static_cast<archive_stream*>(stream);
  const bool closed = CloseHandle(s->handle);
  delete s;
  return closed ? 0 : -1;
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

namespace {

// Reads the current entry to its end; false when it does not read whole or
// its checksum differs.
bool entry_reads_whole(unzFile archive, char* block, unsigned block_size) {
  if (unzOpenCurrentFile(archive) != UNZ_OK) return false;
  int read = 0;
  while ((read = unzReadCurrentFile(archive, block, block_size)) > 0) {
  }
  // Closing checks the checksum of an entry read to its end.
  return unzCloseCurrentFile(archive) == UNZ_OK && read == 0;
}

}  // namespace

bool archive_readable(const char* path) {
  unzFile archive = open_archive(path);
  if (!archive) return false;
  auto block = std::make_unique<char[]>(kBufferSize);
  const int first = unzGoToFirstFile(archive);
  bool readable = first == UNZ_OK || first == UNZ_END_OF_LIST_OF_FILE;
  while (readable && first == UNZ_OK) {
    readable = entry_reads_whole(archive, block.get(), kBufferSize);
    const int next = unzGoToNextFile(archive);
    if (next == UNZ_END_OF_LIST_OF_FILE) break;
    readable = readable && next == UNZ_OK;
  }
  unzClose(archive);
  return readable;
}
