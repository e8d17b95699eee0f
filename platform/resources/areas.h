// The registered resource areas of the process's modules.
#pragma once

#include <cstdint>
#include <optional>

#include "win/resources.h"

namespace hb::res {

// The root directory's time stamp while data entries are still relative to
// the area (as the resource compiler writes them); the area's first use
// clears it.
constexpr DWORD kAreaRelativeStamp = 0x63726268;  // "hbrc"

struct resource_area {
  uintptr_t base = 0;  // the module's HMODULE
  uint8_t* data = nullptr;
  DWORD size = 0;
};

// The program's load base (what a NULL instance stands for).
uintptr_t program_base();
uintptr_t module_base(HMODULE module);
// The area of a module instance (NULL: the program), ready for use; nothing
// when it has none.
std::optional<resource_area> area_of(HMODULE module);
// The area whose bytes hold the pointer (a data entry handed out as HRSRC).
std::optional<resource_area> area_containing(const void* p);

}  // namespace hb::res
