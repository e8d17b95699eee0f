// VirtualQuery of stack, code, free, reserved and guard pages, kept true
// when the mappings change; and the module that holds an address.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <thread>

#include <windows.h>
#include <hb_testing.h>
#include "hb_test.h"

namespace {

// Asks VirtualQuery about addresses whose state the tests have arranged, and GetModuleHandleExA
// which module holds an address. Pages are changed through VirtualAlloc, VirtualProtect and
// VirtualFree, and also directly by mmap and munmap, so answers drawn only from the layer's own
// allocations would be wrong. Bases and sizes are compared in whole pages, which is why the page
// size is read at run time.
const uintptr_t kPage = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));

// Returns the zeroed structure when the call fails, so a caller goes on and its own checks on
// State fail too, since zero is none of the MEM_ states. EXPECT is used because ASSERT returns
// without a value and does not compile here.
MEMORY_BASIC_INFORMATION query(const void* p) {
  MEMORY_BASIC_INFORMATION info{};
  EXPECT_EQ(VirtualQuery(p, &info, sizeof info), sizeof info);
  return info;
}

// Rounds down by clearing the low bits, which works because a page size is a power of two: with
// 4096, 0x12345 becomes 0x12000.
uintptr_t page_of(const void* p) { return reinterpret_cast<uintptr_t>(p) & ~(kPage - 1); }

int code_in_the_program() { return 7; }

TEST(VirtualQuery, StackAndCode) {
  int local = 0;
  MEMORY_BASIC_INFORMATION stack = query(&local);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(stack.BaseAddress), page_of(&local));
  EXPECT_EQ(stack.State, static_cast<DWORD>(MEM_COMMIT));
  EXPECT_EQ(stack.Protect, static_cast<DWORD>(PAGE_READWRITE));
  EXPECT_EQ(stack.Type, static_cast<DWORD>(MEM_PRIVATE));
  // At least a page, since neighbouring stack pages with the same state and protection belong to
  // the same region.
  EXPECT_GE(stack.RegionSize, kPage);

  MEMORY_BASIC_INFORMATION code = query(reinterpret_cast<const void*>(&code_in_the_program));
  EXPECT_EQ(code.State, static_cast<DWORD>(MEM_COMMIT));
  EXPECT_EQ(code.Protect, static_cast<DWORD>(PAGE_EXECUTE_READ));
  EXPECT_EQ(code.Type, static_cast<DWORD>(MEM_IMAGE));
  // A module's handle is its load base, so the allocation base of code must equal the handle of
  // the module it lies in.
  EXPECT_EQ(code.AllocationBase, static_cast<PVOID>(GetModuleHandleA(nullptr)));
  MEMORY_BASIC_INFORMATION layer = query(reinterpret_cast<const void*>(&VirtualQuery));
  EXPECT_EQ(layer.AllocationBase, static_cast<PVOID>(GetModuleHandleA("kernel32.dll")));
}

