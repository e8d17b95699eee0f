// The process-wide state behind hb_log's module services, in one place so
// that the module's start-up and its test door see the same fields.
#pragma once

#include <string>

#include <windows.h>

struct log_module_state {
  HINSTANCE instance = nullptr;
  std::string folder;  // made from the instance once
  bool folder_made = false;
  std::string ini_path;  // "hb_log.ini" in the folder, made once
  bool ini_path_made = false;
  HMODULE hb_ctrls = nullptr;
  bool hb_ctrls_tried = false;
};

log_module_state& log_state();
