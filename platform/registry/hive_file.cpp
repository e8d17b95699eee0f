// One hive kept in one file of the root: its cache and its changes.
#include "registry/hive_file.h"

#include <cerrno>
#include <filesystem>

#include "core/last_error.h"
#include "core/root.h"

namespace hb::reg {
namespace {

// A hive that cannot be locked or written reports ERROR_CANTWRITE unless the
// errno names a better code.
LSTATUS error_from_errno(int e) { return static_cast<LSTATUS>(win_error_from_errno(e, {}, ERROR_CANTWRITE)); }

}  // namespace

hive_file::hive_file(std::string path, std::string lock_path, seed_fn seed)
    : path_(std::move(path)), lock_path_(std::move(lock_path)), seed_(seed) {}

LSTATUS hive_file::refresh() {
  file_identity now = identify(path_);
  if (loaded_ && now == id_) return ERROR_SUCCESS;
  if (!now.exists) {
    tree_ = fresh_tree();
    id_ = now;
    loaded_ = true;
    return ERROR_SUCCESS;
  }
  std::string bytes;
  file_identity read_id;
  int e = read_whole_file(path_, bytes, read_id, links::refuse);
  if (e == ENOENT) {
    tree_ = fresh_tree();
    id_ = {};
    loaded_ = true;
    return ERROR_SUCCESS;
  }
  if (e != 0) {
    loaded_ = false;
    return ERROR_CANTREAD;
  }
  auto tree = parse(bytes);
  if (!tree) {
    loaded_ = false;
    return ERROR_REGISTRY_CORRUPT;
  }
  tree_ = std::move(tree);
  id_ = read_id;
  loaded_ = true;
  return ERROR_SUCCESS;
}

LSTATUS hive_file::current(const key*& root) {
  root = nullptr;
  LSTATUS rc = refresh();
  if (rc == ERROR_SUCCESS) root = tree_.get();
  return rc;
}

LSTATUS hive_file::change(const change_fn& fn) {
  // The hives' folder is the root's own (made with the root); one removed
  // since comes back private.
  if (!prepare_root_folder(std::filesystem::path(path_).parent_path().string(), 0700).empty())
    return ERROR_ACCESS_DENIED;
  file_lock lock(lock_path_);
  if (!lock.held()) return error_from_errno(lock.error());
  LSTATUS rc = refresh();
  if (rc != ERROR_SUCCESS) return rc;
  bool changed = false;
  rc = fn(*tree_, changed);
  if (rc != ERROR_SUCCESS || !changed) {
    if (changed) loaded_ = false;
    return rc;
  }
  file_identity written;
  int e = replace_file(path_, serialize(*tree_), id_, written, links::refuse);
  if (e != 0) {
    loaded_ = false;
    return error_from_errno(e);
  }
  id_ = written;
  return ERROR_SUCCESS;
}

}  // namespace hb::reg
