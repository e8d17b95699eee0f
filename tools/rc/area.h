// The resource area: the platform's resource directory (root, type, name and
// language levels, IMAGE_RESOURCE_DIRECTORY / _ENTRY / _DATA_ENTRY) followed
// by the data, each item at a multiple of 4.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rc_error.h"

namespace hb::rc {

struct resource {
  uint16_t type = 0;
  uint16_t name = 0;
  uint16_t language = 0;
  std::vector<uint8_t> data;
  location where;
  // A named type ("UIFILE"), upper-cased; type is then unused.
  std::u16string type_name;
};

// Directory offsets are relative to the area's start. Data entries hold the
// data's offset from the area's start too: the module adds the area's own
// address relative to its base when it registers the area, so that at run
// time they are relative to the module base as the platform's are.
// The root directory's time stamp says so until the module has registered
// the area (registration clears it).
constexpr uint32_t kAreaRelativeStamp = 0x63726268;  // "hbrc"

std::vector<uint8_t> build_area(std::vector<resource> resources);

}  // namespace hb::rc
