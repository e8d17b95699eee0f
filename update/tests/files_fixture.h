// The file queue's and the backups' tests: a download folder with its
// settings file, component archives registered with a description, and a
// second process that holds a file open.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

#include "update/parser/update_parser.h"
#include "zip_fixture.h"

namespace filestest {

class files_test : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Writes the archive into the download folder as a component of the
  // description.
  void add_archive(const std::string& name, const std::vector<updtest::zip_entry>& entries);
  // The error list as lines.
  std::string errors() const;
  bool has_error(const std::string& text) const;

  std::string download_dir_;  // ends with "/"
  std::string target_dir_;    // a fresh folder, ends with "/"
  CUpdateParser parser_;
};

// The system time of an entry's date, read as local time.
FILETIME entry_time(const updtest::zip_entry& e);
bool set_write_time(const std::string& path, const FILETIME& time);
FILETIME write_time(const std::string& path);

// A file opened by a second process with a share mode (FILE_SHARE_READ:
// nobody else may write or delete it) until the object ends.
struct held_file {
  PROCESS_INFORMATION pi{};
  HANDLE ready = nullptr;
  held_file(const std::string& path, DWORD share);
  bool wait_ready() const { return WaitForSingleObject(ready, 30000) == WAIT_OBJECT_0; }
  ~held_file();
};

}  // namespace filestest
