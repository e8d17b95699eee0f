// Writing private profiles: creation, changed lines, deletions and line ends.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include <hb_testing.h>
#include <windows.h>
#include "hb_test.h"

namespace {

class ProfileWrite : public ::testing::Test {
 protected:
  void SetUp() override { path_ = hbtest::make_temp_dir("ini") + "/hb_data.ini"; }
  std::string contents() const { return hbtest::read_file(path_); }
  std::string read(const char* section, const char* key) const {
    char buf[256];
    GetPrivateProfileStringA(section, key, "<default>", buf, sizeof buf, path_.c_str());
    return buf;
  }
  std::string path_;
};

TEST_F(ProfileWrite, AWriteCreatesTheFile) {
  EXPECT_TRUE(WritePrivateProfileStringA("Database", "Name", "hb_data.mdb", path_.c_str()));
  EXPECT_EQ(contents(), "[Database]\nName=hb_data.mdb\n");
  EXPECT_EQ(read("database", "NAME"), "hb_data.mdb");
}

// The descriptors of this process open on the file with the given identity.
int descriptors_of(const struct stat& file) {
  int n = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    struct stat st {};
    if (::stat(entry.path().c_str(), &st) == 0 && st.st_dev == file.st_dev && st.st_ino == file.st_ino) ++n;
  }
  return n;
}

// A write replaces the file whole: the new version is in place when the
// call returns, with no temporary beside it; a reader of the old version
// goes on reading it, and once the layer's closing thread is done the
// process holds nothing else of it.
TEST_F(ProfileWrite, TheNewVersionIsInPlaceAndTheOldIsLetGo) {
  for (const bool read_meanwhile : {false, true}) {
    SCOPED_TRACE(read_meanwhile ? "read meanwhile" : "not read");
    ASSERT_TRUE(WritePrivateProfileStringA("A", "x", "1", path_.c_str()));
    struct stat old {};
    ASSERT_EQ(::stat(path_.c_str(), &old), 0);
    const int reader = read_meanwhile ? ::open(path_.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    ASSERT_TRUE(WritePrivateProfileStringA("A", "x", "2", path_.c_str()));
    EXPECT_EQ(contents(), "[A]\nx=2\n");
    const auto folder = std::filesystem::path(path_).parent_path();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
    HbFinishDeferredCloses();
    EXPECT_EQ(descriptors_of(old), read_meanwhile ? 1 : 0);
    if (reader >= 0) {
      char text[16] = {};
      EXPECT_EQ(::pread(reader, text, sizeof text - 1, 0), 8);
      EXPECT_STREQ(text, "[A]\nx=1\n");
      ::close(reader);
    }
  }
}

TEST_F(ProfileWrite, ChangesTouchOnlyTheirLines) {
  ASSERT_TRUE(hbtest::write_file(path_,
                                 "; kept\n[A]\nOne = 1\nTwo=2\n\n[B]\nx=y\n"));
  struct step {
    const char* section;
    const char* key;
    const char* value;
    const char* file_after;
  } steps[] = {
      // An existing key keeps its spelling and place.
      {"a", "ONE", "11", "; kept\n[A]\nOne=11\nTwo=2\n\n[B]\nx=y\n"},
      // A new key follows the section's last line, before the blank line.
      {"A", "Three", "3", "; kept\n[A]\nOne=11\nTwo=2\nThree=3\n\n[B]\nx=y\n"},
      // A new section goes at the end.
      {"C", "z", "", "; kept\n[A]\nOne=11\nTwo=2\nThree=3\n\n[B]\nx=y\n[C]\nz=\n"},
      // A null value deletes the key.
      {"a", "two", nullptr, "; kept\n[A]\nOne=11\nThree=3\n\n[B]\nx=y\n[C]\nz=\n"},
      // A null key deletes the section.
      {"b", nullptr, nullptr, "; kept\n[A]\nOne=11\nThree=3\n\n[C]\nz=\n"},
      // Deleting what is not there changes nothing.
      {"Q", "q", nullptr, "; kept\n[A]\nOne=11\nThree=3\n\n[C]\nz=\n"},
      {"Q", nullptr, nullptr, "; kept\n[A]\nOne=11\nThree=3\n\n[C]\nz=\n"},
  };
  for (const step& s : steps) {
    EXPECT_TRUE(WritePrivateProfileStringA(s.section, s.key, s.value, path_.c_str()))
        << s.section << "/" << (s.key ? s.key : "(null)");
    EXPECT_EQ(contents(), s.file_after) << s.section << "/" << (s.key ? s.key : "(null)");
  }
}

TEST_F(ProfileWrite, DeletesOnAMissingFileCreateNothing) {
  EXPECT_TRUE(WritePrivateProfileStringA("S", "k", nullptr, path_.c_str()));
  EXPECT_TRUE(WritePrivateProfileStringA("S", nullptr, nullptr, path_.c_str()));
  EXPECT_NE(access(path_.c_str(), F_OK), 0);
}

TEST_F(ProfileWrite, KeepsCarriageReturnLineEnds) {
  ASSERT_TRUE(hbtest::write_file(path_, "[A]\r\nk=1\r\n"));
  ASSERT_TRUE(WritePrivateProfileStringA("A", "j", "2", path_.c_str()));
  EXPECT_EQ(contents(), "[A]\r\nk=1\r\nj=2\r\n");
}

TEST_F(ProfileWrite, AUtf8MarkHidesNoSectionAndStays) {
  ASSERT_TRUE(hbtest::write_file(path_, "\xEF\xBB\xBF[First]\nk=1\n"));
  EXPECT_EQ(read("First", "k"), "1");
  ASSERT_TRUE(WritePrivateProfileStringA("First", "j", "2", path_.c_str()));
  EXPECT_EQ(contents(), "\xEF\xBB\xBF[First]\nk=1\nj=2\n");
}

TEST_F(ProfileWrite, LineBreaksInNamesOrValuesAreRefused) {
  ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "v", path_.c_str()));
  const std::string before = contents();
  struct row {
    const char* section;
    const char* key;
    const char* value;
  } rows[] = {
      {"S", "k", "v\r\n[Evil]\r\nx=1"},
      {"S", "k", "line\nbreak"},
      {"S", "k\nx", "v"},
      {"S\r", "k", "v"},
      {"S\n[T]", nullptr, nullptr},
  };
  for (const row& r : rows) {
    SetLastError(0);
    EXPECT_FALSE(WritePrivateProfileStringA(r.section, r.key, r.value, path_.c_str()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  }
  EXPECT_FALSE(WritePrivateProfileSectionA("S", "a=1\0b=2\n[Evil]\0", path_.c_str()));
  EXPECT_EQ(contents(), before);
  EXPECT_FALSE(WritePrivateProfileStringA(nullptr, "k", "v", path_.c_str()));
  EXPECT_FALSE(WritePrivateProfileStringA(nullptr, nullptr, nullptr, path_.c_str()));
}

TEST_F(ProfileWrite, SectionWritesReplaceTheSection) {
  ASSERT_TRUE(hbtest::write_file(path_, "[A]\nold=1\n; note\n[B]\nb=1\n"));
  EXPECT_TRUE(WritePrivateProfileSectionA("a", "x=1\0y = 2\0plain\0", path_.c_str()));
  EXPECT_EQ(contents(), "[A]\nx=1\ny = 2\nplain\n[B]\nb=1\n");
  EXPECT_EQ(read("A", "y"), "2");
  EXPECT_EQ(read("A", "old"), "<default>");
  EXPECT_TRUE(WritePrivateProfileSectionA("New", "n=1\0", path_.c_str()));
  EXPECT_EQ(read("New", "n"), "1");
  EXPECT_TRUE(WritePrivateProfileSectionA("B", "", path_.c_str()));
  EXPECT_EQ(contents(), "[A]\nx=1\ny = 2\nplain\n[B]\n[New]\nn=1\n");
}

TEST_F(ProfileWrite, AReadOnlyFileIsNotWritten) {
  ASSERT_TRUE(hbtest::write_file(path_, "[S]\nk=1\n"));
  ASSERT_EQ(chmod(path_.c_str(), 0444), 0);
  SetLastError(0);
  EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "2", path_.c_str()));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  EXPECT_EQ(contents(), "[S]\nk=1\n");
}

