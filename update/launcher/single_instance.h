// The launcher's single instance: the event "Update Running" that the first
// launcher holds. Used by the launcher's run.
#pragma once

#include <windows.h>

inline constexpr char update_running_event[] = "Update Running";
// The title of the engine's wizard, which a second start brings forward.
inline constexpr char update_window_title[] = "Quellor Products Update";

// Null when another launcher runs: its wizard (when shown) was brought to
// the front. Else the event this launcher holds until it ends.
HANDLE claim_single_instance();
