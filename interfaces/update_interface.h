// The update engine's entry: "qupdate.dll" hands out its one IUpdate object
// through the export GetUpdateInterface; the launcher qupdrun loads the
// library, binds that export by name and calls the object once per run.
// Used by the engine and the launcher.
#pragma once

inline constexpr char update_engine_name[] = "qupdate.dll";
inline constexpr char get_update_interface_name[] = "GetUpdateInterface";
// What the engine leaves beside a file it could not replace while loaded:
// the new copy under the file's name with this appended.
inline constexpr char update_pending_suffix[] = "~";

// The run modes the launcher passes to run.
enum update_mode : int {
  update_mode_interactive = 0,
  update_mode_download = 1,  // "/download"
  update_mode_install = 2,   // "/install"
  update_mode_makeinfo = 3,  // "/makeinfo"
  update_mode_restore = 6,   // "/restore"
  update_mode_check = 7,     // "/check"
  update_mode_resume = 8,    // after the engine replaced itself
};

// What run answers.
enum update_result : int {
  update_done = 0,
  update_reload = 2,  // the engine wrote its replacement: rename it in, run again in mode 8
  update_failed = 3,
};

// The slots' order is the contract between two separately built files.
class IUpdate {
 public:
  // Keeps host (the launcher's object, never called); returns 1.
  virtual int set_host(void* host) = 0;
  // One update run; command_line is the launcher's arguments.
  virtual int run(int mode, const char* command_line) = 0;
  // The engine's build number.
  virtual int get_build() = 0;

 protected:
  ~IUpdate() = default;
};

// The export: the engine's static object.
using get_update_interface_fn = IUpdate* (*)();
