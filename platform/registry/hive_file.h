// One hive kept in one file of the machine root: read through a cache that
// holds while the file's identity is unchanged, changed under the file's lock.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/atomic_file.h"
#include "registry/hive.h"
#include "win/types.h"
#include "win/errors.h"

namespace hb::reg {

class hive_file {
 public:
  // `seed` gives the tree of a hive whose file does not exist yet (the
  // entries a new machine comes with); null for an empty one.
  using seed_fn = std::unique_ptr<key> (*)();
  hive_file(std::string path, std::string lock_path, seed_fn seed = nullptr);

  const std::string& path() const { return path_; }

  // The hive as the file holds it now; a missing file is an empty hive.
  LSTATUS current(const key*& root);

  // Runs `fn` on the latest tree under the lock; when it reports a change,
  // writes the hive (temporary file + rename). A failed write drops the
  // change from memory too.
  using change_fn = std::function<LSTATUS(key& root, bool& changed)>;
  LSTATUS change(const change_fn& fn);

 private:
  LSTATUS refresh();
  std::unique_ptr<key> fresh_tree() const { return seed_ ? seed_() : std::make_unique<key>(); }

  std::string path_;
  std::string lock_path_;
  seed_fn seed_ = nullptr;
  bool loaded_ = false;
  file_identity id_;
  std::unique_ptr<key> tree_;
};

}  // namespace hb::reg
