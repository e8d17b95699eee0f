// Sets the thread's last error through the kernel part of the layer, when it
// is part of this build.
#pragma once

#include "win/types.h"

namespace hb {
void set_last_error(DWORD code);
DWORD error_from_errno(int e);
}
