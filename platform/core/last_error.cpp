// The thread's last error and the errno map shared by every part.
#include "core/last_error.h"

#include <sys/stat.h>

#include "core/path.h"
#include "win/kernel.h"

namespace hb {

// Passes error codes on to SetLastError and translates errno values into the platform's codes. The
// translation only returns a code; storing it is left to the caller, as fail_errno does.
void set_last_error(DWORD code) { SetLastError(code); }

DWORD win_error_from_errno(int err, const std::string& path, DWORD unnamed) {
  switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: {
      if (!path.empty()) {
        // Any failure of stat on the folder counts as a missing path, not just its absence. The
        // call may overwrite errno, which is harmless to the mapping because err was passed by
        // value.
        std::string dir = dir_name(path);
        struct stat st{};
        if (!dir.empty() && ::stat(dir.c_str(), &st) != 0) return ERROR_PATH_NOT_FOUND;
      }
      return ERROR_FILE_NOT_FOUND;
    }
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EROFS: return ERROR_WRITE_PROTECT;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EBUSY: return ERROR_BUSY;
    case EXDEV: return 17;  // ERROR_NOT_SAME_DEVICE
    default: return unnamed;
  }
}

}  // namespace hb
