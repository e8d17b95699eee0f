// The engine's process-wide settings, read by every step of an update; the
// settings loader fills them at the start of each run.
#pragma once

#include <string>

struct engine_settings {
  // Every error-list entry is also traced into "qupdate.log".
  bool write_log = true;
  // The download folder, ending with a separator; descriptions are read
  // from it.
  std::string download_dir;
};

// The one settings record of this module.
engine_settings& settings();
