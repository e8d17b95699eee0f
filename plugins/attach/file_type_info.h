// The description and icons that the registry gives a file type, as the
// rule page and the attachment report show them. Used by the plug-in object
// and its tests.
#pragma once

#include <windows.h>

inline constexpr int kFileTypeDescriptionSize = 256;

// ext: a file type without its dot. description: at least a rule's
// description field (250 bytes); it receives at most 249 characters of the
// registered description or else of "'<ext>' file". large and small
// may each be null; each icon given is the caller's to destroy. strings: the
// module with the plain file icon (165) and the description's format (362).
// A type that is not a plain extension is never looked up.
void get_file_type_info(HINSTANCE strings, const char* ext, char* description, HICON* large, HICON* small);
