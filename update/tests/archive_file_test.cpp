// Component archives read over the platform's files: a directory whose
// entry claims more bytes than the archive holds is read without a read of
// the file for every byte it asks for past the end.
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <hb_test.h>

#include "update/core/archive_file.h"

namespace {

void put16(std::string& out, unsigned v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8 & 0xFF));
}

void put32(std::string& out, unsigned v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// One stored entry "a" whose directory record announces an extra field of
// extra bytes that the archive does not hold.
std::string archive_with_missing_extra(unsigned extra) {
  std::string zip = "PK\3\4";
  put16(zip, 20), put16(zip, 0), put16(zip, 0), put16(zip, 0), put16(zip, 0x3021);
  put32(zip, 0x8CDC1683), put32(zip, 1), put32(zip, 1), put16(zip, 1), put16(zip, 0);
  zip += "ax";
  const unsigned directory = static_cast<unsigned>(zip.size());
  zip += "PK\1\2";
  put16(zip, 20), put16(zip, 20), put16(zip, 0), put16(zip, 0), put16(zip, 0), put16(zip, 0x3021);
  put32(zip, 0x8CDC1683), put32(zip, 1), put32(zip, 1), put16(zip, 1), put16(zip, extra), put16(zip, 0);
  put16(zip, 0), put16(zip, 0), put32(zip, 0), put32(zip, 0);
  zip += "a";
  const unsigned directory_size = static_cast<unsigned>(zip.size()) - directory;
  zip += "PK\5\6";
  put16(zip, 0), put16(zip, 0), put16(zip, 1), put16(zip, 1), put32(zip, directory_size), put32(zip, directory);
  put16(zip, 0);
  return zip;
}

// The read calls this process has made so far.
long read_calls() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long value = 0;
  while (io >> key >> value)
    if (key == "syscr:") return value;
  return -1;
}

TEST(ArchiveFile, ADirectoryReachingPastTheEndCostsNoReadPerByte) {
  const std::string path = hbtest::make_temp_dir("archive") + "/broken.zip";
  std::ofstream(path, std::ios::binary) << archive_with_missing_extra(60000);
  const long before = read_calls();
  ASSERT_GE(before, 0);
  unzFile archive = open_archive(path.c_str());
  if (archive) unzClose(archive);
  // A few reads of the directory; not one for each of the 60000 bytes.
  EXPECT_LT(read_calls() - before, 100);
}

}  // namespace
