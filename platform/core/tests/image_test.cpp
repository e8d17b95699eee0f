// Module files held as mapped images across processes.
#include <gtest/gtest.h>

#include <string>

#include <windows.h>
#include "core_test_util.h"

namespace {

using coretest::finish_helper;
using coretest::start_helper;
using coretest::unique_name;

TEST(ImageInUse, ALoadedModuleRefusesWritingAndDeletionUntilFreed) {
  std::string dir = hbtest::make_temp_dir("images");
  std::string path = dir + "/held.dll", other = dir + "/other.dll", away = dir + "/away.dll";
  ASSERT_TRUE(CopyFileA((hbtest::test_dir() + "/core_modules/loader_a.dll").c_str(), path.c_str(), FALSE));
  ASSERT_TRUE(CopyFileA(path.c_str(), other.c_str(), FALSE));
  std::string ready = unique_name("image-ready"), free = unique_name("image-free");
  // Both events are auto-reset: the first wait on r uses up its signal, so the second wait, after
  // f is set, needs a new one.
  HANDLE r = CreateEventA(nullptr, FALSE, FALSE, ready.c_str());
  HANDLE f = CreateEventA(nullptr, FALSE, FALSE, free.c_str());
  auto pi = start_helper("hold-module " + path + " " + ready + " " + free);
  ASSERT_EQ(WaitForSingleObject(r, 30000), WAIT_OBJECT_0);

  // This open shares reading, writing and deletion, so the refusal comes from the loaded image and
  // not from a share mode that is too narrow here.
  HANDLE w = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(w, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  HANDLE rd = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(rd, INVALID_HANDLE_VALUE) << "reading an image is allowed";
  CloseHandle(rd);
  EXPECT_FALSE(DeleteFileA(path.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // The held file is the target here. The failed move leaves other.dll in place, and the copies
  // below still need it as their source.
  EXPECT_FALSE(MoveFileExA(other.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // Copying opens the target for writing, so it fails with the sharing violation of the write open
  // above, not with the access denied of deletion and replacement.
  EXPECT_FALSE(CopyFileA(other.c_str(), path.c_str(), FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));

  // Renamed away, the image stays held under its new name; the old name is free.
  ASSERT_TRUE(MoveFileA(path.c_str(), away.c_str()));
  EXPECT_FALSE(DeleteFileA(away.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  ASSERT_TRUE(CopyFileA(other.c_str(), path.c_str(), FALSE));

  ASSERT_TRUE(SetEvent(f));
  ASSERT_EQ(WaitForSingleObject(r, 30000), WAIT_OBJECT_0);
  // Share mode 0 asks for the file exclusively, and the handle must be closed before the deletion,
  // which it would otherwise block.
  w = CreateFileA(away.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(w, INVALID_HANDLE_VALUE);
  CloseHandle(w);
  EXPECT_TRUE(DeleteFileA(away.c_str()));
  // The helper is terminated only after these checks, so they test the freeing of the module and
  // not the end of the process.
  TerminateProcess(pi.hProcess, 1);
  finish_helper(pi);
  CloseHandle(r);
  CloseHandle(f);
}

TEST(ImageInUse, TheHoldEndsWithItsProcess) {
  std::string path = hbtest::make_temp_dir("images") + "/held.dll";
  ASSERT_TRUE(CopyFileA((hbtest::test_dir() + "/core_modules/loader_a.dll").c_str(), path.c_str(), FALSE));
  std::string ready = unique_name("image-ready"), free = unique_name("image-free");
  HANDLE r = CreateEventA(nullptr, FALSE, FALSE, ready.c_str());
  HANDLE f = CreateEventA(nullptr, FALSE, FALSE, free.c_str());
  auto pi = start_helper("hold-module " + path + " " + ready + " " + free);
  ASSERT_EQ(WaitForSingleObject(r, 30000), WAIT_OBJECT_0);
  EXPECT_FALSE(DeleteFileA(path.c_str()));
  // The free event is never set, so the hold has to end through termination. TerminateProcess does
  // not wait for the process to be gone, so finish_helper comes before the deletion.
  TerminateProcess(pi.hProcess, 1);
  finish_helper(pi);
  EXPECT_TRUE(DeleteFileA(path.c_str()));
  CloseHandle(r);
  CloseHandle(f);
}

// This process's own load holds the file too, and only until its last free.
TEST(ImageInUse, OwnLoadsCountToTheLastFree) {
  std::string path = hbtest::make_temp_dir("images") + "/own.dll";
  ASSERT_TRUE(CopyFileA((hbtest::test_dir() + "/core_modules/loader_a.dll").c_str(), path.c_str(), FALSE));
  HMODULE a = LoadLibraryA(path.c_str());
  // The second load returns the same handle and raises the count to 2. The first FreeLibrary
  // leaves 1 and deletion still fails; the second leaves 0 and it succeeds.
  HMODULE b = LoadLibraryA(path.c_str());
  ASSERT_TRUE(a && a == b);
  FreeLibrary(a);
  EXPECT_FALSE(DeleteFileA(path.c_str()));
  FreeLibrary(b);
  EXPECT_TRUE(DeleteFileA(path.c_str()));
}

}  // namespace
