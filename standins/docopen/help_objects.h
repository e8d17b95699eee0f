// The named objects of the help program: the alive mutex, the window
// section with the program's window, and the reading of a request.
#pragma once

#include <optional>
#include <string>

#include <windows.h>

namespace hb::host {

class help_objects {
 public:
  help_objects() = default;
  help_objects(const help_objects&) = delete;
  help_objects& operator=(const help_objects&) = delete;
  ~help_objects();

  // Creates the alive mutex; false when another help program holds it.
  bool take_alive_mutex();
  // Creates the window section and its mutex and writes the window there.
  bool publish_window(HWND window);

 private:
  HANDLE alive_ = nullptr;
  HANDLE window_mutex_ = nullptr;
  HANDLE window_section_ = nullptr;
};

// The address in the launcher's request section, read without waiting for
// its mutex; nothing when there is no request or the mutex is busy.
std::optional<std::string> read_help_request();

}  // namespace hb::host
