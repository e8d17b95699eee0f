// Registry values that serve the settings loader as defaults: a missing key
// or value, or one of another type, counts as absent.
#pragma once

#include <cstddef>
#include <string>

#include <windows.h>

// A REG_SZ of at most max_bytes bytes (its NUL included).
bool registry_text(HKEY root, const char* key, const char* name, size_t max_bytes,
                   std::string* out);
bool registry_dword(HKEY root, const char* key, const char* name, DWORD* out);
// Creates the key when missing; failures are ignored.
void set_registry_text(HKEY root, const char* key, const char* name, const std::string& value);
