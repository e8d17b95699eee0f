// Build numbers of installed files and the file-time comparison of the
// downloader: used by the application detection and the downloads.
#pragma once

#include <windows.h>

// The third number of the file's version text, or 100 for versions below
// 2; 0, with a critical error-list entry, when it cannot be read.
unsigned get_file_build(const char* path);
struct update_application;
// The build of the application's exec inside its component archives; 492
// when it could not be looked at, 0 when the extracted file has no build.
int get_app_build(const update_application& app);

// Same year, month, day, hour and minute.
bool same_minute(const FILETIME& a, const FILETIME& b);
