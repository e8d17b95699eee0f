// The thread's last error as every part of the layer sets it, and the one
// map from a Linux errno to the platform's error code.
#pragma once

#include <cerrno>
#include <string>

#include "win/errors.h"
#include "win/types.h"

namespace hb {

// Sets the calling thread's last error (what GetLastError gives).
void set_last_error(DWORD code);

// Sets the thread's last error and returns the value given (for one-line
// failure returns).
template <class R>
R fail(DWORD error, R result) {
  set_last_error(error);
  return result;
}

// The platform's error code for an errno value. ENOENT gives
// ERROR_PATH_NOT_FOUND when the path's folder is missing (when a path is
// given), else ERROR_FILE_NOT_FOUND; EROFS gives ERROR_WRITE_PROTECT, as for
// a read-only medium. An errno the map does not name gives `unnamed`, which
// a caller sets to the code its function reports for a failed write.
DWORD win_error_from_errno(int err, const std::string& path = {}, DWORD unnamed = ERROR_GEN_FAILURE);

// Sets the last error from errno; returns r.
template <class R>
R fail_errno(R r, const std::string& path = {}) {
  set_last_error(win_error_from_errno(errno, path));
  return r;
}

}  // namespace hb
