// LoadStringA/W: string id n lives in block n / 16 + 1 of RT_STRING as the
// (n % 16)-th of its 16 counted strings.
#include <cstring>
#include <string>

#include "core/last_error.h"
#include "resources/lookup.h"
#include "resources/utf.h"
#include "win/kernel.h"

namespace {

// The string's characters inside the module; false when its block is missing.
bool find_string(HINSTANCE instance, UINT id, const WCHAR** text, size_t* length) {
  hb::res::resource_key type, name;
  type.number = 6;  // RT_STRING
  name.number = static_cast<uint16_t>((id >> 4) + 1);
  auto f = hb::res::find_resource(instance, type, name);
  if (!f) return false;
  const uint8_t* p = f->data();
  const uint8_t* end = p + f->size();
  for (UINT i = 0; i < (id & 15); ++i) {
    if (p + 2 > end) break;
    WORD n;
    std::memcpy(&n, p, 2);
    p += 2 + size_t{n} * 2;
  }
  WORD n = 0;
  if (p + 2 <= end) std::memcpy(&n, p, 2);
  if (p + 2 + size_t{n} * 2 > end) n = 0;  // a damaged block holds no text
  *text = reinterpret_cast<const WCHAR*>(p + 2);
  *length = n;
  return true;
}

}  // namespace

int WINAPI LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax) {
  if (!lpBuffer || cchBufferMax <= 0) return hb::fail(ERROR_INVALID_PARAMETER, 0);
  lpBuffer[0] = '\0';
  const WCHAR* text;
  size_t length;
  if (!find_string(hInstance, uID, &text, &length)) return 0;
  size_t n = hb::res::to_utf8_into(text, length, lpBuffer, static_cast<size_t>(cchBufferMax) - 1);
  lpBuffer[n] = '\0';
  return static_cast<int>(n);
}

int WINAPI LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax) {
  if (!lpBuffer || cchBufferMax < 0) return hb::fail(ERROR_INVALID_PARAMETER, 0);
  if (cchBufferMax > 0) lpBuffer[0] = 0;
  const WCHAR* text;
  size_t length;
  if (!find_string(hInstance, uID, &text, &length)) return 0;
  if (cchBufferMax == 0) {  // a read-only pointer to the resource's own text
    *reinterpret_cast<const WCHAR**>(lpBuffer) = text;
    return static_cast<int>(length);
  }
  size_t n = std::min(length, static_cast<size_t>(cchBufferMax) - 1);
  std::memcpy(lpBuffer, text, n * sizeof(WCHAR));
  lpBuffer[n] = 0;
  return static_cast<int>(n);
}
