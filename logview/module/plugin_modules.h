// Where hb_log loads the firewall plug-in modules its columns name (the
// converters of custom columns and the value names of number lookup
// filters): the Paths key's absolute path, else hb_log's own folder; never
// the system's search by bare name.
#pragma once

#include <string>

// A bare file name: no folder, drive or parent reference in it.
bool is_plain_module_name(const std::string& name);
// The path to load a plain module name from.
std::string plugin_module_path(const std::string& name);
