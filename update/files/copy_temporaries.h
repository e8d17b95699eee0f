// The temporaries a file copy writes before it renames them into place.
// Each is made under a fresh name and recorded in the registry until it is
// renamed or handed to the system queue, so that a copy cut short (the
// process killed) leaves a record by which the next run's queue and a
// restore remove it. Used by the file task queue and the restore.
#pragma once

#include <string>

#include <windows.h>

// The record: HKLM, one REG_DWORD value named by each temporary's path.
extern const char* const kCopiesInProgressKey;

// Records, then creates for writing (others may read) a file of a name
// nobody used beside target: target, "~", eight hex digits and ".tmp".
// Its folder is made when missing. The name in temporary; INVALID_HANDLE_VALUE
// (the error set, nothing recorded) when it could not be made.
HANDLE create_copy_temporary(const std::string& target, std::string& temporary);
// The temporary was renamed into place or deleted, or a committed system
// queue owns it now.
void forget_copy_temporary(const std::string& temporary);
// Deletes every recorded temporary that is still there (only names of the
// temporaries' form; a link is removed, not followed) and the record.
void remove_interrupted_copies();