TEST(VirtualQuery, FreeReservedAndCommittedPages) {
  // Three pages are mapped so that the hole made in the middle has a mapped page on both sides.
  // Without those neighbours the free region could be longer than the single page expected below.
  auto* three = static_cast<char*>(::mmap(nullptr, 3 * kPage, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(three, MAP_FAILED);
  EXPECT_EQ(query(three + kPage).Protect, static_cast<DWORD>(PAGE_READONLY));
  ::munmap(three + kPage, kPage);  // behind the layer's back
  // The 10 extra bytes check that the base comes back rounded down to the page.
  MEMORY_BASIC_INFORMATION hole = query(three + kPage + 10);
  EXPECT_EQ(reinterpret_cast<char*>(hole.BaseAddress), three + kPage);
  EXPECT_EQ(hole.State, static_cast<DWORD>(MEM_FREE));
  EXPECT_EQ(hole.Protect, static_cast<DWORD>(PAGE_NOACCESS));
  EXPECT_EQ(hole.AllocationBase, nullptr);
  EXPECT_EQ(hole.RegionSize, kPage);
  ::munmap(three, kPage);
  ::munmap(three + 2 * kPage, kPage);

  auto* region = static_cast<char*>(VirtualAlloc(nullptr, 4 * kPage, MEM_RESERVE, PAGE_READWRITE));
  ASSERT_NE(region, nullptr);
  EXPECT_EQ(query(region + kPage).State, static_cast<DWORD>(MEM_RESERVE));
  // Only the second of the four pages is committed. The pages around it stay reserved, so the
  // region is one page long, while the allocation base is still the start of the whole
  // reservation.
  ASSERT_NE(VirtualAlloc(region + kPage, kPage, MEM_COMMIT, PAGE_READWRITE), nullptr);
  MEMORY_BASIC_INFORMATION committed = query(region + kPage);
  EXPECT_EQ(committed.State, static_cast<DWORD>(MEM_COMMIT));
  EXPECT_EQ(committed.Protect, static_cast<DWORD>(PAGE_READWRITE));
  EXPECT_EQ(committed.AllocationBase, static_cast<PVOID>(region));
  EXPECT_EQ(committed.RegionSize, kPage);
  DWORD old = 0;
  ASSERT_TRUE(VirtualProtect(region + kPage, kPage, PAGE_EXECUTE_READ, &old));
  EXPECT_EQ(query(region + kPage).Protect, static_cast<DWORD>(PAGE_EXECUTE_READ));
  // Releasing takes the base of the reservation and a size of 0, and gives back the four pages
  // together.
  ASSERT_TRUE(VirtualFree(region, 0, MEM_RELEASE));
  EXPECT_EQ(query(region + kPage).State, static_cast<DWORD>(MEM_FREE));
}

// A thread's stack ends in a guard page that nothing may touch.
TEST(VirtualQuery, GuardPageOfAThreadStack) {
  MEMORY_BASIC_INFORMATION guard{}, stack{};
  // The queries run inside the thread because its stack may be unmapped or reused once it has
  // ended. The results are read only after the join.
  std::thread t([&] {
    pthread_attr_t attr;
    pthread_getattr_np(pthread_self(), &attr);
    void* low = nullptr;
    size_t size = 0;
    pthread_attr_getstack(&attr, &low, &size);
    pthread_attr_destroy(&attr);
    stack = query(static_cast<char*>(low) + size / 2);
    // Stacks grow downwards, so the guard lies just below the lowest usable address, and one byte
    // less than low falls into it.
    guard = query(static_cast<char*>(low) - 1);
  });
  t.join();
  EXPECT_EQ(stack.Protect, static_cast<DWORD>(PAGE_READWRITE));
  EXPECT_EQ(guard.State, static_cast<DWORD>(MEM_COMMIT));
  EXPECT_EQ(guard.Protect, static_cast<DWORD>(PAGE_NOACCESS));
}

TEST(VirtualQuery, AddressesNoProcessHas) {
  MEMORY_BASIC_INFORMATION info{};
  // This address is in the kernel's half of the x86-64 address space, where a process has no
  // pages, so it is an error and not a free region.
  EXPECT_EQ(VirtualQuery(reinterpret_cast<void*>(0xFFFF800000000000ull), &info, sizeof info), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // A buffer one byte too short is refused outright, not filled in part.
  EXPECT_EQ(VirtualQuery(&info, &info, sizeof info - 1), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_LENGTH));
  // The null page, by contrast, is an ordinary address that is reported as free.
  EXPECT_EQ(query(nullptr).State, static_cast<DWORD>(MEM_FREE));
}

TEST(ModuleOfAnAddress, AnyAddressInsideAModule) {
  std::string path = hbtest::test_dir() + "/core_modules/loader_a.dll";
  HMODULE loaded = LoadLibraryA(path.c_str());
  ASSERT_NE(loaded, nullptr);
  // The address of an exported function lies inside the module and is not its base, so finding the
  // same handle again shows that inner addresses are resolved.
  auto inside = reinterpret_cast<LPCSTR>(GetProcAddress(loaded, "module_tag"));
  ASSERT_NE(inside, nullptr);
  HMODULE found = nullptr;
  ASSERT_TRUE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                 inside, &found));
  EXPECT_EQ(found, loaded);
  char name[MAX_PATH] = {};
  ASSERT_GT(GetModuleFileNameA(found, name, sizeof name), 0u);
  EXPECT_EQ(std::string(name).substr(std::string(name).rfind('/')), "/loader_a.dll");
  // Without UNCHANGED_REFCOUNT the module is held: one FreeLibrary more.
  ASSERT_TRUE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, inside, &found));
  // Two references exist here, from LoadLibraryA and from the lookup without the flag, so the
  // first FreeLibrary leaves the module loaded.
  FreeLibrary(loaded);
  EXPECT_EQ(GetModuleHandleA("loader_a.dll"), loaded) << "still loaded";
  FreeLibrary(found);
  EXPECT_EQ(GetModuleHandleA("loader_a.dll"), nullptr);

  ASSERT_TRUE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                 reinterpret_cast<LPCSTR>(&code_in_the_program), &found));
  EXPECT_EQ(found, GetModuleHandleA(nullptr));
  ASSERT_TRUE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, "kernel32.dll", &found));
  EXPECT_EQ(found, GetModuleHandleA("kernel32.dll"));
  int local = 0;
  EXPECT_FALSE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCSTR>(&local), &found));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  // found still held the kernel32 handle from the lookup before, so null here shows that a failed
  // lookup clears it.
  EXPECT_EQ(found, nullptr);
}

}  // namespace
