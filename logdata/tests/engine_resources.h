// The engine module's own resources (dialog templates, strings, check
// boxes) for tests that show its windows inside the test program.
#pragma once

#include <hb_testing.h>
#include <string>

#include <windows.h>

namespace enginetest {

// Loads a copy of hb_data.dll once per process and makes it the resource
// instance of the test program's module; the copy's handle.
HMODULE use_engine_resources();

}  // namespace enginetest

#include <functional>

namespace enginetest {

// Drives the modal dialogs that the next calls show: act is called with the
// innermost modal dialog and the step (0, 1, ...) whenever the modal loop is
// idle, and returns true to be called again. Message boxes are answered OK
// and recorded (HbMessageBoxGet) without reaching act.
class dialog_driver {
 public:
  explicit dialog_driver(std::function<bool(HWND dialog, int step)> act);
  ~dialog_driver();
  dialog_driver(const dialog_driver&) = delete;
  dialog_driver& operator=(const dialog_driver&) = delete;

 private:
  std::function<bool(HWND, int)> act_;
};

// Presses a dialog's button as the user does; the loop sees the input.
void click(HWND dialog, int id);

}  // namespace enginetest
