// hb_log's module services that its columns, caches and filters share: the
// module's instance and folder, the path of "hb_log.ini", its string table,
// the product's Paths key, the display-name check of filter views, the
// rule-editing library, and two conversions of stored values.
#pragma once

#include <cstdint>

#include <windows.h>

#include "base/string.h"

// The instance handle of hb_log's module, from which it loads its icons
// and strings; null before the module's start-up.
HINSTANCE get_module_instance();
// Becomes the module's instance and resource instance (the start-up).
void set_module_instance(HINSTANCE instance);

// The folder of hb_log's module file with its trailing separator; "" when
// the module's path cannot be had.
const char* get_log_module_folder();
// The full path of "hb_log.ini" beside the module, made once; null when the
// module's path cannot be had.
const char* get_log_ini_path();

// The text of a string resource of the module read into a buffer of size
// bytes; empty without an instance or such a string.
_string load_string_resource(UINT id, int size = 256);

// The value of name under HKLM "Software\Quellor\Harbelt Firewall\Paths"
// (at most 260 bytes): a value ending in a separator names a folder and
// gets name appended; a missing key or value, or an empty value, gives name.
_string read_paths_value(const char* name);

// The four bytes of an IPv4 address in the other order: between the order
// in which the log stores an address and the order in which it is shown.
uint32_t reverse_ip_bytes(uint32_t address);

// The identifier as its registry text ("{8-4-4-4-12}", upper-case digits)
// with both braces replaced by "?": a like pattern for SQL that matches
// the stored identifier whatever its delimiters.
_string guid_to_string(const GUID& id);
// The same into a caller's buffer of at least 39 bytes.
void guid_to_pattern(const GUID& id, char* out);

// Whether no section of "hb_log.ini" other than own_section (compared
// without case) has the display name name (compared with case). On the
// first that has it, shows strings 60013 and 60014 to parent when asked and
// answers false; false without a message for a missing name or section.
bool check_display_name_unique(const char* name, const char* own_section, HWND parent,
                               bool show_messages);

// "hb_ctrls.dll" from the module's folder, loaded on the first call and
// kept; null after a failed load, which is not tried again.
HMODULE load_hb_ctrls();
// Frees hb_ctrls when it was loaded (the module's detach).
void free_hb_ctrls();
