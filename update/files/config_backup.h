// Backups of the files the update replaces: each installed file's content,
// compressed, appended to a numbered backup file in the download folder
// before it is overwritten, and played back by the restore wizard. One
// process-wide backup state serves both.
#pragma once

#include <cstdint>

// Prepares the backup of this run: none in mode 3; the existing one in
// modes 6 (to restore) and 8 (to go on with); a new one, numbered from the
// "Counter" setting, in the others. Older backups beyond "BackupMaxCount"
// - 1 are deleted. False when no backup file could be had.
bool backup_open();
// Appends a record of the file's current content (or of its absence).
// True when nothing is open; false when the record could not be made, in
// which case the file must not be replaced.
bool backup_add(const char* path);
// Plays back every record of the open backup into the system queue: saved
// files beside the installed ones, files that did not exist deleted.
// Failures are critical errors and end the restore.
void restore_all();
// Ends the backup, or commits the restore; true when nothing is open. A
// backup opened to be restored is only read and keeps its bytes.
bool backup_close();
// Closes a backup opened to be restored without playing it back: nothing
// is committed and "Counter" stays.
void backup_cancel();

// The backup's time (seconds since 1970): when the engine was loaded, or
// the restored backup's own.
uint32_t backup_time();

// Closes the backup without its end marker, for a run that goes on after
// the engine reloads: the next part's records follow on and a restore
// reads them all. True when nothing is open.
bool backup_suspend();
