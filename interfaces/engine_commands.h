// What the host and the engine say to each other beyond the plug-in
// command set's common codes: the engine's codes on that set, its own
// command set (engine_plugin_id), its notifications to the host, and the
// sections in which it publishes the numbers of its host messages.
#pragma once

#include <cstdint>

// The engine's codes on the plug-in command set (plugin_command_set).
namespace engine_plugin_command {
constexpr int dialog_parent = 4;   // data: HWND*; error dialogs that waited for it follow
constexpr int notify_window = 81;  // data: HWND*, the host's notify window; starts the host side
}  // namespace engine_plugin_command

// The engine's own command set: commands of data type command_data::window
// carry a pointer to the parent window.
namespace engine_command {
constexpr int repair_dialog = 336;
constexpr int cleanup_settings = 337;
constexpr int test_clean = 338;
}  // namespace engine_command
namespace command_data {
constexpr int window = 4;
}  // namespace command_data

// What the engine tells the host on its own command set.
namespace engine_notify {
constexpr int logs_opened = 10000;  // data: a 4-byte 1 after a cleaning, none when a viewer opened its logs
constexpr int logs_closed = 10001;  // no data
}  // namespace engine_notify

// The 4-byte message-number sections (GUID form, no braces) in which the
// engine publishes four of its host messages for other processes; their
// format is that of log_access_protocol.h.
namespace published_names {
inline constexpr const char* open_logs = "5B1E7C30-94D3-4A6F-8E21-C07A3D5F1B90";
inline constexpr const char* close_logs = "5B1E7C31-94D3-4A6F-8E21-C07A3D5F1B90";
inline constexpr const char* open_logs_viewer = "5B1E7C32-94D3-4A6F-8E21-C07A3D5F1B90";
inline constexpr const char* close_logs_viewer = "5B1E7C33-94D3-4A6F-8E21-C07A3D5F1B90";
}  // namespace published_names
