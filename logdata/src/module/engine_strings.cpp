#include "module/engine_strings.h"

#include "module/engine_files.h"

namespace {

const char* default_text(UINT id) {
  switch (id) {
    case engine_string::error_description: return "Error description:";
    case engine_string::error_caption: return "Quellor Log Engine Error";
    case engine_string::please_repair:
      return "Please repair database. Run Harbelt Firewall Log Viewer and select Repair Database on the File menu.";
    case engine_string::cannot_repair: return "Cannot repair database.";
    case engine_string::cannot_create: return "Cannot create database.";
  }
  return "";
}

}  // namespace

_string engine_text(UINT id) {
  char buf[256] = {};
  if (HINSTANCE instance = get_engine_instance())
    if (LoadStringA(instance, id, buf, sizeof buf) > 0) return _string(buf);
  return _string(default_text(id));
}
