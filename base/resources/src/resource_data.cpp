// Resources kept as plain bytes: copied in and out unchanged.
#include <cstring>

#include "base/resources/rc_data.h"

BYTE* _resource_data::write(BYTE* dest, DWORD room) {
  if (room < bytes.size()) return dest;
  if (!bytes.empty()) std::memcpy(dest, bytes.data(), bytes.size());
  return dest + bytes.size();
}

const BYTE* _resource_data::read(const BYTE* src, DWORD size) {
  bytes.assign(src, src + size);
  return src + size;
}
