// The process's view of the registry: the hives of the root keys and the
// table of open key handles, guarded by one lock.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "registry/hive_file.h"
#include "win/registry.h"

namespace hb::reg {

enum hive_id { hive_local_machine, hive_current_user, hive_users, hive_count };

// The machine hive a new root starts with (machine_defaults.cpp).
std::unique_ptr<key> machine_defaults();

// An open key: the hive it lives in and its path from the hive's root.
struct key_ref {
  int hive = hive_local_machine;
  std::vector<std::string> path;
  REGSAM access = KEY_ALL_ACCESS;
  // A root key; it reads as empty while its path does not exist yet (the
  // classes view before anything registered a class).
  bool is_root = false;
};

std::mutex& registry_lock();
hive_file& hive(int id);

// Caller holds registry_lock().
LSTATUS resolve_handle(HKEY h, key_ref& out);
HKEY add_handle(key_ref ref);
LSTATUS close_handle(HKEY h);

// Key paths: backslash-separated names, empty parts skipped.
std::vector<std::string> split_path(const char* sub_key);
std::vector<std::string> joined(const std::vector<std::string>& base, const std::vector<std::string>& rest);
key* walk(key* from, const std::vector<std::string>& path);
const key* walk(const key* from, const std::vector<std::string>& path);
// Walks the path, creating missing keys; `created` tells whether the last one was new.
key* walk_create(key& root, const std::vector<std::string>& path, bool& created);

// The key an open handle names, as its hive holds it now (caller holds the
// registry lock). A root that does not exist yet reads as an empty key.
LSTATUS find_key(const key_ref& ref, const key*& out);

// GENERIC_* and MAXIMUM_ALLOWED as key rights.
REGSAM key_rights(REGSAM sam);

}  // namespace hb::reg
