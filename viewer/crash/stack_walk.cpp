// The stack list of the assert report: the frame-pointer chain of this build, each return address
// checked for a call before it, and the module each address lies in.
#include <windows.h>

#include <cstdint>

#include "crash/crash_report.h"

namespace {

uint8_t byte_before(uintptr_t address, int back) {
  return *reinterpret_cast<const uint8_t*>(address - static_cast<uintptr_t>(back));
}

bool accessible_protection(DWORD protect) {
  switch (protect) {
    case PAGE_READONLY:
    case PAGE_READWRITE:
    case PAGE_EXECUTE:
    case PAGE_EXECUTE_READ:
    case PAGE_EXECUTE_READWRITE:
    case PAGE_EXECUTE_WRITECOPY: return true;
    default: return false;
  }
}

}  // namespace

bool is_accessible_page(const void* address) {
  const auto page = reinterpret_cast<uintptr_t>(address) & ~static_cast<uintptr_t>(0xFFF);
  MEMORY_BASIC_INFORMATION info{};
  if (!VirtualQuery(reinterpret_cast<const void*>(page), &info, sizeof info)) return false;
  return accessible_protection(info.Protect);
}

int check_stack_frame(const void* frame) {
  if (!is_accessible_page(frame)) return 4;
  if (!frame) return 1;
  // The saved frame pointer, then the return address.
  const auto* words = static_cast<const uintptr_t*>(frame);
  if (!is_accessible_page(words + 1)) return 4;
  const uintptr_t ret = words[1];
  if (!ret) return 2;
  // The longest call form starts seven bytes back.
  if (!is_accessible_page(reinterpret_cast<const void*>(ret - 7))) return 4;
  if (byte_before(ret, 5) == 0xE8) return 0;                                   // call rel32
  if (byte_before(ret, 2) == 0xE8 || byte_before(ret, 2) == 0xFF) return 0;    // call reg
  if (byte_before(ret, 3) == 0xFF || byte_before(ret, 6) == 0xFF) return 0;    // call [reg+d8], [rip+d32]
  if (byte_before(ret, 7) == 0xFF) return 0;                                   // call [reg+index+d32]
  return 3;
}

bool walk_stack(const void** addresses, const void* frame, int max, int* count) {
  if (!addresses || max <= 0) return false;
  if (!frame) frame = __builtin_frame_address(0);
  int taken = 0;
  while (taken < max && check_stack_frame(frame) == 0) {
    const auto* words = static_cast<const uintptr_t*>(frame);
    addresses[taken++] = reinterpret_cast<const void*>(words[1]);
    const void* outer = reinterpret_cast<const void*>(words[0]);
    // The chain only grows towards the stack's base: anything else ends it.
    if (outer <= frame) break;
    frame = outer;
  }
  if (count) *count = taken;
  return true;
}

uintptr_t find_module_base(const void* address) {
  if (!address) return 0;
  // The loader knows the module that holds an address: no walk over the address space.
  HMODULE module = nullptr;
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          static_cast<LPCSTR>(address), &module))
    return 0;
  return reinterpret_cast<uintptr_t>(module);
}
