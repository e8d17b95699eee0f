// The default file system of SQLite, wrapped so that writes to write-ahead
// logs fail with SQLITE_FULL while the disk is "full".
#include "failing_disk.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>

namespace odbctest {
namespace {

// Both are atomic because the test switches and reads them while connections may be writing on
// other threads.
std::atomic<bool> full{false};
std::atomic<int> refused{0};
sqlite3_vfs* real_vfs = nullptr;
// SQLite keeps a pointer to a registered file system, so this has static storage and is not a
// local of the constructor.
sqlite3_vfs shim_vfs;

// Our file: the real file's structure follows it in the same allocation.
struct shim_file {
  // This must stay the first member: SQLite hands back a sqlite3_file pointer, and the casts to
  // shim_file rely on both having the same address.
  sqlite3_file base;
  sqlite3_file* real;
  bool log;  // a write-ahead log
};

sqlite3_file* real_of(sqlite3_file* f) { return reinterpret_cast<shim_file*>(f)->real; }

int shim_close(sqlite3_file* f) {
  sqlite3_file* r = real_of(f);
  // A real file without methods was never opened, so there is nothing to close.
  return r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
}
int shim_read(sqlite3_file* f, void* p, int n, sqlite3_int64 at) { return real_of(f)->pMethods->xRead(real_of(f), p, n, at); }
int shim_write(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
  // Only logs are refused, and before anything reaches the real file. Writes to the database file
  // itself still pass while the disk is full.
  if (full && reinterpret_cast<shim_file*>(f)->log) {
    ++refused;
    return SQLITE_FULL;
  }
  return real_of(f)->pMethods->xWrite(real_of(f), p, n, at);
}
int shim_truncate(sqlite3_file* f, sqlite3_int64 n) { return real_of(f)->pMethods->xTruncate(real_of(f), n); }
int shim_sync(sqlite3_file* f, int flags) { return real_of(f)->pMethods->xSync(real_of(f), flags); }
int shim_size(sqlite3_file* f, sqlite3_int64* n) { return real_of(f)->pMethods->xFileSize(real_of(f), n); }
int shim_lock(sqlite3_file* f, int l) { return real_of(f)->pMethods->xLock(real_of(f), l); }
int shim_unlock(sqlite3_file* f, int l) { return real_of(f)->pMethods->xUnlock(real_of(f), l); }
int shim_reserved(sqlite3_file* f, int* out) { return real_of(f)->pMethods->xCheckReservedLock(real_of(f), out); }
int shim_control(sqlite3_file* f, int op, void* arg) { return real_of(f)->pMethods->xFileControl(real_of(f), op, arg); }
int shim_sector(sqlite3_file* f) { return real_of(f)->pMethods->xSectorSize(real_of(f)); }
int shim_device(sqlite3_file* f) { return real_of(f)->pMethods->xDeviceCharacteristics(real_of(f)); }
int shim_shm_map(sqlite3_file* f, int page, int size, int extend, void volatile** p) {
  return real_of(f)->pMethods->xShmMap(real_of(f), page, size, extend, p);
}
int shim_shm_lock(sqlite3_file* f, int offset, int n, int flags) { return real_of(f)->pMethods->xShmLock(real_of(f), offset, n, flags); }
void shim_shm_barrier(sqlite3_file* f) { real_of(f)->pMethods->xShmBarrier(real_of(f)); }
int shim_shm_unmap(sqlite3_file* f, int remove) { return real_of(f)->pMethods->xShmUnmap(real_of(f), remove); }
// No memory-mapped reads: every page comes through xRead.
int shim_fetch(sqlite3_file*, sqlite3_int64, int, void** p) {
  *p = nullptr;
  // Success with a null pointer tells SQLite that no mapping is available, and it falls back to
  // xRead.
  return SQLITE_OK;
}
int shim_unfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

// Version 3 is what makes SQLite look at the shared-memory and fetch entries. The entries are
// positional, so their order must match sqlite3_io_methods.
const sqlite3_io_methods shim_methods = {
    3,           shim_close,   shim_read,     shim_write,    shim_truncate,    shim_sync,      shim_size,
    shim_lock,   shim_unlock,  shim_reserved, shim_control,  shim_sector,      shim_device,    shim_shm_map,
    shim_shm_lock, shim_shm_barrier, shim_shm_unmap, shim_fetch, shim_unfetch};

int shim_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out_flags) {
  auto* file = reinterpret_cast<shim_file*>(f);
  // The address just past shim_file is inside the allocation only because the constructor adds its
  // size to szOsFile.
  file->real = reinterpret_cast<sqlite3_file*>(file + 1);
  file->log = (flags & SQLITE_OPEN_WAL) != 0;
  // The real file system gets its own pointer, not the shim's, as it would when called directly.
  const int rc = real_vfs->xOpen(real_vfs, name, file->real, flags, out_flags);
  // SQLite calls xClose only when the open succeeded.
  f->pMethods = rc == SQLITE_OK ? &shim_methods : nullptr;
  return rc;
}

}  // namespace

FailingDisk::FailingDisk() {
  full = false;
  refused = 0;
  // A null name asks for the default, so this must come before the shim is registered as the
  // default.
  real_vfs = sqlite3_vfs_find(nullptr);
  // The copy keeps every other function and its application data as they are. Only the name, file
  // size, open and list link are replaced.
  shim_vfs = *real_vfs;
  shim_vfs.zName = "hb_failing_disk";
  shim_vfs.szOsFile = static_cast<int>(sizeof(shim_file)) + real_vfs->szOsFile;
  shim_vfs.xOpen = shim_open;
  shim_vfs.pNext = nullptr;
  sqlite3_vfs_register(&shim_vfs, 1);
}

// Connections opened through the shim must be closed before it goes.
FailingDisk::~FailingDisk() {
  // The shim leaves the list first, and the real file system is then made the default again for
  // later connections.
  sqlite3_vfs_unregister(&shim_vfs);
  sqlite3_vfs_register(real_vfs, 1);
  full = false;
}

void FailingDisk::fill() {
  // The count is cleared before the switch is set. In the other order, a write refused in between
  // would drop out of the count.
  refused = 0;
  full = true;
}

// The count is left alone, so refused_writes() can still be read afterwards.
void FailingDisk::empty() { full = false; }

int FailingDisk::refused_writes() const { return refused; }

}  // namespace odbctest
