// The text that describes this computer's operating system to the
// corporate update server when a session starts.
#pragma once

#include <string>

#include <windows.h>

// From a version record: extended when it is an OSVERSIONINFOEXA that the
// system filled, else only its basic part counts. At most 139 characters.
std::string system_text(const OSVERSIONINFOEXA& version, bool extended);
// From GetVersionExA: the extended record, or the basic one when that fails.
std::string system_text();
