// The processes the process column shows by name without asking the
// process cache: NetBIOS and the system, each with an icon of hb_log's
// loaded while the module is loaded.
#pragma once

#include <windows.h>

struct special_process {
  GUID id;
  const char* name;  // null ends the table
  HICON icon;        // 16x16, from hb_log's resources
};

// The entry of an identifier; null for any other process.
const special_process* find_special_process(const GUID& id);
// Icons 185 and 186 at 16x16 (the module's start-up), destroyed at unload.
void load_special_process_icons(HINSTANCE instance);
void free_special_process_icons();
