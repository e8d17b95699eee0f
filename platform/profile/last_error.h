// The thread's last error, and the platform's code for an errno.
#pragma once

#include "win/types.h"

namespace hb {
void set_last_error(DWORD code);
DWORD error_from_errno(int e);
}
