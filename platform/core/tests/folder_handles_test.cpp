// Folders through their handles: a link opened itself, a folder's listing,
// names opened and deleted inside a folder that was renamed or replaced by
// a link after it was opened, a search inside one giving names as their
// bytes are, a folder passed through without the right to list it, a
// mounted folder told apart, and a file put in another's place with its
// mode.
#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include <windows.h>
#include <hb_platform_ext.h>
#include <hb_testing.h>
#include "hb_test.h"

namespace {

namespace fs = std::filesystem;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE open_folder(const std::string& path) {
  return CreateFileA(path.c_str(), FILE_LIST_DIRECTORY, kShareAll, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

FILE_ATTRIBUTE_TAG_INFO tag_of(HANDLE h) {
  FILE_ATTRIBUTE_TAG_INFO tag{};
  EXPECT_TRUE(GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag));
  return tag;
}

// The folder's names with their attributes, as its handle lists them in
// small buffers (so that the listing takes several calls).
std::map<std::string, DWORD> listing(HANDLE folder) {
  std::map<std::string, DWORD> names;
  alignas(8) char buffer[200];
  FILE_INFO_BY_HANDLE_CLASS kind = FileFullDirectoryRestartInfo;
  while (GetFileInformationByHandleEx(folder, kind, buffer, sizeof buffer)) {
    kind = FileFullDirectoryInfo;
    for (const char* at = buffer;;) {
      const auto* info = reinterpret_cast<const FILE_FULL_DIR_INFO*>(at);
      std::string name;
      for (ULONG i = 0; i < info->FileNameLength / sizeof(WCHAR); ++i)
        name += static_cast<char>(info->FileName[i]);
      names[name] = info->FileAttributes;
      if (!info->NextEntryOffset) break;
      at += info->NextEntryOffset;
    }
  }
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_MORE_FILES));
  return names;
}

