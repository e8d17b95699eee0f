// The process's DDE tables: instances, conversations, string and data handles.
#include "dde/dde_state.h"

#include <algorithm>
#include <atomic>
#include <cctype>

namespace hb::dde {
namespace {

// Holds the process-wide tables behind the DDE handles, each a map keyed by a number; an HSZ or
// HDDEDATA is that number cast to a handle type, not an address. The tables are made on first use
// and never destroyed, so they stay usable while the process exits. A string lives in two maps, by
// id and by lower-cased text, which must change together. The string and data functions take the
// lock themselves, while the bare table accessors and find_instance_locked leave locking to the
// caller.
struct string_entry {
  std::string text;
  int refs = 0;
};

std::map<uintptr_t, string_entry>& strings_by_id() {
  static auto* m = new std::map<uintptr_t, string_entry>;
  return *m;
}
std::map<std::string, uintptr_t>& strings_by_text() {
  static auto* m = new std::map<std::string, uintptr_t>;
  return *m;
}
std::map<uintptr_t, data_block>& data_blocks() {
  static auto* m = new std::map<uintptr_t, data_block>;
  return *m;
}

}  // namespace

// Not recursive: a thread that holds it and calls set_error, string_handle or another function
// that locks would deadlock.
std::mutex& lock() {
  static auto* m = new std::mutex;
  return *m;
}

std::map<DWORD, instance>& instances() {
  static auto* m = new std::map<DWORD, instance>;
  return *m;
}

std::map<uintptr_t, conversation>& conversations() {
  static auto* m = new std::map<uintptr_t, conversation>;
  return *m;
}

// The pointer leads into the map, so use it only while the lock is held.
instance* find_instance_locked(DWORD id) {
  auto it = instances().find(id);
  return it == instances().end() ? nullptr : &it->second;
}

void set_error(DWORD id, UINT error) {
  std::lock_guard<std::mutex> g(lock());
  if (instance* in = find_instance_locked(id)) in->last_error = error;
}

// One counter serves strings, data, conversations and parked work, starting at 0x101, so 0 stays
// free to mean none. Being atomic, it can be called with or without the lock.
uintptr_t next_id() {
  static std::atomic<uintptr_t> n{0x100};
  return ++n;
}

std::string lower(const std::string& s) {
  std::string out = s;
  // The unsigned char parameter matters: tolower is undefined for negative values, which plain
  // char gives for bytes above 0x7f.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// Asking for "Excel" and then "EXCEL" gives the same handle with a count of 2, and string_text
// returns "Excel", the first spelling. Each call needs its own release_string.
HSZ string_handle(const std::string& text) {
  std::lock_guard<std::mutex> g(lock());
  std::string key = lower(text);
  auto it = strings_by_text().find(key);
  uintptr_t id;
  if (it != strings_by_text().end()) {
    id = it->second;
  } else {
    id = next_id();
    strings_by_text()[key] = id;
    strings_by_id()[id].text = text;
  }
  strings_by_id()[id].refs++;
  return reinterpret_cast<HSZ>(id);
}

bool string_text(HSZ hsz, std::string* text) {
  std::lock_guard<std::mutex> g(lock());
  auto it = strings_by_id().find(reinterpret_cast<uintptr_t>(hsz));
  if (it == strings_by_id().end()) return false;
  *text = it->second.text;
  return true;
}

bool release_string(HSZ hsz) {
  std::lock_guard<std::mutex> g(lock());
  auto it = strings_by_id().find(reinterpret_cast<uintptr_t>(hsz));
  if (it == strings_by_id().end()) return false;
  if (--it->second.refs == 0) {
    // The text entry goes first because its key is computed from the entry that the next line
    // destroys.
    strings_by_text().erase(lower(it->second.text));
    strings_by_id().erase(it);
  }
  return true;
}

HDDEDATA data_handle(data_block block) {
  std::lock_guard<std::mutex> g(lock());
  uintptr_t id = next_id();
  data_blocks()[id] = std::move(block);
  return reinterpret_cast<HDDEDATA>(id);
}

// Copies the block out so the caller can use it without the lock; a null out only tests whether
// the handle exists.
bool data_get(HDDEDATA h, data_block* out) {
  std::lock_guard<std::mutex> g(lock());
  auto it = data_blocks().find(reinterpret_cast<uintptr_t>(h));
  if (it == data_blocks().end()) return false;
  if (out) *out = it->second;
  return true;
}

bool release_data(HDDEDATA h) {
  std::lock_guard<std::mutex> g(lock());
  return data_blocks().erase(reinterpret_cast<uintptr_t>(h)) > 0;
}

}  // namespace hb::dde
