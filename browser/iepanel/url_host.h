// The host of a page's URL as the bar reports it to the plug-in manager and
// to its pane dialog. Used by the band and its event sink.
#pragma once

#include <string>

#include <windows.h>

// The host of url with its port: cracked, cut at the first "/", "\", "?"
// or "#" after the host name. False when the URL does not crack, has no
// host or the host holds a character other than a letter, digit, "-", ".",
// "_" or ":".
bool url_host(const char* url, std::string* host);

// Copies host with its NUL into buffer when one is given and size holds it;
// answers the length with the NUL, or 0 for an empty host.
DWORD copy_host(const std::string& host, char* buffer, DWORD size);
