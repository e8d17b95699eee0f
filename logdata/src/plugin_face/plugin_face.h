// The engine as the firewall host's plug-in: the commands beyond attach and
// detach, the engine's own commands, and the five host messages through
// which the cleaner's threads and other processes reach the host's thread.
#pragma once

#include <cstdint>

#include <windows.h>

class database;

// Commands 4, 36, 37 and 81 of the plug-in command set; 0 for others.
int plugin_face_command(database& db, int code, void* data);
// Detach: withdraws the registrations, closes the published numbers and
// stops the log access.
void plugin_face_detach(database& db);
// Forgets that the notify-window command started the host side
// (engine_test_reset).
void forget_host_side();
// The engine's own command set: 336 repair dialog, 337 cleanup settings,
// 338 test clean.
int run_engine_command(database& db, int code, void* data, int data_type);

// The five host messages (in registration order).
enum class host_message { open_logs, close_logs, open_logs_viewer, close_logs_viewer, run_thread };
// What the engine does when the host hands it one of them.
int process_host_message(database& db, host_message which);
// Sends message to this process's log views ("hb_log_data_grid",
// "hb_log_inet_view"); the number of windows reached.
int forward_to_viewers(UINT message);
