// The process's registry: the root keys' hives and the open key handles.
#include "registry/registry_state.h"

#include <memory>
#include <unordered_map>

#include <hb_testing.h>

#include "core/root.h"

namespace hb::reg {
namespace {

const char* const kHiveNames[hive_count] = {"HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER", "HKEY_USERS"};

struct state {
  std::unique_ptr<hive_file> hives[hive_count];
  std::unordered_map<uintptr_t, key_ref> handles;
  uintptr_t next_handle = 0x1000;
};

state& the_state() {
  static state* s = new state;  // outlives every static destructor that may close keys
  return *s;
}

}  // namespace

std::mutex& registry_lock() {
  static std::mutex* mu = new std::mutex;
  return *mu;
}

hive_file& hive(int id) {
  auto& slot = the_state().hives[id];
  if (!slot) {
    std::string name = kHiveNames[id];
    slot = std::make_unique<hive_file>(root_dir() + "/registry/" + name + ".hive",
                                       runtime_dir() + "/registry-" + name + ".lock",
                                       id == hive_local_machine ? machine_defaults : nullptr);
  }
  return *slot;
}

LSTATUS resolve_handle(HKEY h, key_ref& out) {
  out = key_ref{};
  out.is_root = true;
  if (h == HKEY_LOCAL_MACHINE) {
    out.hive = hive_local_machine;
  } else if (h == HKEY_CURRENT_USER) {
    out.hive = hive_current_user;
  } else if (h == HKEY_USERS) {
    out.hive = hive_users;
  } else if (h == HKEY_CLASSES_ROOT) {
    out.hive = hive_local_machine;
    out.path = {"Software", "Classes"};
  } else {
    auto& handles = the_state().handles;
    auto it = handles.find(reinterpret_cast<uintptr_t>(h));
    if (it == handles.end()) return ERROR_INVALID_HANDLE;
    out = it->second;
  }
  return ERROR_SUCCESS;
}

HKEY add_handle(key_ref ref) {
  state& s = the_state();
  uintptr_t id = s.next_handle;
  s.next_handle += 4;
  s.handles.emplace(id, std::move(ref));
  return reinterpret_cast<HKEY>(id);
}

LSTATUS close_handle(HKEY h) {
  if (h == HKEY_LOCAL_MACHINE || h == HKEY_CURRENT_USER || h == HKEY_USERS || h == HKEY_CLASSES_ROOT ||
      h == HKEY_CURRENT_CONFIG || h == HKEY_PERFORMANCE_DATA)
    return ERROR_SUCCESS;
  return the_state().handles.erase(reinterpret_cast<uintptr_t>(h)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

}  // namespace hb::reg

LPCSTR HbRegistryHivePath(HKEY hRootKey) {
  using namespace hb::reg;
  std::lock_guard<std::mutex> guard(registry_lock());
  if (hRootKey == HKEY_LOCAL_MACHINE) return hive(hive_local_machine).path().c_str();
  if (hRootKey == HKEY_CURRENT_USER) return hive(hive_current_user).path().c_str();
  if (hRootKey == HKEY_USERS) return hive(hive_users).path().c_str();
  return "";
}

namespace hb::reg {

std::vector<std::string> split_path(const char* sub_key) {
  std::vector<std::string> parts;
  if (!sub_key) return parts;
  std::string_view s(sub_key);
  size_t start = 0;
  while (start <= s.size()) {
    size_t end = s.find('\\', start);
    if (end == std::string_view::npos) end = s.size();
    if (end > start) parts.emplace_back(s.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::vector<std::string> joined(const std::vector<std::string>& base, const std::vector<std::string>& rest) {
  std::vector<std::string> all = base;
  all.insert(all.end(), rest.begin(), rest.end());
  return all;
}

const key* walk(const key* from, const std::vector<std::string>& path) {
  for (const std::string& name : path) {
    if (!from) return nullptr;
    from = from->find_subkey(name);
  }
  return from;
}

key* walk(key* from, const std::vector<std::string>& path) {
  return const_cast<key*>(walk(static_cast<const key*>(from), path));
}

key* walk_create(key& root, const std::vector<std::string>& path, bool& created) {
  key* k = &root;
  created = false;
  for (const std::string& name : path) {
    key* sub = k->find_subkey(name);
    created = !sub;
    if (!sub) {
      auto fresh = std::make_unique<key>();
      fresh->name = name;
      fresh->last_write = filetime_now();
      sub = fresh.get();
      k->subkeys.emplace(fold(name), std::move(fresh));
      k->last_write = sub->last_write;
    }
    k = sub;
  }
  return k;
}

LSTATUS find_key(const key_ref& ref, const key*& out) {
  static const key empty_root;
  out = nullptr;
  const key* root = nullptr;
  LSTATUS rc = hive(ref.hive).current(root);
  if (rc != ERROR_SUCCESS) return rc;
  out = walk(root, ref.path);
  if (!out && ref.is_root) out = &empty_root;
  return out ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

REGSAM key_rights(REGSAM sam) {
  REGSAM rights = sam & (KEY_ALL_ACCESS | KEY_WOW64_32KEY | KEY_WOW64_64KEY);
  if (sam & (MAXIMUM_ALLOWED | GENERIC_ALL)) rights |= KEY_ALL_ACCESS;
  if (sam & GENERIC_READ) rights |= KEY_READ;
  if (sam & GENERIC_WRITE) rights |= KEY_WRITE;
  if (sam & GENERIC_EXECUTE) rights |= KEY_EXECUTE;
  return rights;
}

}  // namespace hb::reg
