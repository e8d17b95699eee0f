// Files: dispositions, share modes, reads, writes, seeks and separators.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>

#include <algorithm>
#include <functional>
#include <set>
#include <thread>
#include <vector>

#include <windows.h>
#include <hb_platform_ext.h>
#include <hb_testing.h>
#include "hb_test.h"

namespace {

HANDLE open(const std::string& path, DWORD access, DWORD share, DWORD disposition) {
  return CreateFileA(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::string read_all(HANDLE h) {
  SetFilePointer(h, 0, nullptr, FILE_BEGIN);
  char buf[256];
  DWORD got = 0;
  ReadFile(h, buf, sizeof buf, &got, nullptr);
  return std::string(buf, got);
}

}  // namespace

struct DispositionCase {
  const char* label;
  bool exists;
  DWORD disposition;
  bool ok;
  DWORD error;       // last error afterwards
  const char* left;  // file content afterwards
};

class Dispositions : public ::testing::TestWithParam<DispositionCase> {};

TEST_P(Dispositions, OpenCreateOrTruncateAsThePlatformDoes) {
  const auto& c = GetParam();
  std::string path = hbtest::make_temp_dir("disp") + "/f.txt";
  if (c.exists) hbtest::write_file(path, "old");
  HANDLE h = open(path, GENERIC_READ | GENERIC_WRITE, 0, c.disposition);
  EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.ok) << c.label;
  EXPECT_EQ(GetLastError(), c.error) << c.label;
  if (h != INVALID_HANDLE_VALUE) {
    EXPECT_EQ(read_all(h), c.left) << c.label;
    CloseHandle(h);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, Dispositions,
    ::testing::Values(DispositionCase{"new on missing", false, CREATE_NEW, true, 0, ""},
                      DispositionCase{"new on existing", true, CREATE_NEW, false, ERROR_FILE_EXISTS, ""},
                      DispositionCase{"always on missing", false, CREATE_ALWAYS, true, 0, ""},
                      DispositionCase{"always on existing", true, CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS, ""},
                      DispositionCase{"open existing", true, OPEN_EXISTING, true, 0, "old"},
                      DispositionCase{"open missing", false, OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND, ""},
                      DispositionCase{"open always existing", true, OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS, "old"},
                      DispositionCase{"open always missing", false, OPEN_ALWAYS, true, 0, ""},
                      DispositionCase{"truncate existing", true, TRUNCATE_EXISTING, true, 0, ""},
                      DispositionCase{"truncate missing", false, TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND, ""},
                      DispositionCase{"bad disposition", true, 9, false, ERROR_INVALID_PARAMETER, ""}),
    [](const auto& info) { return hbtest::case_name(info.param.label); });

// A device opens for CREATE_ALWAYS, and a write the device refuses gives
// its own error.
TEST(Files, ADeviceOpensWholeAndAFullOneRefusesWrites) {
  HANDLE h = open("/dev/full", GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << GetLastError();
  DWORD written = 7;
  EXPECT_FALSE(WriteFile(h, "x", 1, &written, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
  EXPECT_EQ(written, 0u);
  CloseHandle(h);
}

namespace {

// Runs the call beside the test and tells whether it returned at once: a
// call that waits on the FIFO is let go by opening the FIFO's both ends.
bool returns_without_waiting(const std::string& fifo, const std::function<void()>& call) {
  HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::thread caller([&] {
    call();
    SetEvent(done);
  });
  const bool returned = WaitForSingleObject(done, 30000) == WAIT_OBJECT_0;
  if (!returned)
    if (FILE* both_ends = std::fopen(fifo.c_str(), "r+")) std::fclose(both_ends);
  caller.join();
  CloseHandle(done);
  return returned;
}

}  // namespace

// A FIFO or a socket under a file's name is refused at once for every
// access and disposition, never waited on until another process opens its
// other end; the profile functions read such a name as a missing file.
TEST(Files, AFifoOrASocketIsRefusedWithoutWaiting) {
  const std::string dir = hbtest::make_temp_dir("special");
  const std::string fifo = dir + "/install.log", socket_path = dir + "/sock";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const struct {
    DWORD access, disposition;
  } opens[] = {{GENERIC_READ, OPEN_EXISTING},
               {GENERIC_WRITE, OPEN_EXISTING},
               {GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS},
               {GENERIC_WRITE, CREATE_ALWAYS},
               {GENERIC_WRITE, TRUNCATE_EXISTING}};
  for (const std::string& path : {fifo, socket_path}) {
    for (const auto& o : opens) {
      HANDLE opened = INVALID_HANDLE_VALUE;
      DWORD error = 0;
      EXPECT_TRUE(returns_without_waiting(
          fifo,
          [&] {
            opened = open(path, o.access, FILE_SHARE_READ | FILE_SHARE_WRITE, o.disposition);
            error = GetLastError();
          }))
          << path << " access " << o.access << " disposition " << o.disposition;
      EXPECT_EQ(opened, INVALID_HANDLE_VALUE) << path << " access " << o.access;
      EXPECT_EQ(error, static_cast<DWORD>(ERROR_ACCESS_DENIED)) << path << " access " << o.access;
      if (opened != INVALID_HANDLE_VALUE) CloseHandle(opened);
    }
  }
  ::close(listener);
  char value[16] = {};
  DWORD length = 0;
  EXPECT_TRUE(returns_without_waiting(fifo, [&] {
    length = GetPrivateProfileStringA("Section", "Key", "none", value, sizeof value, fifo.c_str());
  }));
  EXPECT_EQ(length, 4u);
  EXPECT_STREQ(value, "none");
  // A device still opens and reads as before.
  HANDLE zero = open("/dev/zero", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_NE(zero, INVALID_HANDLE_VALUE);
  char bytes[4] = {1, 1, 1, 1};
  DWORD got = 0;
  EXPECT_TRUE(ReadFile(zero, bytes, sizeof bytes, &got, nullptr));
  EXPECT_EQ(got, 4u);
  EXPECT_EQ(bytes[3], 0);
  CloseHandle(zero);
}

// The final path of an open file or folder: links followed, names as the
// file system holds them; a buffer too short asks for its size.
TEST(Files, TheFinalPathFollowsLinksAndTheNamesOnDisk) {
  const std::string dir = hbtest::make_temp_dir("final");
  ASSERT_TRUE(CreateDirectoryA((dir + "/Real").c_str(), nullptr));
  ASSERT_TRUE(hbtest::write_file(dir + "/Real/File.txt", "x"));
  ASSERT_EQ(::symlink((dir + "/Real").c_str(), (dir + "/link").c_str()), 0);
  const struct {
    std::string opened;
    DWORD flags;
    std::string final_path;
  } rows[] = {
      {dir + "/link/File.txt", 0, dir + "/Real/File.txt"},
      {dir + "\\REAL\\file.TXT", 0, dir + "/Real/File.txt"},
      {dir + "/link/../Real/./File.txt", 0, dir + "/Real/File.txt"},
      {dir + "/link", FILE_FLAG_BACKUP_SEMANTICS, dir + "/Real"},
      {dir + "/Real/", FILE_FLAG_BACKUP_SEMANTICS, dir + "/Real"},
  };
  for (const auto& r : rows) {
    HANDLE h = CreateFileA(r.opened.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           r.flags, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << r.opened;
    char path[MAX_PATH] = {};
    EXPECT_EQ(GetFinalPathNameByHandleA(h, path, 4, FILE_NAME_NORMALIZED), r.final_path.size() + 1)
        << r.opened;
    EXPECT_EQ(GetFinalPathNameByHandleA(h, path, MAX_PATH, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS),
              r.final_path.size())
        << r.opened;
    EXPECT_EQ(path, r.final_path) << r.opened;
    CloseHandle(h);
  }
  EXPECT_EQ(GetFinalPathNameByHandleA(nullptr, nullptr, 0, 0), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

struct ShareCase {
  DWORD first_access, first_share, second_access, second_share;
  bool second_ok;
};

class ShareModes : public ::testing::TestWithParam<ShareCase> {};

TEST_P(ShareModes, SecondOpenChecksBothWays) {
  const auto& c = GetParam();
  std::string path = hbtest::make_temp_dir("share") + "/s.dat";
  hbtest::write_file(path, "x");
  HANDLE a = open(path, c.first_access, c.first_share, OPEN_EXISTING);
  ASSERT_NE(a, INVALID_HANDLE_VALUE);
  HANDLE b = open(path, c.second_access, c.second_share, OPEN_EXISTING);
  EXPECT_EQ(b != INVALID_HANDLE_VALUE, c.second_ok);
  if (b == INVALID_HANDLE_VALUE) EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  else CloseHandle(b);
  CloseHandle(a);
  // Closing the first lifts every restriction.
  b = open(path, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING);
  EXPECT_NE(b, INVALID_HANDLE_VALUE);
  CloseHandle(b);
}

constexpr DWORD R = GENERIC_READ, W = GENERIC_WRITE, SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE;
INSTANTIATE_TEST_SUITE_P(Files, ShareModes,
                         ::testing::Values(ShareCase{R, SR, R, SR, true},        // readers sharing reads
                                           ShareCase{R, 0, R, SR | SW, false},   // first shares nothing
                                           ShareCase{R, SR, W, SR | SW, false},  // writer not shared
                                           ShareCase{W, SR, R, SR, false},       // reader must share writing
                                           ShareCase{W, SR, R, SR | SW, true},
                                           ShareCase{R | W, SR | SW, R | W, SR | SW, true},
                                           ShareCase{R, 0, 0, 0, true}),  // attribute-only opens take no part
                         [](const auto& info) {
                           auto access = [](DWORD a) {
                             return std::string(a & R ? "Read" : "") + (a & W ? "Write" : "") + (a ? "" : "Attributes");
                           };
                           auto share = [](DWORD s) {
                             return std::string(s & SR ? "Read" : "") + (s & SW ? "Write" : "") + (s ? "" : "None");
                           };
                           const ShareCase& c = info.param;
                           return access(c.first_access) + "Sharing" + share(c.first_share) + "Then" + access(c.second_access) +
                                  "Sharing" + share(c.second_share);
                         });

TEST(Files, ReadWriteSeekSizeAndTruncate) {
  std::string path = hbtest::make_temp_dir("rw") + "/data.bin";
  HANDLE h = open(path, GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  EXPECT_TRUE(WriteFile(h, "0123456789", 10, &n, nullptr));
  EXPECT_EQ(n, 10u);
  DWORD high = 7;
  EXPECT_EQ(GetFileSize(h, &high), 10u);
  EXPECT_EQ(high, 0u);
  EXPECT_EQ(SetFilePointer(h, -4, nullptr, FILE_END), 6u);
  char buf[8] = {};
  EXPECT_TRUE(ReadFile(h, buf, 8, &n, nullptr));
  EXPECT_EQ(std::string(buf, n), "6789");
  EXPECT_TRUE(ReadFile(h, buf, 8, &n, nullptr));  // at the end: success, nothing read
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(SetFilePointer(h, -20, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
  LARGE_INTEGER to{}, now{};
  to.QuadPart = 3;
  EXPECT_TRUE(SetFilePointerEx(h, to, &now, FILE_BEGIN));
  EXPECT_EQ(now.QuadPart, 3);
  EXPECT_TRUE(SetEndOfFile(h));
  LARGE_INTEGER size{};
  EXPECT_TRUE(GetFileSizeEx(h, &size));
  EXPECT_EQ(size.QuadPart, 3);
  EXPECT_TRUE(FlushFileBuffers(h));
  EXPECT_EQ(GetFileType(h), static_cast<DWORD>(FILE_TYPE_DISK));
  CloseHandle(h);
  EXPECT_EQ(hbtest::read_file(path), "012");
}

TEST(Files, AccessFollowsTheOpenMode) {
  std::string path = hbtest::make_temp_dir("acc") + "/a.txt";
  hbtest::write_file(path, "abc");
  HANDLE r = open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  DWORD n;
  EXPECT_FALSE(WriteFile(r, "x", 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(r);
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(open(path, GENERIC_WRITE, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(DeleteFileA(path.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(DeleteFileA(path.c_str()));
}

TEST(Files, BackslashesCountAsSeparators) {
  std::string dir = hbtest::make_temp_dir("bs");
  hbtest::write_file(dir + "/w.txt", "w");
  std::string win = dir + "\\w.txt";
  EXPECT_NE(GetFileAttributesA(win.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_STREQ(HbPathLastSeparator(win.c_str()), "\\w.txt");
  EXPECT_STREQ(HbPathLastSeparator("a\\b/c"), "/c");
  EXPECT_EQ(HbPathLastSeparator("plain"), nullptr);
}

TEST(Files, BadInputAnswersWithErrors) {
  EXPECT_EQ(CreateFileA(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(CreateFileA("", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  std::string too_long = "/tmp/" + std::string(400, 'x');
  EXPECT_EQ(GetFileAttributesA(too_long.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
  std::string missing_dir = hbtest::make_temp_dir("bad") + "/nowhere/file";
  EXPECT_EQ(GetFileAttributesA(missing_dir.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  DWORD n = 5;
  char buf[4];
  EXPECT_FALSE(ReadFile(reinterpret_cast<HANDLE>(0x9990), buf, 4, &n, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(n, 0u);
  HANDLE e = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  EXPECT_FALSE(WriteFile(e, "x", 1, &n, nullptr));  // not a file
  EXPECT_EQ(GetFileSize(INVALID_HANDLE_VALUE, nullptr), INVALID_FILE_SIZE);
  CloseHandle(e);
}

TEST(Files, FindMatchesWildcardsWithoutCase) {
  std::string dir = hbtest::make_temp_dir("find");
  for (const char* n : {"Alpha.TXT", "beta.txt", "gamma.log", "noext"}) hbtest::write_file(dir + "/" + n, "1234");
  CreateDirectoryA((dir + "/sub").c_str(), nullptr);
  auto list = [&](const std::string& pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((dir + "\\" + pattern).c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    do names.push_back(fd.cFileName);
    while (FindNextFileA(h, &fd));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    FindClose(h);
    return names;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(list("*.txt"), (V{"Alpha.TXT", "beta.txt"}));
  EXPECT_EQ(list("?eta.*"), (V{"beta.txt"}));
  EXPECT_EQ(list("*.*"), (V{".", "..", "Alpha.TXT", "beta.txt", "gamma.log", "noext", "sub"}));
  EXPECT_EQ(list("noext"), (V{"noext"}));
  EXPECT_TRUE(list("*.zip").empty());
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((dir + "/sub").c_str(), &fd);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  FindClose(h);
  h = FindFirstFileA((dir + "/gamma.log").c_str(), &fd);
  EXPECT_EQ(fd.nFileSizeLow, 4u);
  FindClose(h);
  EXPECT_EQ(FindFirstFileA((dir + "/*.zip").c_str(), &fd), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(FindFirstFileA((dir + "/none/*").c_str(), &fd), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_FALSE(FindClose(reinterpret_cast<HANDLE>(0x5550)));
}

// Symbolic links are reparse points with their targets' attributes, and a
// dangling one is still listed, so that a walk can remove links unfollowed.
TEST(Files, FindListsLinksAsReparsePoints) {
  std::string dir = hbtest::make_temp_dir("links");
  CreateDirectoryA((dir + "/folder").c_str(), nullptr);
  hbtest::write_file(dir + "/file", "1");
  ASSERT_EQ(symlink((dir + "/folder").c_str(), (dir + "/to_folder").c_str()), 0);
  ASSERT_EQ(symlink((dir + "/file").c_str(), (dir + "/to_file").c_str()), 0);
  ASSERT_EQ(symlink((dir + "/gone").c_str(), (dir + "/dangling").c_str()), 0);
  struct row {
    const char* name;
    DWORD attributes;
  } rows[] = {
      {"folder", FILE_ATTRIBUTE_DIRECTORY},
      {"to_folder", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT},
      {"to_file", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT},
      {"dangling", FILE_ATTRIBUTE_REPARSE_POINT},
  };
  for (const auto& r : rows) {
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((dir + "\\" + r.name).c_str(), &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << r.name;
    EXPECT_EQ(fd.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_ARCHIVE),
              r.attributes)
        << r.name;
    FindClose(h);
  }
  std::set<std::string> listed;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &fd);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  do listed.insert(fd.cFileName);
  while (FindNextFileA(h, &fd));
  FindClose(h);
  EXPECT_EQ(listed.count("dangling"), 1u);
}

TEST(Files, MoveCopyDeleteAndFolders) {
  std::string dir = hbtest::make_temp_dir("mv");
  std::string a = dir + "/a", b = dir + "/b", c = dir + "/c";
  hbtest::write_file(a, "A");
  hbtest::write_file(b, "B");
  EXPECT_FALSE(MoveFileA(a.c_str(), b.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_TRUE(MoveFileExA(a.c_str(), b.c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(hbtest::read_file(b), "A");
  EXPECT_FALSE(CopyFileA(b.c_str(), b.c_str(), TRUE));
  EXPECT_TRUE(CopyFileA(b.c_str(), c.c_str(), TRUE));
  EXPECT_FALSE(CopyFileA(b.c_str(), c.c_str(), TRUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  EXPECT_FALSE(CopyFileA((dir + "/none").c_str(), c.c_str(), FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(hbtest::read_file(c), "A");
  EXPECT_TRUE(DeleteFileA(c.c_str()));
  EXPECT_FALSE(DeleteFileA(c.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  std::string sub = dir + "/sub";
  EXPECT_TRUE(CreateDirectoryA(sub.c_str(), nullptr));
  EXPECT_FALSE(CreateDirectoryA(sub.c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_FALSE(CreateDirectoryA((dir + "/x/y").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_FALSE(DeleteFileA(sub.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  hbtest::write_file(sub + "/f", "f");
  EXPECT_FALSE(RemoveDirectoryA(sub.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
  EXPECT_FALSE(RemoveDirectoryA(b.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
  DeleteFileA((sub + "/f").c_str());
  EXPECT_TRUE(RemoveDirectoryA(sub.c_str()));
}

TEST(Files, DelayedMovesWaitForTheReboot) {
  std::string dir = hbtest::make_temp_dir("delay");
  std::string a = dir + "/a", b = dir + "/b", gone = dir + "/gone";
  hbtest::write_file(a, "A");
  hbtest::write_file(gone, "G");
  EXPECT_TRUE(MoveFileExA(a.c_str(), b.c_str(), MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING));
  EXPECT_TRUE(MoveFileExA(gone.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
  EXPECT_EQ(hbtest::read_file(a), "A");
  EXPECT_EQ(HbApplyPendingRenames(), 2);
  EXPECT_EQ(hbtest::read_file(b), "A");
  EXPECT_EQ(GetFileAttributesA(gone.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(HbApplyPendingRenames(), 0);
  EXPECT_FALSE(MoveFileExA(a.c_str(), nullptr, 0));
}

TEST(Files, SharingBlocksDeleteAndMoveUnlessDeleteIsShared) {
  std::string dir = hbtest::make_temp_dir("shdel");
  std::string p = dir + "/p";
  hbtest::write_file(p, "p");
  HANDLE h = open(p, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  EXPECT_FALSE(DeleteFileA(p.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_FALSE(MoveFileA(p.c_str(), (dir + "/q").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  CloseHandle(h);
  h = open(p, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING);
  EXPECT_TRUE(MoveFileA(p.c_str(), (dir + "/q").c_str()));
  CloseHandle(h);
}

TEST(Files, TimesRoundTrip) {
  std::string p = hbtest::make_temp_dir("ftime") + "/t";
  HANDLE h = open(p, GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
  SYSTEMTIME st{2007, 6, 0, 15, 12, 30, 45, 0};
  FILETIME ft, back{};
  SystemTimeToFileTime(&st, &ft);
  EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &ft));
  EXPECT_TRUE(GetFileTime(h, nullptr, nullptr, &back));
  EXPECT_EQ(CompareFileTime(&ft, &back), 0);
  CloseHandle(h);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  EXPECT_TRUE(GetFileAttributesExA(p.c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(CompareFileTime(&ft, &data.ftLastWriteTime), 0);
}

TEST(Paths, FullPathsTempNamesAndFolders) {
  std::string dir = hbtest::make_temp_dir("paths");
  ASSERT_TRUE(SetCurrentDirectoryA(dir.c_str()));
  char buf[MAX_PATH];
  LPSTR part = nullptr;
  DWORD n = GetFullPathNameA("sub\\..\\x\\.\\file.txt", MAX_PATH, buf, &part);
  EXPECT_EQ(std::string(buf), dir + "/x/file.txt");
  EXPECT_EQ(n, std::strlen(buf));
  EXPECT_STREQ(part, "file.txt");
  EXPECT_EQ(GetFullPathNameA("file.txt", 4, buf, nullptr), (dir + "/file.txt").size() + 1);
  EXPECT_EQ(GetCurrentDirectoryA(MAX_PATH, buf), dir.size());
  EXPECT_EQ(std::string(buf), dir);
  EXPECT_EQ(GetCurrentDirectoryA(2, buf), dir.size() + 1);
  EXPECT_FALSE(SetCurrentDirectoryA((dir + "/none").c_str()));

  n = GetTempPathA(MAX_PATH, buf);
  EXPECT_GT(n, 0u);
  EXPECT_EQ(buf[n - 1], '/');
  char name[MAX_PATH];
  UINT u = GetTempFileNameA(dir.c_str(), "hbt", 0, name);
  EXPECT_NE(u, 0u);
  EXPECT_NE(GetFileAttributesA(name), INVALID_FILE_ATTRIBUTES);  // made, empty
  EXPECT_EQ(std::string(name).rfind(dir + "/hbt", 0), 0u);
  EXPECT_EQ(GetTempFileNameA(dir.c_str(), "abcdef", 0x1A2B, name), 0x1A2Bu);
  EXPECT_EQ(std::string(name), dir + "/abc1A2B.TMP");
  EXPECT_EQ(GetTempFileNameA((dir + "/none").c_str(), "x", 0, name), 0u);

  GetWindowsDirectoryA(buf, MAX_PATH);
  EXPECT_STREQ(buf, HbWindowsPath());
  GetSystemDirectoryA(buf, MAX_PATH);
  EXPECT_EQ(std::string(buf), std::string(HbWindowsPath()) + "/system32");
  EXPECT_EQ(GetSystemDirectoryA(buf, 3), std::strlen(buf) + 1);
  WCHAR wide[MAX_PATH];
  const UINT wide_length = GetSystemDirectoryW(wide, MAX_PATH);
  EXPECT_EQ(wide_length, std::strlen(buf));
  EXPECT_EQ(std::u16string(wide), std::u16string(buf, buf + wide_length));  // the root's path is ASCII
  EXPECT_EQ(GetSystemDirectoryW(wide, 3), wide_length + 1);
  EXPECT_EQ(GetSystemDirectoryW(nullptr, 0), wide_length + 1);
}

TEST(Paths, DiskSpaceCanBeSimulatedPerPrefix) {
  std::string dir = hbtest::make_temp_dir("disk");
  ULARGE_INTEGER avail{}, total{}, free_all{};
  ASSERT_TRUE(GetDiskFreeSpaceExA(dir.c_str(), &avail, &total, &free_all));
  EXPECT_GT(total.QuadPart, 0u);
  HbSimulateDiskFree(dir.c_str(), 1000);
  HbSimulateDiskFree((dir + "/deeper").c_str(), 5);
  CreateDirectoryA((dir + "/deeper").c_str(), nullptr);
  ASSERT_TRUE(GetDiskFreeSpaceExA((dir + "\\").c_str(), &avail, nullptr, &free_all));
  EXPECT_EQ(avail.QuadPart, 1000u);
  ASSERT_TRUE(GetDiskFreeSpaceExA((dir + "/deeper").c_str(), &avail, nullptr, nullptr));
  EXPECT_EQ(avail.QuadPart, 5u);
  HbSimulateDiskFree(nullptr, 0);
  ASSERT_TRUE(GetDiskFreeSpaceExA(dir.c_str(), &avail, nullptr, nullptr));
  EXPECT_GT(avail.QuadPart, 1000u);
  EXPECT_FALSE(GetDiskFreeSpaceExA((dir + "/none/x").c_str(), &avail, nullptr, nullptr));
}
