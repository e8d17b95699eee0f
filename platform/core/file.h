// Open files as kernel objects, and the share-mode bookkeeping between the
// layer's handles of all processes of the root.
#pragma once

#include <sys/stat.h>
#include <time.h>

#include <string>
#include <vector>

#include "core/handles.h"

namespace hb {

class file_object : public kobject {
 public:
  ~file_object() override;

  int fd = -1;
  bool owns_fd = true;
  bool can_read = false;
  bool can_write = false;
  std::string path;
  bool delete_on_close = false;
  // Opened with FILE_FLAG_OPEN_REPARSE_POINT: a link or a mounted folder
  // named last is this handle's object itself.
  bool reparse_point_opened = false;
  // A folder's names as its listing through the handle gives them out.
  std::vector<std::string> listing;
  size_t listing_next = 0;
  bool listed = false;
  int share_slot = -1;  // -1 when the open takes part in no share check
  uint16_t counts[6] = {};  // what this open added to the share record
};

// CreateFileA's open of name in the open folder (AT_FDCWD: name is a
// path); path is what the handle records as its file's name.
HANDLE open_file_at(int folder, const std::string& name, const std::string& path, DWORD access,
                    DWORD share, LPSECURITY_ATTRIBUTES attributes, DWORD disposition, DWORD flags);

// The share record of a file: true when an open with the given data access
// and share mode would not conflict with the opens already there. When
// it fits and record is set, the open is entered (slot and counts filled).
bool share_check_and_enter(const struct stat& st, DWORD access, DWORD share, file_object* record);
// Whether some open of the file refuses FILE_SHARE_DELETE (rename, delete).
bool share_denies_delete(const std::string& path);

// A module file held as a mapped image, across the processes of the root:
// while held it refuses writers (ERROR_SHARING_VIOLATION), deletion and
// replacement (ERROR_ACCESS_DENIED), and may still be renamed away.
// enter gives the share slot to release, or -1.
int image_hold_enter(const std::string& path);
void image_hold_release(int slot);
bool image_held(const std::string& path);
bool image_held(const struct stat& st);

// FILETIME <-> POSIX times.
FILETIME filetime_from_timespec(const timespec& ts);
timespec timespec_from_filetime(const FILETIME& ft);

// The platform's attributes of a file.
DWORD attributes_of(const std::string& path, const struct stat& st);

}  // namespace hb
