// The hb_cmn module handle of the process, shared with the module's test
// door, which forgets it between tests.
#pragma once

#include <windows.h>

struct hb_cmn_state {
  HMODULE library = nullptr;
};

hb_cmn_state& cmn_state();
