#include "profile/last_error.h"

#include <cerrno>

#include "win/errors.h"
#include "win/kernel.h"

namespace hb {

void set_last_error(DWORD code) { SetLastError(code); }

DWORD error_from_errno(int e) {
  switch (e) {
    case 0: return ERROR_SUCCESS;
    case ENOENT:
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS: return ERROR_ACCESS_DENIED;
    case ENOSPC: return ERROR_DISK_FULL;
    case EISDIR: return ERROR_ACCESS_DENIED;
    default: return ERROR_WRITE_FAULT;
  }
}

}  // namespace hb
