// The temporaries a file copy writes before it renames them into place.
// One copy run of the queue writes them in a folder of its own beside each
// target folder, "~<stamp>.tmp", made new (a small folder keeps making
// names cheap where the target folder is large); a temporary the system
// queue is to place at the restart waits beside its target as
// "<target>~<stamp>.tmp". Each such folder is recorded in the registry
// before the run writes anything, with the identity of the folder made once
// it is made (before anything is written in it), and the record goes when the run has
// placed its files (or parked them for the system queue, before the queue
// is committed): a run cut short (the process killed) leaves the record, by
// which the next run's queue and a restore remove what it left. Used by the
// file task queue and the restore.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <windows.h>

// The record: HKLM, one value named by each run folder's path: REG_DWORD 0
// until the folder is made, then REG_BINARY, the made folder's volume,
// index (high, low) and owner as four DWORDs.
extern const char* const kCopiesInProgressKey;

class copy_temporaries {
 public:
  // Records the run folders of the target folders under a fresh stamp.
  void begin(const std::vector<std::string>& folders);
  // Creates the temporary of target for writing (others may read), making
  // the folders when missing; never opens an old file, folder or link of
  // its name (a name taken gives the run a new stamp, recorded as well).
  // Its name in temporary; INVALID_HANDLE_VALUE (the error set) when it
  // could not be made.
  HANDLE create(const std::string& target, std::string& temporary);
  // Moves a whole temporary beside its target for the system queue; the
  // name it has there, or "" (the error set).
  std::string park(const std::string& temporary, const std::string& target);
  // The run placed or committed its temporaries: the run folders and the
  // record go.
  void end();

 private:
  void stamp_and_record();
  std::string run_folder(const std::string& folder) const;

  uint32_t stamp_ = 0;
  std::vector<std::string> folders_;
  std::vector<std::string> recorded_;
  std::vector<std::string> made_;
};

// Deletes what the recorded run folders hold, the folders, and the
// temporaries of their stamps beside the targets, files only; then the
// record. A recorded folder that is gone, of another form, reached through
// a link, or not the very folder the run made (another identity, or none
// recorded) is dropped from the record untouched, with a trace line.
void remove_interrupted_copies();
