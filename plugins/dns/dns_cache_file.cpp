// The cache file: saved at stop, read back at the driver's start, whose
// records go back to the driver one request each.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "base/profiler.h"
#include "base/trace_log.h"
#include "dns_record_cache.h"

namespace {

constexpr uint32_t kVersion = 5;
constexpr uint32_t kLastVersionWithoutRecords = 4;
constexpr size_t kChunk = 1024 * 1024;

// Reads the file in chunks; every read answers false once the file holds
// fewer bytes than asked for, so that no field is used unread.
class chunk_reader {
 public:
  explicit chunk_reader(HANDLE file) : file(file), buffer(kChunk) {}

  bool read(void* out, size_t n) {
    if (n <= filled - at) {  // the common case: a field inside the chunk
      std::memcpy(out, buffer.data() + at, n);
      at += n;
      return true;
    }
    auto* to = static_cast<unsigned char*>(out);
    while (n > 0) {
      if (at == filled && !fill()) return false;
      size_t take = std::min(n, filled - at);
      std::memcpy(to, buffer.data() + at, take);
      at += take, to += take, n -= take;
    }
    return true;
  }

  // The next n bytes: in place when the chunk holds them whole, else
  // copied into scratch (n at most its size); null when the file ends
  // before them.
  const unsigned char* take(size_t n, unsigned char* scratch) {
    if (n <= filled - at) {
      const unsigned char* in_place = buffer.data() + at;
      at += n;
      return in_place;
    }
    return read(scratch, n) ? scratch : nullptr;
  }

  // Passes over n bytes without keeping them; false when the file ends
  // before them.
  bool skip(uint64_t n) {
    uint64_t held = filled - at;
    if (n <= held) {
      at += static_cast<size_t>(n);
      return true;
    }
    n -= held;
    at = filled = 0;
    LARGE_INTEGER move{}, position{}, size{};
    move.QuadPart = 0;
    if (!SetFilePointerEx(file, move, &position, FILE_CURRENT) || !GetFileSizeEx(file, &size)) return false;
    if (static_cast<uint64_t>(size.QuadPart - position.QuadPart) < n) return false;
    move.QuadPart = static_cast<LONGLONG>(n);
    return SetFilePointerEx(file, move, nullptr, FILE_CURRENT) != FALSE;
  }

 private:
  bool fill() {
    DWORD got = 0;
    if (!ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) || got == 0) return false;
    at = 0;
    filled = got;
    return true;
  }

  HANDLE file;
  std::vector<unsigned char> buffer;
  size_t at = 0;
  size_t filled = 0;
};

// Collects the file's bytes and writes them in chunks; the first failure
// is kept and every later write skipped.
class chunk_writer {
 public:
  explicit chunk_writer(HANDLE file) : file(file), buffer(new unsigned char[kChunk]) {}

  void write(const void* data, size_t n) {
    if (n <= kChunk - used) {  // the common case: room in the chunk
      if (n) std::memcpy(buffer.get() + used, data, n);
      used += n;
      return;
    }
    auto* from = static_cast<const unsigned char*>(data);
    while (ok && n > 0) {
      size_t take = std::min(n, kChunk - used);
      std::memcpy(buffer.get() + used, from, take);
      used += take, from += take, n -= take;
      if (used == kChunk) flush();
    }
  }

  bool flush() {
    if (ok && used > 0) {
      DWORD written = 0;
      ok = WriteFile(file, buffer.get(), static_cast<DWORD>(used), &written, nullptr) && written == used;
    }
    used = 0;
    return ok;
  }

 private:
  HANDLE file;
  std::unique_ptr<unsigned char[]> buffer;
  size_t used = 0;
  bool ok = true;
};

// A limit from the file, held to its range (a huge value is a large
// limit, not a negative one).
int32_t clamped(uint32_t value, int32_t limit) {
  return static_cast<int32_t>(std::min<uint32_t>(value, static_cast<uint32_t>(limit)));
}

}  // namespace

