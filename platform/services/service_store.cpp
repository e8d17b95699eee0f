// The record file of the services' states: encoding, checked decoding and
// the locked change.
#include "services/service_store.h"

#include <strings.h>
#include <sys/stat.h>

#include <cerrno>

#include "core/atomic_file.h"
#include "core/clock.h"
#include "core/last_error.h"
#include "core/peers.h"
#include "core/record_bytes.h"
#include "core/root.h"
#include "services/service_config.h"
#include "win/errors.h"

namespace hb::svc {
namespace {

// Keeps the states as a header of magic, version and count, followed by one length-prefixed blob
// for each service. Readers decode the file and bring their copy up to date without writing it
// back. Writers go through change_table, which holds the lock from the read to the replacement, so
// that no other process's change is lost between them. A service leaves the table only there,
// after the caller's change, and its registry configuration goes with it.
constexpr uint32_t kMagic = 0x56534248;  // "HBSV"
constexpr uint32_t kVersion = 1;
constexpr uint32_t kMaxArguments = 256;
constexpr uint32_t kMaxHolders = 4096;
// The values of SERVICE_STOPPED and SERVICE_STOP_PENDING in winsvc.h, whose states run from 1 to
// 7, the range decode_one accepts.
constexpr uint32_t kStopped = 1, kStopPending = 3;

// The fields' order is the file format: decode_one reads them in the same order, so a change here
// needs one there and a new kVersion.
void encode_one(record_writer& w, const service_state& s) {
  record_writer r;
  r.text(s.name);
  r.u32(s.state);
  r.u32(s.deleted ? 1 : 0);
  r.u32(static_cast<uint32_t>(s.pid));
  r.u64(s.pid_started);
  r.u64(s.stop_due);
  r.u32(s.stop_ms);
  r.u32(static_cast<uint32_t>(s.arguments.size()));
  for (auto& a : s.arguments) r.text(a);
  r.u32(static_cast<uint32_t>(s.holders.size()));
  for (auto& h : s.holders) {
    r.u32(static_cast<uint32_t>(h.pid));
    r.u32(h.count);
    r.u64(h.started);
  }
  w.blob(r.bytes());
}

bool decode_one(record_reader& in, service_state& s) {
  std::string body;
  if (!in.blob(body)) return false;
  record_reader r(body.data(), body.size());
  uint32_t deleted, pid, nargs, nholders;
  if (!r.text(s.name) || s.name.empty() || !r.u32(s.state) || s.state < 1 || s.state > 7 || !r.u32(deleted) ||
      !r.u32(pid) || !r.u64(s.pid_started) || !r.u64(s.stop_due) || !r.u32(s.stop_ms) || !r.u32(nargs) ||
      nargs > kMaxArguments)
    return false;
  s.deleted = deleted != 0;
  s.pid = static_cast<int32_t>(pid);
  s.arguments.resize(nargs);
  for (auto& a : s.arguments)
    if (!r.text(a)) return false;
  // A holder takes 16 bytes (4 + 4 + 8), so the count is held against the bytes left before resize
  // allocates for it.
  if (!r.u32(nholders) || nholders > kMaxHolders || nholders > r.left() / 16) return false;
  s.holders.resize(nholders);
  for (auto& h : s.holders) {
    uint32_t hp;
    if (!r.u32(hp) || !r.u32(h.count) || !r.u64(h.started)) return false;
    h.pid = static_cast<int32_t>(hp);
  }
  // Bytes left over in the blob make it as invalid as missing ones.
  return r.left() == 0;
}

// Programs that ended and stops that are due make their services stopped;
// holds of ended processes go.
void bring_up_to_date(service_table& t) {
  uint64_t now = clock_now_ms();
  for (auto& s : t.services) {
    // The start time is checked with the pid because the system hands out pids again.
    std::erase_if(s.holders, [](const holder& h) { return h.count == 0 || !peer_alive(h.pid, h.started); });
    if (s.pid && !peer_alive(s.pid, s.pid_started)) {
      s.pid = 0;
      s.pid_started = 0;
      if (s.state != kStopped) s.state = kStopped;
    }
    // A stop with a live program waits for that program's end, whatever stop_due says. Without one
    // the clock decides: due at 1000, it is pending at 999 and stopped at 1000.
    if (s.state == kStopPending && !s.pid && s.stop_ms != kStopNever && now >= s.stop_due) s.state = kStopped;
  }
}

// A service marked for deletion goes once it is stopped and unheld: its
// state from the table, its configuration from the registry.
void remove_if_done(service_table& t) {
  std::erase_if(t.services, [](const service_state& s) {
    bool done = s.deleted && s.holders.empty() && s.state == kStopped;
    // Done inside the predicate, which erase_if runs exactly once for each element.
    if (done) delete_config(s.name);
    return done;
  });
}

std::string lock_path() { return lock_path_for("services", state_path()); }

}  // namespace

// Ignores case, as service names do. The pointer goes into the vector and is invalid once services
// are added or removed.
service_state* service_table::find(const std::string& name) {
  for (auto& s : services)
    if (strcasecmp(s.name.c_str(), name.c_str()) == 0) return &s;
  return nullptr;
}

std::string state_path() {
  std::string dir = windows_dir() + "/system32/config";
  ::mkdir((windows_dir() + "/system32").c_str(), 0755);
  ::mkdir(dir.c_str(), 0755);
  return dir + "/services.state";
}

std::string encode_table(const service_table& table) {
  record_writer w;
  w.u32(kMagic);
  w.u32(kVersion);
  w.u32(static_cast<uint32_t>(table.services.size()));
  for (auto& s : table.services) encode_one(w, s);
  return std::move(w.bytes());
}

bool decode_table(const std::string& bytes, service_table& table) {
  table.services.clear();
  // No bytes is what a missing file gives its callers: a valid, empty table.
  if (bytes.empty()) return true;
  record_reader r(bytes.data(), bytes.size());
  uint32_t magic, version, count;
  // Each blob has at least its 4-byte length, so 100 bytes left allow a count of 25 at most.
  if (!r.u32(magic) || magic != kMagic || !r.u32(version) || version != kVersion || !r.u32(count) ||
      count > r.left() / 4)
    return false;
  table.services.resize(count);
  for (auto& s : table.services)
    if (!decode_one(r, s)) return false;
  return r.left() == 0;
}

bool read_table(service_table& table) {
  std::string bytes;
  file_identity id;
  int e = read_whole_file(state_path(), bytes, id, links::refuse);
  if (e && e != ENOENT) return fail_errno(false);
  if (!decode_table(bytes, table)) {
    table.services.clear();
    return fail(ERROR_FILE_CORRUPT, false);
  }
  bring_up_to_date(table);
  return true;
}

bool change_table(const std::function<bool(service_table&)>& change, bool replace_damaged) {
  file_lock lock(lock_path());
  if (!lock.held()) return fail(ERROR_ACCESS_DENIED, false);
  std::string path = state_path(), bytes;
  file_identity id;
  int e = read_whole_file(path, bytes, id, links::refuse);
  if (e && e != ENOENT) return fail_errno(false, path);
  service_table table;
  if (!decode_table(bytes, table)) {
    if (!replace_damaged) return fail(ERROR_FILE_CORRUPT, false);
    table.services.clear();
  }
  bring_up_to_date(table);
  // A refusal writes nothing, so the updates made just above are dropped too; the next call works
  // them out again.
  if (!change(table)) return false;
  // Must follow the change, which may be what drops the last hold or marks the service.
  remove_if_done(table);
  file_identity written;
  e = replace_file(path, encode_table(table), id, written, links::refuse);
  if (e) {
    errno = e;
    return fail_errno(false, path);
  }
  return true;
}

}  // namespace hb::svc
