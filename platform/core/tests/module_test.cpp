// Modules: loading, DllMain, handles, search order and the platform's own names.
#include <gtest/gtest.h>

#include <signal.h>
#include <dlfcn.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include <windows.h>
#include <hb_testing.h>
#include "hb_sanitizers.h"
#include "hb_test.h"

namespace {

// Loads small test modules from the core_modules folder beside the test program and checks
// reference counts, lookup by name, search order and the DllMain calls made. The modules write
// those calls to the debugger output as text such as "A:1;" for an attach and "A:0;" for a detach,
// and tests that compare this text reset the output before their first load. References to
// loader_a are given back at the end of a test, because a copy left loaded would keep later tests
// from seeing a first attach. What happens when a process ends is tried in a separate helper
// process, whose output is then read.
std::string module_dir() { return hbtest::test_dir() + "/core_modules"; }

typedef const char* (*tag_fn)();
typedef HMODULE (*load_fn)(const char*);

// Tells two builds of one module apart by the string they export. A module without that export
// gives an empty string, and the text is copied, so it stays valid after the module is freed.
std::string tag_of(HMODULE m) {
  auto fn = reinterpret_cast<tag_fn>(reinterpret_cast<void*>(GetProcAddress(m, "module_tag")));
  return fn ? fn() : "";
}

}  // namespace

TEST(Modules, DllMainRunsOnFirstLoadAndLastFree) {
  HbTestReset(HB_RESET_DEBUG_OUTPUT);
  std::string path = module_dir() + "/loader_a.dll";
  HMODULE a = LoadLibraryA(path.c_str());
  ASSERT_NE(a, nullptr) << HbDebugOutput();
  EXPECT_STREQ(HbDebugOutput(), "A:1;");
  // A second load only adds a reference: the handle is the same and DllMain does not run again. It
  // takes two FreeLibrary calls to bring on the detach.
  HMODULE again = LoadLibraryA(path.c_str());
  EXPECT_EQ(again, a);
  EXPECT_STREQ(HbDebugOutput(), "A:1;");
  EXPECT_TRUE(FreeLibrary(again));
  EXPECT_STREQ(HbDebugOutput(), "A:1;");
  EXPECT_TRUE(FreeLibrary(a));
  EXPECT_STREQ(HbDebugOutput(), "A:1;A:0;");
}

