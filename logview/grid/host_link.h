// The client side of the host's log channel as the log grid uses it:
// finding the host's notify window, reading the message numbers the engine
// publishes, and the sections a grid opens. The grid's own steps
// (connecting, registering, sending requests) are grid_ctrl members.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "base/module.h"

// The first top-level window whose title begins with the notify window's
// text (compared with case, titles read to 255 characters), or null.
HWND find_host_window();
// The 4-byte number of a message-number section, 0xFFFFFFFF when it cannot
// be read at once (missing, or its mutex busy).
uint32_t read_message_number(const char* section_name);
// find_host_window, but null unless the SQL message number reads.
HWND get_host_window();

// The sections and message numbers of one connected grid.
struct host_sections {
  shared_section registration;  // 1038 bytes, written by the grid
  shared_section sql;           // 1549 bytes, written by the grid
  shared_section change;        // 1037 bytes, written by the engine
  shared_section live;          // 10240 bytes, written by the engine
  uint32_t open_logs = 0xFFFFFFFF;
  uint32_t close_logs = 0xFFFFFFFF;
  bool registered = false;
  void close_all() {
    registration.close();
    sql.close();
    change.close();
    live.close();
    open_logs = close_logs = 0xFFFFFFFF;
  }
};

// The process-wide clocks of the grid's timer (each starts at its first
// look). The host clock starts a new 2000 ms period when one has passed;
// every grid checks once in each period (seen: the last period the grid
// checked in), so one clock paces them all and none is left out.
bool host_check_due(DWORD now, unsigned& seen);
// Whether more than 500 ms passed since the last send of any grid.
bool sql_send_due(DWORD now);
// The send clock starts a new period (after a burst of sends).
void restart_sql_send_clock(DWORD now);
// Test hook: every grid's clocks start again at their next look.
void reset_grid_clocks();
