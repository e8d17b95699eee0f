// The help program "docopen.exe" and the plug-ins' help launcher that hands
// it topic addresses: the names of the objects by which the launcher finds
// the running program and passes it an address, and the command line that
// starts it with one.
#pragma once

inline constexpr char help_program_name[] = "docopen.exe";

// Held open while the help program runs.
inline constexpr char help_alive_mutex[] = "A2AA847D-E5FC-4350-B95E-DCA7A87D74E6";
// The program's window handle (4 bytes), written by the program.
inline constexpr char help_window_section[] = "929A41D4-3D21-446B-9C98-577BDFFB9ABA";
// The topic address (NUL-terminated), made by the launcher for one request.
inline constexpr char help_request_section[] = "6060F5A5-DAEC-4E14-AD40-DE3D3007741B";
// The registered window message sent to the program's window for a request.
inline constexpr char help_request_message[] = "9EE302BA-1D9A-44B6-BF9E-C32A64EC1703";

// Each section is guarded by the mutex of its name with this prefix.
inline constexpr char help_section_mutex_prefix[] = "mutex_";
constexpr unsigned help_window_section_size = 4;
constexpr unsigned help_request_section_size = 256;
constexpr unsigned help_address_max = 254;

// Started without a running program: "<address> /show_help".
inline constexpr char help_show_switch[] = " /show_help";

// For tests: the stand-in of the help program sets this event, when one of
// that name exists, once it serves requests.
inline constexpr char help_program_ready_event[] = "docopen_ready";
