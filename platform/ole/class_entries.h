// Reading a registered class's entries under HKEY_CLASSES_ROOT\CLSID\{...}:
// shared by the OLE registry functions.
#pragma once

#include <optional>
#include <string>

#include <windows.h>

namespace hb::ole {

// "CLSID\{...}" for the class, or with `sub` appended after a backslash.
std::string class_key_path(REFCLSID clsid, const std::string& sub = {});
// Whether the class has its key.
bool class_registered(REFCLSID clsid);
// The default (string) value of a key under HKEY_CLASSES_ROOT; nothing when
// the key or its value is missing.
std::optional<std::string> default_value(const std::string& key_path);
// A task-memory copy of a UTF-8 text as a wide string; null when out of memory.
LPOLESTR task_copy(const std::string& text);

}  // namespace hb::ole