void dns_record_cache::on_driver_init() {
  PROFILE_SCOPE("CDnsList::on_driver_init");
  driver_initialised = true;
  const uint8_t start = 0;
  send(dns_request::reload_start, &start, 1);
  HANDLE file = CreateFileA(cache_path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  bool limits = true;
  if (file != INVALID_HANDLE_VALUE) {
    limits = restore_from(file);
    CloseHandle(file);
  }
  if (limits) enforce_limits();
}

// False for a file of the old version, which keeps its records to itself
// and leaves the limits alone.
bool dns_record_cache::restore_from(HANDLE file) {
  chunk_reader in(file);
  uint32_t version = 0, max_records = 0, expire_days = 0, count = 0;
  uint8_t check_expire = 0, check_count = 0, enabled = 0;
  if (!in.read(&version, 4)) return true;
  if (!in.read(&check_expire, 1)) return version > kLastVersionWithoutRecords;
  settings.CheckExpire = check_expire;
  if (!in.read(&check_count, 1)) return version > kLastVersionWithoutRecords;
  settings.CheckCount = check_count;
  if (!in.read(&enabled, 1)) return version > kLastVersionWithoutRecords;
  settings.Enabled = enabled;
  if (!in.read(&max_records, 4)) return version > kLastVersionWithoutRecords;
  settings.MaxRecordsCount = clamped(max_records, dns_cache_limits::max_records);
  if (!in.read(&expire_days, 4)) return version > kLastVersionWithoutRecords;
  settings.ExpireDays = clamped(expire_days, dns_cache_limits::max_expire_days);
  if (version <= kLastVersionWithoutRecords) return false;
  if (!in.read(&count, 4)) return true;
  engine_service* service = driver();
  unsigned char record[dns_request::max_restored_record];
  for (uint32_t i = 0; i < count; ++i) {
    unsigned char head[12];  // the time and the length
    if (!in.read(head, sizeof head)) break;
    double time;
    uint32_t length;
    std::memcpy(&time, head, 8);
    std::memcpy(&length, head + 8, 4);
    if (length > dns_request::max_restored_record) {
      trace_log::write(nullptr, "[dns] skip large record > 512");
      if (!in.skip(length)) break;
      continue;
    }
    const unsigned char* bytes = in.take(length, record);
    if (!bytes) break;
    if (!service) continue;
    // The driver answers with the restored record during the request.
    restoring_time = time;
    service->send_record(dns_request::category, dns_request::restore_record, bytes, length, 0, 0, 0);
    restoring_time.reset();
  }
  return true;
}

void dns_record_cache::save_cache() {
  if (!driver_initialised || cache_path.empty()) return;
  // A failed write must keep the previous cache: the new one goes to a
  // file of its own, renamed over the old one when whole.
  const std::string temporary = cache_path + ".new";
  HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  chunk_writer out(file);
  const uint32_t version = kVersion, count = static_cast<uint32_t>(GetCount());
  out.write(&version, 4);
  out.write(&settings.CheckExpire, 1);
  out.write(&settings.CheckCount, 1);
  out.write(&settings.Enabled, 1);
  out.write(&settings.MaxRecordsCount, 4);
  out.write(&settings.ExpireDays, 4);
  out.write(&count, 4);
  for (POSITION p = GetHeadPosition(); p;) {
    const dns_cache_entry* entry = GetNext(p);
    const uint32_t length = static_cast<uint32_t>(entry->raw.size());
    out.write(&entry->time, 8);
    out.write(&length, 4);
    out.write(entry->raw.data(), length);
  }
  const bool whole = out.flush();
  CloseHandle(file);
  if (!whole || !MoveFileExA(temporary.c_str(), cache_path.c_str(), MOVEFILE_REPLACE_EXISTING))
    DeleteFileA(temporary.c_str());
}
