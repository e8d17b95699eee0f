// Finding a resource of a module instance, shared by the part's functions.
#pragma once

#include <optional>

#include "resources/areas.h"
#include "resources/tree.h"

namespace hb::res {

struct found_resource {
  resource_area area;
  const IMAGE_RESOURCE_DATA_ENTRY* entry = nullptr;
  const uint8_t* data() const { return reinterpret_cast<const uint8_t*>(area.base + entry->OffsetToData); }
  DWORD size() const { return entry->Size; }
};

// Sets the last error and gives nothing when the module, type, name or
// language is missing.
std::optional<found_resource> find_resource(HMODULE module, const resource_key& type,
                                            const resource_key& name,
                                            std::optional<WORD> lang = std::nullopt);
std::optional<found_resource> find_resource(HMODULE module, LPCSTR type, LPCSTR name);

}  // namespace hb::res
