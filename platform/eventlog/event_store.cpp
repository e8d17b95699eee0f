// The event logs' record files: encoding, checked decoding and appending.
#include "eventlog/event_store.h"

#include <sys/stat.h>

#include <cerrno>

#include "core/atomic_file.h"
#include "core/last_error.h"
#include "core/record_bytes.h"
#include "core/root.h"

namespace hb::evt {
namespace {

constexpr uint32_t kMagic = 0x4C454248;  // "HBEL"
constexpr uint32_t kVersion = 1;
constexpr uint32_t kMaxStrings = 256;

void encode_one(record_writer& w, const event_record& e) {
  record_writer r;
  r.u32(e.number);
  r.u64(e.time);
  r.u16(e.type);
  r.u16(e.category);
  r.u32(e.id);
  r.text(e.source);
  r.u32(static_cast<uint32_t>(e.strings.size()));
  for (auto& s : e.strings) r.text(s);
  r.blob(e.data);
  w.blob(r.bytes());
}

bool decode_one(record_reader& in, event_record& e) {
  std::string body;
  if (!in.blob(body)) return false;
  record_reader r(body.data(), body.size());
  uint32_t type, category, count;
  if (!r.u32(e.number) || !r.u64(e.time) || !r.u16(type) || !r.u16(category) || !r.u32(e.id) ||
      !r.text(e.source) || !r.u32(count) || count > kMaxStrings || count > r.left() / 2)
    return false;
  e.type = static_cast<uint16_t>(type);
  e.category = static_cast<uint16_t>(category);
  e.strings.resize(count);
  for (auto& s : e.strings)
    if (!r.text(s)) return false;
  return r.blob(e.data) && r.left() == 0;
}

}  // namespace

bool valid_log_name(const std::string& log) {
  return !log.empty() && log.size() <= 64 && log.find_first_of("/\\") == std::string::npos && log != "." &&
         log != "..";
}

std::string log_path(const std::string& log) {
  std::string dir = windows_dir() + "/system32/config";
  ::mkdir((windows_dir() + "/system32").c_str(), 0755);
  ::mkdir(dir.c_str(), 0755);
  return dir + "/" + log + ".evt";
}

std::string encode_log(const std::vector<event_record>& records) {
  record_writer w;
  w.u32(kMagic);
  w.u32(kVersion);
  w.u32(static_cast<uint32_t>(records.size()));
  for (auto& e : records) encode_one(w, e);
  return std::move(w.bytes());
}

bool decode_log(const std::string& bytes, std::vector<event_record>& records) {
  records.clear();
  if (bytes.empty()) return true;
  record_reader r(bytes.data(), bytes.size());
  uint32_t magic, version, count;
  if (!r.u32(magic) || magic != kMagic || !r.u32(version) || version != kVersion || !r.u32(count) ||
      count > r.left() / 4)
    return false;
  records.resize(count);
  for (auto& e : records)
    if (!decode_one(r, e)) return false;
  return r.left() == 0;
}

bool read_records(const std::string& log, std::vector<event_record>& records) {
  if (!valid_log_name(log)) return fail(ERROR_INVALID_PARAMETER, false);
  std::string bytes;
  file_identity id;
  int e = read_whole_file(log_path(log), bytes, id, links::refuse);
  if (e && e != ENOENT) return fail_errno(false);
  if (!decode_log(bytes, records)) {
    records.clear();
    return fail(ERROR_FILE_CORRUPT, false);
  }
  return true;
}

bool append_record(const std::string& log, event_record record) {
  if (!valid_log_name(log)) return fail(ERROR_INVALID_PARAMETER, false);
  std::string path = log_path(log);
  file_lock lock(lock_path_for("eventlog", path));
  if (!lock.held()) return fail(ERROR_ACCESS_DENIED, false);
  std::string bytes;
  file_identity id;
  int e = read_whole_file(path, bytes, id, links::refuse);
  if (e && e != ENOENT) return fail_errno(false, path);
  std::vector<event_record> records;
  if (!decode_log(bytes, records)) return fail(ERROR_FILE_CORRUPT, false);
  record.number = records.empty() ? 1 : records.back().number + 1;
  records.push_back(std::move(record));
  file_identity written;
  e = replace_file(path, encode_log(records), id, written, links::refuse);
  if (e) {
    errno = e;
    return fail_errno(false, path);
  }
  return true;
}

}  // namespace hb::evt
