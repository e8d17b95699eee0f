// Files that several processes share and change whole: a change is written
// to a temporary file beside the target and renamed over it under an
// exclusive lock, so a reader sees the old or the new content, never half.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace hb {

// What tells one version of a file from another. Every replacement gets a
// new inode and a modification time strictly later than the version it
// replaces, so an unchanged identity means unchanged content.
struct file_identity {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  int64_t mtime_ns = 0;
  mode_t mode = 0;

  bool operator==(const file_identity& o) const {
    return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size &&
           mtime_ns == o.mtime_ns;
  }
};

file_identity identify(const std::string& path);

// Whether a file is reached through a symbolic link. The files of people
// and programs are (as the platform does); the layer's own files in the root
// never are: a link there is refused (ELOOP) or replaced, never followed.
enum class links { follow, refuse };

// Reads the whole file and the identity of the version read. Returns 0, or
// the errno (ENOENT for a missing file).
int read_whole_file(const std::string& path, std::string& bytes, file_identity& id, links through = links::follow);

// An exclusive advisory lock on a lock file (never reached through a link),
// held for the object's life.
// flock locks belong to the open file, so threads exclude each other too.
class file_lock {
 public:
  explicit file_lock(const std::string& lock_path);
  ~file_lock();
  file_lock(const file_lock&) = delete;
  file_lock& operator=(const file_lock&) = delete;
  bool held() const { return fd_ >= 0; }
  int error() const { return error_; }

 private:
  int fd_ = -1;
  int error_ = 0;
};

// Replaces `path` with `bytes` (temporary file + rename); `previous` is the
// identity of the version being replaced. Call with the file's lock held.
// Returns 0 or the errno; `written` gets the new version's identity.
int replace_file(const std::string& path, const std::string& bytes, const file_identity& previous,
                 file_identity& written, links through = links::follow);

// The lock file, in the root's private runtime folder, that guards `path`.
std::string lock_path_for(const std::string& kind, const std::string& path);

// The absolute, normalised form of a path (its folder resolved when it exists).
std::string absolute_path(const std::string& path);

}  // namespace hb
