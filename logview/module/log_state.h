// The process-wide state behind hb_log's module services, in one place so
// that the module's start-up and its test door see the same fields.
#pragma once

#include <cstdint>
#include <string>

#include <windows.h>

struct log_module_state {
  HINSTANCE instance = nullptr;
  std::string folder;  // made from the instance once
  bool folder_made = false;
  std::string ini_path;  // "hb_log.ini" in the folder, made once
  bool ini_path_made = false;
  uint32_t ini_path_serial = 0;  // moves each time the path is made, so kept settings know it
  HMODULE hb_ctrls = nullptr;
  bool hb_ctrls_tried = false;
};

log_module_state& log_state();
