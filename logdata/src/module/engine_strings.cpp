// The loader of the engine's texts and their English defaults.
#include "module/engine_strings.h"

#include "base/module.h"
#include "module/engine_files.h"
#include "resource_ids.h"

namespace {

// The string table's English texts that a box or a diagnosis needs even
// without the table (the product's name in place of its macro).
const char* english_text(UINT id) {
  switch (id) {
    case IDS_ERROR_DESCRIPTION: return "Error description:";
    case IDS_ERROR_CAPTION: return "Quellor Log Engine Error";
    case IDS_PLEASE_REPAIR:
      return "Please repair database. Run Harbelt Firewall Log Viewer and select Repair Database on the File menu.";
    case IDS_CANNOT_REPAIR: return "Cannot repair database.";
    case IDS_CANNOT_CREATE: return "Cannot create database.";
    case IDS_CANNOT_DELETE_DATABASE:
      return "Cannot delete file '%s'.\nError code: %x\nError description: %s\nCannot create new database.";
    case IDS_NO_DATABASE_PERMISSION:
      return "Cannot write log because you have no permission to write to %s. Error code: %X, description: %s";
    case IDS_DISK_FULL:
      return "Cannot write log because you have only %d KB free on drive %s. Please free at least 500KB of disk "
             "space.";
    case IDS_NO_REGISTRY_PERMISSION:
      return "Cannot write log because you have no permission to write to "
             "HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI";
    case IDS_NO_TEMP_PERMISSION:
      return "Cannot write log because you have no permission to write to TEMP or TMP directory (%s)";
    case IDS_SETTING_TOO_LONG: return "The value of %s in %s is too long: a path has at most %d characters.";
    case IDS_CANNOT_LOAD_ODBC: return "Cannot load ODBC drivers";
    case IDS_CANNOT_REQUEST_ODBC3: return "Cannot request ODBC 3.0 drivers";
    case IDS_WRONG_ACCESS_DRIVER: return "You have wrong version of MS Access ODBC driver (GUID)";
    case IDS_CANNOT_LOAD_MANAGER: return "Cannot load ODBC driver %s. Error code: %X, description: %s";
    case IDS_OLD_MANAGER: return "Version of ODBC driver %s is %s. Please install version 3.520.4403.2 or higher";
    case IDS_CANNOT_LOAD_INSTALLER: return "Cannot load ODBC installer driver %s. Error code: %X, description: %s";
    case IDS_OLD_INSTALLER:
      return "Version of ODBC installer driver %s is %s. Please install version 3.520.4403.2 or higher";
    case IDS_CANNOT_LOAD_ACCESS: return "Cannot load MS Access ODBC driver %s. Error code: %X, description: %s";
    case IDS_OLD_ACCESS:
      return "Version of MS Access ODBC driver %s is %s. Please install version 4.0.4403.2 or higher";
  }
  return "";
}

}  // namespace

_string engine_text(UINT id) {
  _string text;
  if (HINSTANCE engine = get_engine_instance()) text.load_string(id, engine);
  if (text.empty()) {
    module* m = get_module();
    if (m && m->resource_instance) text.load_string(id, m->resource_instance);
  }
  if (text.empty()) text.assign(english_text(id));
  return text;
}
