// The layer's own interface for tests and tools: the machine root and the
// virtual clock. Other parts put their test hooks (scripted message boxes,
// input drivers, ...) beside their own functions.
#pragma once

#include "win/types.h"

// The folder that holds the emulated machine (registry hives, named objects,
// ODBC ini files, the Windows folder). HARBELT_ROOT names it; without it a
// per-user default under $XDG_DATA_HOME (or ~/.local/share).
WINBASEAPI LPCSTR HbRootPath(void);
// The private (0700) folder of named objects and window endpoints.
WINBASEAPI LPCSTR HbRuntimePath(void);
// The "Windows folder" of the machine (GetWindowsDirectoryA).
WINBASEAPI LPCSTR HbWindowsPath(void);

// The clock behind GetTickCount, timers and time-outs that tests drive.
// Virtual mode freezes the millisecond count; only HbClockAdvance moves it,
// waking every wait and timer that depends on it.
WINBASEAPI void HbClockSetVirtual(BOOL on);
WINBASEAPI BOOL HbClockIsVirtual(void);
WINBASEAPI void HbClockAdvance(DWORD ms);
WINBASEAPI ULONGLONG HbClockNow(void);