TEST(FolderHandles, ALinkOpenedUnfollowedIsTheLinkItself) {
  const std::string dir = hbtest::make_temp_dir("links") + "/";
  ASSERT_TRUE(hbtest::write_file(dir + "target.txt", "private"));
  fs::create_symlink(dir + "target.txt", dir + "link.txt");
  HANDLE link = CreateFileA((dir + "link.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  ASSERT_NE(link, INVALID_HANDLE_VALUE);
  BY_HANDLE_FILE_INFORMATION info{};
  ASSERT_TRUE(GetFileInformationByHandle(link, &info));
  EXPECT_EQ(info.dwFileAttributes, DWORD(FILE_ATTRIBUTE_REPARSE_POINT));
  const FILE_ATTRIBUTE_TAG_INFO tag = tag_of(link);
  EXPECT_EQ(tag.ReparseTag, DWORD(IO_REPARSE_TAG_SYMLINK));
  char bytes[16];
  DWORD read = 0;
  EXPECT_FALSE(ReadFile(link, bytes, sizeof bytes, &read, nullptr)) << "nothing read through it";
  CloseHandle(link);
  // Followed as always without the flag; never truncated through.
  HANDLE followed = CreateFileA((dir + "link.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(followed, INVALID_HANDLE_VALUE);
  CloseHandle(followed);
  EXPECT_EQ(CreateFileA((dir + "link.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                        FILE_FLAG_OPEN_REPARSE_POINT, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(hbtest::read_file(dir + "target.txt"), "private");
}

// The names are found and deleted in the folder that was opened, whatever
// stands under its path by then: renamed away, and a link to another folder
// put in its place.
TEST(FolderHandles, NamesInsideAnOpenFolderStayInThatFolder) {
  const std::string dir = hbtest::make_temp_dir("walk") + "/";
  const std::string foreign = hbtest::make_temp_dir("foreign") + "/";
  fs::create_directories(dir + "run/sub");
  for (const char* name : {"a.txt", "B.txt", "c.txt"}) {
    ASSERT_TRUE(hbtest::write_file(dir + "run/" + name, name));
    ASSERT_TRUE(hbtest::write_file(foreign + name, "foreign"));
  }
  fs::create_symlink(foreign + "a.txt", dir + "run/to_a");
  HANDLE run = open_folder(dir + "run");
  ASSERT_NE(run, INVALID_HANDLE_VALUE);
  EXPECT_EQ(tag_of(run).FileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT),
            DWORD(FILE_ATTRIBUTE_DIRECTORY));
  fs::rename(dir + "run", dir + "moved");
  fs::create_directory_symlink(foreign, dir + "run");

  const std::map<std::string, DWORD> names = listing(run);
  ASSERT_EQ(names.size(), 7u) << "., .., four files or links, a folder";
  EXPECT_TRUE(names.at("sub") & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_TRUE(names.at("to_a") & FILE_ATTRIBUTE_REPARSE_POINT);
  EXPECT_FALSE(names.at("a.txt") & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));

  EXPECT_TRUE(HbDeleteFileInFolder(run, "a.txt"));
  EXPECT_TRUE(HbDeleteFileInFolder(run, "b.TXT")) << "found without case";
  EXPECT_TRUE(HbDeleteFileInFolder(run, "to_a")) << "the link itself";
  EXPECT_FALSE(HbDeleteFileInFolder(run, "sub"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  for (const char* bad : {"..", ".", "sub/x", "..\\c.txt", ""}) {
    EXPECT_FALSE(HbDeleteFileInFolder(run, bad)) << bad;
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_NAME)) << bad;
  }
  HANDLE sub = HbCreateFileInFolder(run, "sub", FILE_LIST_DIRECTORY, kShareAll, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT);
  ASSERT_NE(sub, INVALID_HANDLE_VALUE);
  EXPECT_EQ(listing(sub).size(), 2u);
  EXPECT_FALSE(HbDeleteFileInFolder(sub, "a.txt"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
  CloseHandle(sub);
  EXPECT_TRUE(HbRemoveDirectoryInFolder(run, "sub"));
  CloseHandle(run);

  for (const char* name : {"a.txt", "B.txt", "c.txt"})
    EXPECT_EQ(hbtest::read_file(foreign + name), "foreign") << name;
  EXPECT_TRUE(fs::exists(foreign + "a.txt"));
  EXPECT_FALSE(fs::exists(dir + "moved/a.txt"));
  EXPECT_FALSE(fs::exists(dir + "moved/B.txt"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir + "moved/to_a")));
  EXPECT_FALSE(fs::exists(dir + "moved/sub"));
  EXPECT_EQ(hbtest::read_file(dir + "moved/c.txt"), "c.txt");
  // A link met inside a folder is opened itself, never followed.
  HANDLE moved = open_folder(dir);
  ASSERT_NE(moved, INVALID_HANDLE_VALUE);
  HANDLE link = HbCreateFileInFolder(moved, "run", FILE_LIST_DIRECTORY, kShareAll, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT);
  ASSERT_NE(link, INVALID_HANDLE_VALUE);
  EXPECT_EQ(tag_of(link).ReparseTag, DWORD(IO_REPARSE_TAG_SYMLINK));
  EXPECT_FALSE(HbDeleteFileInFolder(link, "c.txt"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_DIRECTORY));
  EXPECT_FALSE(HbRemoveDirectoryInFolder(moved, "run")) << "a link is no folder";
  CloseHandle(link);
  CloseHandle(moved);
  EXPECT_EQ(hbtest::read_file(foreign + "c.txt"), "foreign");
}

// A search inside an open folder gives each name as its bytes are, UTF-8
// or not, so that it can be opened and deleted there; it looks at the
// folder opened, whatever its path names by then.
TEST(FolderHandles, ASearchInsideAnOpenFolderGivesNamesAsTheyAre) {
  const std::string dir = hbtest::make_temp_dir("search") + "/";
  fs::create_directories(dir + "run");
  const std::string names[] = {"a\xff.dll", "\xe9t\xe9.dll", "b.txt"};
  for (const std::string& name : names) ASSERT_TRUE(hbtest::write_file(dir + "run/" + name, name));
  HANDLE run = open_folder(dir + "run");
  ASSERT_NE(run, INVALID_HANDLE_VALUE);
  fs::rename(dir + "run", dir + "moved");
  std::map<std::string, DWORD> found;
  WIN32_FIND_DATAA data{};
  HANDLE search = HbFindFirstFileInFolderA(run, "*.dll", &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  do found[data.cFileName] = data.dwFileAttributes;
  while (FindNextFileA(search, &data));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_MORE_FILES));
  EXPECT_TRUE(FindClose(search));
  EXPECT_EQ(found.size(), 2u);
  for (const auto& [name, attributes] : found) {
    EXPECT_FALSE(attributes & FILE_ATTRIBUTE_DIRECTORY) << name;
    EXPECT_TRUE(HbDeleteFileInFolder(run, name.c_str())) << name;
  }
  EXPECT_EQ(HbFindFirstFileInFolderA(run, "*.dll", &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(HbFindFirstFileInFolderA(run, "sub/*", &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_NAME));
  CloseHandle(run);
  EXPECT_EQ(hbtest::read_file(dir + "moved/b.txt"), "b.txt");
  EXPECT_FALSE(fs::exists(dir + "moved/" + names[0]));
}

// A folder opened for traversal only needs no right to list it: an
// execute-only folder is passed to what lies inside. The rights that pass
// over file modes are dropped for the thread that opens it.
TEST(FolderHandles, AFolderOpenedToPassThroughNeedsNoRightToList) {
  const std::string dir = hbtest::make_temp_dir("passed") + "/";
  fs::create_directories(dir + "locked/inside");
  ASSERT_TRUE(hbtest::write_file(dir + "locked/inside/a.txt", "a"));
  ASSERT_EQ(::chmod((dir + "locked").c_str(), 0111), 0);
  bool dropped = false, listed = true, passed = false;
  std::thread walker([&] {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct caps[2]{};
    if (::syscall(SYS_capget, &header, caps) != 0) return;
    for (const int right : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
      caps[right / 32].effective &= ~(1u << (right % 32));
    dropped = ::syscall(SYS_capset, &header, caps) == 0;
    if (!dropped) return;
    HANDLE listing_open = CreateFileA((dir + "locked").c_str(), FILE_LIST_DIRECTORY, kShareAll,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    listed = listing_open != INVALID_HANDLE_VALUE;
    if (listed) CloseHandle(listing_open);
    HANDLE locked =
        CreateFileA((dir + "locked").c_str(), FILE_TRAVERSE, kShareAll, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (locked == INVALID_HANDLE_VALUE) return;
    FILE_ATTRIBUTE_TAG_INFO tag{};
    HANDLE inside =
        HbCreateFileInFolder(locked, "inside", FILE_LIST_DIRECTORY, kShareAll, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT);
    passed = GetFileInformationByHandleEx(locked, FileAttributeTagInfo, &tag, sizeof tag) &&
             (tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) && inside != INVALID_HANDLE_VALUE &&
             HbDeleteFileInFolder(inside, "a.txt");
    if (inside != INVALID_HANDLE_VALUE) CloseHandle(inside);
    CloseHandle(locked);
  });
  walker.join();
  ::chmod((dir + "locked").c_str(), 0755);
  if (!dropped) GTEST_SKIP() << "the rights over file modes could not be dropped";
  EXPECT_FALSE(listed) << "an execute-only folder is not listed";
  EXPECT_TRUE(passed);
  EXPECT_FALSE(fs::exists(dir + "locked/inside/a.txt"));
}

// A folder mounted over a name is a mount point when opened unfollowed and
// a plain folder otherwise. Mounting needs a mount namespace of the
// thread's own, which only a privileged test run has.
TEST(FolderHandles, AMountedFolderIsAMountPoint) {
  const std::string dir = hbtest::make_temp_dir("mounts") + "/";
  const std::string other = hbtest::make_temp_dir("other") + "/";
  fs::create_directories(dir + "over");
  ASSERT_TRUE(hbtest::write_file(other + "x.txt", "x"));
  std::string skipped;
  std::thread mounter([&] {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(other.c_str(), (dir + "over").c_str(), nullptr, MS_BIND, nullptr) != 0) {
      skipped = "no mount namespace for the test";
      return;
    }
    HANDLE unfollowed = open_folder(dir + "over");
    ASSERT_NE(unfollowed, INVALID_HANDLE_VALUE);
    const FILE_ATTRIBUTE_TAG_INFO tag = tag_of(unfollowed);
    EXPECT_TRUE(tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_EQ(tag.ReparseTag, DWORD(IO_REPARSE_TAG_MOUNT_POINT));
    CloseHandle(unfollowed);
    HANDLE followed = CreateFileA((dir + "over").c_str(), FILE_LIST_DIRECTORY, kShareAll, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(followed, INVALID_HANDLE_VALUE);
    EXPECT_EQ(tag_of(followed).ReparseTag, 0u);
    CloseHandle(followed);
    HANDLE plain = open_folder(dir);
    ASSERT_NE(plain, INVALID_HANDLE_VALUE);
    EXPECT_EQ(tag_of(plain).ReparseTag, 0u);
    CloseHandle(plain);
    ::umount2((dir + "over").c_str(), MNT_DETACH);
  });
  mounter.join();
  if (!skipped.empty()) GTEST_SKIP() << skipped;
}

TEST(FolderHandles, AReplacementTakesTheReplacedFilesModeAndOnlyAFilesPlace) {
  const std::string dir = hbtest::make_temp_dir("replace") + "/";
  ASSERT_TRUE(hbtest::write_file(dir + "log", "old"));
  ASSERT_EQ(::chmod((dir + "log").c_str(), 0600), 0);
  ASSERT_TRUE(hbtest::write_file(dir + "new", "new"));
  ASSERT_EQ(::chmod((dir + "new").c_str(), 0644), 0);
  ASSERT_TRUE(ReplaceFileA((dir + "log").c_str(), (dir + "new").c_str(), nullptr, 0, nullptr, nullptr));
  EXPECT_EQ(hbtest::read_file(dir + "log"), "new");
  EXPECT_FALSE(fs::exists(dir + "new"));
  struct stat st{};
  ASSERT_EQ(::stat((dir + "log").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  // A link in the replaced file's place is not replaced, nor its target.
  const std::string outside = hbtest::make_temp_dir("outside") + "/target";
  ASSERT_TRUE(hbtest::write_file(outside, "target"));
  fs::create_symlink(outside, dir + "linked");
  ASSERT_TRUE(hbtest::write_file(dir + "new", "new"));
  EXPECT_FALSE(ReplaceFileA((dir + "linked").c_str(), (dir + "new").c_str(), nullptr, 0, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_UNABLE_TO_REMOVE_REPLACED));
  EXPECT_TRUE(fs::is_symlink(dir + "linked"));
  EXPECT_EQ(hbtest::read_file(outside), "target");
  EXPECT_FALSE(ReplaceFileA((dir + "absent").c_str(), (dir + "new").c_str(), nullptr, 0, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

}  // namespace
