// Closing descriptors on a thread of the process's own, for closes that may
// take long: the last reference of a replaced file frees its blocks through
// the file system's journal, which can take milliseconds on a busy disk.
// Used by replace_file (atomic_file.cpp); HbFinishDeferredCloses waits for it.
#pragma once

namespace hb {

// Takes fd (ignored when negative) and closes it soon on the closing thread;
// inline when that thread cannot be had.
void close_later(int fd);

// Returns once every descriptor handed over so far is closed.
void finish_deferred_closes();

}  // namespace hb
