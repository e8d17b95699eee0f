// Finding a resource of a module instance, shared by the part's functions.
#pragma once

#include <optional>

#include "resources/areas.h"
#include "resources/tree.h"

namespace hb::res {

struct Found {
  Area area;
  const IMAGE_RESOURCE_DATA_ENTRY* entry = nullptr;
  const uint8_t* data() const { return reinterpret_cast<const uint8_t*>(area.base + entry->OffsetToData); }
  DWORD size() const { return entry->Size; }
};

// Sets the last error and gives nothing when the module, type, name or
// language is missing.
std::optional<Found> find_resource(HMODULE module, const ResourceKey& type, const ResourceKey& name,
                                   std::optional<WORD> lang = std::nullopt);
std::optional<Found> find_resource(HMODULE module, LPCSTR type, LPCSTR name);

}  // namespace hb::res
