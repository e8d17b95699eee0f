// Component archives opened with minizip over the platform's files, so
// that archive paths are the engine's own (either separator, names without
// case). Used by detection, the description writer and the installer.
#pragma once

#include <minizip/unzip.h>

// An archive for unzLocateFile and the entry readers; null when it cannot
// be opened. Closed with unzClose.
unzFile open_archive(const char* path);

// Makes the archive's entry of that name, found ignoring case, the
// current one; false when it holds none.
bool locate_entry(unzFile archive, const char* name);

// Whether the file is an archive whose every entry reads whole with its
// checksum; a component archive that is not cannot be installed.
bool archive_readable(const char* path);