TEST_F(ProfileWrite, ASymbolicLinkKeepsPointingAtTheFile) {
  std::string target = path_ + ".real";
  ASSERT_TRUE(hbtest::write_file(target, "[S]\nk=1\n"));
  ASSERT_EQ(symlink(target.c_str(), path_.c_str()), 0);
  ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "2", path_.c_str()));
  char buf[8];
  ASSERT_GT(readlink(path_.c_str(), buf, sizeof buf), 0);  // still a link
  EXPECT_EQ(hbtest::read_file(target), "[S]\nk=2\n");
}

TEST_F(ProfileWrite, AMissingFolderFails) {
  std::string bad = hbtest::make_temp_dir("ini") + "/no/such/folder/x.ini";
  SetLastError(0);
  EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "v", bad.c_str()));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
}

TEST_F(ProfileWrite, TwoProcessesWritingAtOnceLoseNothing) {
  const int per_process = 150;
  const std::string helper = hbtest::test_dir() + "/ini_writer_helper";
  hbtest::held_processes writers;
  for (const char* prefix : {"a", "b"})
    ASSERT_TRUE(writers.start({helper, path_, prefix, std::to_string(per_process)}));
  writers.release();  // both start together
  ASSERT_TRUE(writers.wait_all_succeeded());
  std::vector<char> buf(64 * 1024);
  DWORD n = GetPrivateProfileStringA("Shared", nullptr, "", buf.data(), DWORD(buf.size()), path_.c_str());
  int keys = 0;
  for (DWORD i = 0; i < n; ++i) keys += buf[i] == 0;
  EXPECT_EQ(keys, 2 * per_process);
  for (const char* prefix : {"a", "b"})
    for (int i = 0; i < per_process; ++i)
      EXPECT_EQ(GetPrivateProfileIntA("Shared", (prefix + std::to_string(i)).c_str(), -1, path_.c_str()), UINT(i));
}

}  // namespace
