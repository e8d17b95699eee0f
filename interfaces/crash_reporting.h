// The outside pieces of the viewer's crash reporting: the crash-dump module
// "dump.dll", loaded when the product's Plugins key names it, and the crash
// reporter "feedback.exe", started with the crash's command line.
#pragma once

inline constexpr char dump_module_name[] = "dump.dll";
inline constexpr char feedback_program_name[] = "feedback.exe";

// dump.dll's export, called with 0 when Ctrl+Shift+D is pressed.
using hook_options_fn = void (*)(int options);
