// The script host's string ids and its text conversions between the code
// page and the engine's UTF-16, shared by the host's files.
#pragma once

#include <windows.h>

#include <string>

#define IDS_CANNOT_OPEN_ENTRY 212
#define IDS_CANNOT_UNZIP 213
#define IDS_CANNOT_CLOSE_ENTRY 214
#define IDS_NO_SCRIPT_ENGINE 215
#define IDS_NO_SERVICE_MANAGER 216
#define IDS_WINDOWSNT_READ_ONLY 217

// A string of the module's table; empty when missing.
std::string load_text(UINT id);
// UTF-16 to the code page and back; null gives the empty text.
std::string narrow(const char16_t* text);
std::u16string widen(const char* text);
// The text as a new BSTR the caller frees.
BSTR make_bstr(const std::string& text);
