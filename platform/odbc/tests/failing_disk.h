// A disk that fills up on demand: while one lives, every SQLite connection
// this process opens (the driver's too: the process has one SQLite) writes
// through it, and once fill() is called every write to a write-ahead log
// fails as a full disk does, until empty().
#pragma once

namespace odbctest {

class FailingDisk {
 public:
  FailingDisk();
  ~FailingDisk();
  FailingDisk(const FailingDisk&) = delete;
  FailingDisk& operator=(const FailingDisk&) = delete;
  void fill();
  void empty();
  // Writes that failed since fill().
  int refused_writes() const;
};

}  // namespace odbctest
