// A backup's records: each file's path and its content deflated in chunks
// straight into the backup file.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <zlib.h>

#include "update/files/backup_internal.h"
#include "update/files/config_backup.h"

namespace {

constexpr DWORD kChunk = 256 * 1024;

// Deflates the source into out in chunks (the stream compress2 makes at
// level 1); false when the source cannot be read whole or out not written.
bool deflate_into(HANDLE out, HANDLE source, uint32_t size, uint32_t* packed_size) {
  z_stream z = {};
  if (deflateInit(&z, 1) != Z_OK) return false;
  std::vector<Bytef> in(kChunk), packed(kChunk);
  uint32_t left = size;
  bool ok = true;
  int result = Z_OK;
  while (ok && result != Z_STREAM_END) {
    const DWORD want = std::min(left, kChunk);
    DWORD read = 0;
    if (want && (!ReadFile(source, in.data(), want, &read, nullptr) || read != want)) {
      ok = false;
      break;
    }
    left -= read;
    z.next_in = in.data();
    z.avail_in = read;
    do {
      z.next_out = packed.data();
      z.avail_out = kChunk;
      result = deflate(&z, left ? Z_NO_FLUSH : Z_FINISH);
      ok = result != Z_STREAM_ERROR && write_all(out, packed.data(), kChunk - z.avail_out);
    } while (ok && z.avail_out == 0);
  }
  *packed_size = static_cast<uint32_t>(z.total_out);
  ok = ok && z.total_out <= UINT32_MAX;
  deflateEnd(&z);
  return ok;
}

// The file's record after its path: present, its size and its content
// packed, with the packed length written in front once known.
bool write_content(HANDLE out, HANDLE source, std::string& head) {
  DWORD high = 0;
  const DWORD size = GetFileSize(source, &high);
  if (high != 0 || size == INVALID_FILE_SIZE) return false;
  put_u32(head, 1);
  put_u32(head, size);
  if (size == 0) return write_all(out, head.data(), head.size());
  const DWORD length_at = SetFilePointer(out, 0, nullptr, FILE_CURRENT) + static_cast<DWORD>(head.size());
  put_u32(head, 0);
  uint32_t packed = 0;
  if (!write_all(out, head.data(), head.size()) || !deflate_into(out, source, size, &packed)) return false;
  std::string length;
  put_u32(length, packed);
  const DWORD end = SetFilePointer(out, 0, nullptr, FILE_CURRENT);
  SetFilePointer(out, static_cast<LONG>(length_at), nullptr, FILE_BEGIN);
  const bool ok = write_all(out, length.data(), length.size());
  SetFilePointer(out, static_cast<LONG>(end), nullptr, FILE_BEGIN);
  return ok;
}

}  // namespace

bool backup_add(const char* path) {
  backup_state& state = the_backup();
  if (!state.open || !state.file || !path) return true;
  const size_t length = strlen(path) + 1;
  std::string head;
  put_u32(head, 1);
  put_u32(head, static_cast<uint32_t>(length));
  head.append(path, length);
  const DWORD start = SetFilePointer(state.file, 0, nullptr, FILE_CURRENT);
  HANDLE source = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
  bool written = false;
  if (source == INVALID_HANDLE_VALUE) {
    put_u32(head, 0);
    written = write_all(state.file, head.data(), head.size());
  } else {
    written = write_content(state.file, source, head);
    CloseHandle(source);
  }
  if (written) return true;
  // A record is kept whole or not at all.
  SetFilePointer(state.file, static_cast<LONG>(start), nullptr, FILE_BEGIN);
  SetEndOfFile(state.file);
  return false;
}
