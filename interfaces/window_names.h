// Texts of the windows that processes find one another by.
#pragma once

// The host's notify window: the first top-level window whose title begins
// with this text.
inline constexpr const char* notify_window_title = "Harbelt Notify Window";

// The log viewer's views (window texts, compared without regard to case);
// the engine forwards its host messages to them.
inline constexpr const char* log_data_grid_title = "hb_log_data_grid";
inline constexpr const char* log_inet_view_title = "hb_log_inet_view";