TEST(Modules, HandleIsTheLoadBaseAndNamesFindIt) {
  std::string path = module_dir() + "/loader_a.dll";
  HMODULE a = LoadLibraryA(path.c_str());
  ASSERT_NE(a, nullptr);
  Dl_info info{};
  ASSERT_TRUE(dladdr(reinterpret_cast<void*>(GetProcAddress(a, "module_tag")), &info));
  // dladdr gives the base address of the object that holds the function, which is a view of the
  // load base independent of the layer.
  EXPECT_EQ(info.dli_fbase, static_cast<void*>(a));
  EXPECT_EQ(GetModuleHandleA("LOADER_A.DLL"), a);
  EXPECT_EQ(GetModuleHandleA("loader_a"), a);  // ".dll" is implied
  char name[MAX_PATH];
  EXPECT_EQ(GetModuleFileNameA(a, name, MAX_PATH), path.size());
  EXPECT_EQ(std::string(name), path);
  char small[8];
  // The path is cut to seven characters and a null, and the result is the buffer's full size. A
  // path that fits gives a smaller number, since the null is not counted.
  EXPECT_EQ(GetModuleFileNameA(a, small, sizeof small), sizeof small);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(small[7], '\0');
  // Only the module's own exports.
  EXPECT_EQ(GetProcAddress(a, "GetTickCount"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  FreeLibrary(a);
  EXPECT_EQ(GetModuleHandleA("loader_a.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST(Modules, BareNamesSearchTheCallersFolderThenTheProgramsNeverTheCurrent) {
  // From the test program: its own folder holds the program-folder build.
  HMODULE b = LoadLibraryA("loader_b.dll");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(tag_of(b), "B-program-folder");
  // From a module in another folder: that folder comes first.
  HMODULE a = LoadLibraryA((module_dir() + "/loader_a.dll").c_str());
  auto load = reinterpret_cast<load_fn>(reinterpret_cast<void*>(GetProcAddress(a, "load_from_module")));
  ASSERT_NE(load, nullptr);
  // The call has to go through the module's own export, because the loader takes the folder of the
  // calling code. Calling LoadLibraryA from here would find the build in the program's folder
  // again.
  HMODULE b2 = load("loader_b");
  ASSERT_NE(b2, nullptr);
  EXPECT_EQ(tag_of(b2), "B-module-folder");
  // Two files with the same name in different folders are separate modules, each with its own
  // handle.
  EXPECT_NE(b, b2);
  // The current folder is never searched.
  ASSERT_TRUE(SetCurrentDirectoryA((module_dir() + "/cwd").c_str()));
  // The cwd folder does hold a loader_c.dll, which the end-of-process test below loads by its full
  // path, so this failure comes from the search order and not from a file that isn't there.
  EXPECT_EQ(LoadLibraryA("loader_c.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  FreeLibrary(b2);
  FreeLibrary(a);
  FreeLibrary(b);
}

TEST(Modules, PlatformModuleNamesResolveToTheLayer) {
  HMODULE k = LoadLibraryA("kernel32.dll");
  // Platform names share one handle, even when the module is asked for as a data file.
  EXPECT_EQ(LoadLibraryExW(u"uxtheme.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE), k);
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(GetModuleHandleA("USER32.DLL"), k);
  EXPECT_EQ(GetModuleHandleA("comctl32"), k);
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(k, "GetTickCount")), reinterpret_cast<void*>(&GetTickCount));
  char sys[MAX_PATH];
  GetSystemDirectoryA(sys, MAX_PATH);
  // A full path into the system folder leads to the same handle as the bare name.
  EXPECT_EQ(LoadLibraryA((std::string(sys) + "\\gdi32.dll").c_str()), k);
  EXPECT_TRUE(FreeLibrary(k));
  EXPECT_EQ(GetProcAddress(k, "NoSuchFunction"), nullptr);
}

TEST(Modules, OdbcNamesLoadUnixOdbc) {
  // First asks only whether the library is already in the process, then tries to load it. The
  // probe serves to skip the test where unixODBC is absent, and it is held until the end.
  void* probe = dlopen("libodbc.so.2", RTLD_NOW | RTLD_NOLOAD);
  if (!probe) probe = dlopen("libodbc.so.2", RTLD_LAZY);
  if (!probe) GTEST_SKIP() << "unixODBC is not installed";
  char sys[MAX_PATH];
  GetSystemDirectoryA(sys, MAX_PATH);
  HMODULE odbc = LoadLibraryA((std::string(sys) + "\\odbc32.dll").c_str());
  ASSERT_NE(odbc, nullptr);
  EXPECT_EQ(GetModuleHandleA("odbc32.dll"), odbc);
  EXPECT_NE(GetProcAddress(odbc, "SQLAllocHandle"), nullptr);
  FreeLibrary(odbc);
  dlclose(probe);
}

TEST(Modules, ProgramAndBadInput) {
  HMODULE self = GetModuleHandleA(nullptr);
  ASSERT_NE(self, nullptr);
  // The program answers to its name with ".exe", although its file has no extension, as the path
  // checked below shows.
  EXPECT_EQ(GetModuleHandleA("platform_core_tests.exe"), self);
  char name[MAX_PATH];
  EXPECT_GT(GetModuleFileNameA(nullptr, name, MAX_PATH), 0u);
  EXPECT_EQ(std::string(name), hbtest::test_dir() + "/platform_core_tests");
  EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
  EXPECT_EQ(LoadLibraryA("no_such_module.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_EQ(LoadLibraryA((hbtest::test_dir() + "/none.dll").c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  std::string not_elf = hbtest::make_temp_dir("mod") + "/text.dll";
  hbtest::write_file(not_elf, "not a module");
  EXPECT_EQ(LoadLibraryA(not_elf.c_str()), nullptr);
  // A file that exists but is no module gives a different error from a missing one.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
  // A made-up handle is turned down by comparison with known modules or in some other way that
  // does not crash the caller.
  EXPECT_FALSE(FreeLibrary(reinterpret_cast<HMODULE>(0x1234)));
  EXPECT_EQ(GetModuleFileNameA(reinterpret_cast<HMODULE>(0x1234), name, MAX_PATH), 0u);
  EXPECT_EQ(GetProcAddress(self, nullptr), nullptr);
}

// A thread that holds the last reference ends through the module's
// frames first; the module is detached and unmapped after that, before the
// thread counts as ended.
TEST(Modules, FreeLibraryAndExitThreadUnmapsAfterTheThreadLeftTheModule) {
  HbTestReset(HB_RESET_DEBUG_OUTPUT);
  HMODULE a = LoadLibraryA((module_dir() + "/loader_a.dll").c_str());
  ASSERT_NE(a, nullptr);
  auto routine = reinterpret_cast<LPTHREAD_START_ROUTINE>(
      reinterpret_cast<void*>(GetProcAddress(a, "thread_freeing_module")));
  ASSERT_NE(routine, nullptr);
  // The first event says that the thread has taken its own reference, the second lets it go on.
  // The thread reads this array through its parameter, so the array must live until the thread has
  // finished with it.
  HANDLE events[2] = {CreateEventA(nullptr, TRUE, FALSE, nullptr), CreateEventA(nullptr, TRUE, FALSE, nullptr)};
  HANDLE thread = CreateThread(nullptr, 0, routine, events, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  // The thread holds the module; this reference goes now.
  ASSERT_EQ(WaitForSingleObject(events[0], 10000), WAIT_OBJECT_0);
  ASSERT_TRUE(FreeLibrary(a));
  // The test's reference is gone, so the module is loaded only through the one the thread took.
  EXPECT_EQ(GetModuleHandleA("loader_a.dll"), a);
  SetEvent(events[1]);
  ASSERT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  // The thread passes 7 to FreeLibraryAndExitThread; 1 or 2 would mean that it failed to take its
  // reference or that its wait ran out.
  EXPECT_EQ(code, 7u);
  EXPECT_STREQ(HbDebugOutput(), "A:1;A:unwound;A:0;");
  EXPECT_EQ(GetModuleHandleA("loader_a.dll"), nullptr);
  CloseHandle(thread);
  for (HANDLE e : events) CloseHandle(e);
}

// A normal end of the process detaches each module still loaded, the last
// attached first, once, with the reserved argument set; a crash or a
// signal's default end detaches none.
TEST(Modules, ANormalEndDetachesTheModulesStillLoaded) {
  // Module A is loaded before C, so C is detached first. In "free-c" its line has no "!", because
  // an explicit FreeLibrary detached it before the process ended.
  const struct {
    const char* how;
    // A death by signal counts as 128 plus the signal's number, so SIGTERM, which is 15, gives
    // 143.
    int code;
    const char* detached;  // the debugger output after the loads
  } cases[] = {
      {"return", 0, "C:0!;A:0!;"},
      {"exit", 0, "C:0!;A:0!;"},
      {"ExitProcess", 0, "C:0!;A:0!;"},
      {"free-c", 0, "C:0;A:0!;"},
      {"abort", 128 + SIGABRT, ""},
      {"signal", 128 + SIGTERM, ""},
#if !defined(HB_SANITIZED)
      // A deliberate fault: under the sanitizers they report it and end the
      // process themselves.
      {"crash", 128 + SIGSEGV, ""},
#endif
  };
  std::vector<std::string> environment = hbtest::this_environment();
  environment.push_back("HB_DEBUG_OUTPUT=1");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    hbtest::running_program helper;
    ASSERT_TRUE(helper.start({hbtest::test_dir() + "/core_helper", "modules-end", module_dir() + "/loader_a.dll",
                              module_dir() + "/cwd/loader_c.dll", c.how},
                             environment));
    EXPECT_EQ(helper.wait(), c.code) << helper.output();
    const std::string& output = helper.output();
    // The attach lines come before this marker, and searching from it keeps them out of the
    // comparison.
    const size_t loaded = output.find("loaded\n");
    ASSERT_NE(loaded, std::string::npos) << output;
    std::string after;
    // Picks out the DllMain lines in the order they were written and drops whatever else the
    // helper printed between them.
    const std::regex call("[AC]:[0-9]!?;");
    for (auto it = std::sregex_iterator(output.begin() + static_cast<std::ptrdiff_t>(loaded), output.end(), call);
         it != std::sregex_iterator(); ++it)
      after += it->str();
    EXPECT_EQ(after, c.detached) << output;
  }
}
