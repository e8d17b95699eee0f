// GUID values, text forms and ProgID lookup.
#include <sys/random.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/utf.h"
#include "win/com.h"
#include "win/registry.h"

const GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
const IID IID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
const CLSID CLSID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IClassFactory2 = {0xB196B28F, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
const IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace {

std::string guid_text(const GUID& g) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return buf;
}

int hex_digit(char16_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}", exactly.
bool parse_braced(const OLECHAR* s, GUID& g) {
  static const char pattern[] = "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}";
  uint8_t bytes[16];
  int nibble = 0;
  for (size_t i = 0; i < sizeof pattern - 1; ++i) {
    if (!s[i]) return false;
    if (pattern[i] != 'x') {
      if (s[i] != char16_t(pattern[i])) return false;
      continue;
    }
    int d = hex_digit(s[i]);
    if (d < 0) return false;
    if (nibble % 2 == 0)
      bytes[nibble / 2] = uint8_t(d << 4);
    else
      bytes[nibble / 2] |= uint8_t(d);
    ++nibble;
  }
  if (s[sizeof pattern - 1]) return false;
  g.Data1 = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
  g.Data2 = uint16_t(bytes[4] << 8 | bytes[5]);
  g.Data3 = uint16_t(bytes[6] << 8 | bytes[7]);
  std::memcpy(g.Data4, bytes + 8, 8);
  return true;
}

HRESULT alloc_text(const GUID& g, LPOLESTR* out) {
  if (!out) return E_INVALIDARG;
  std::u16string text = hb::widen(guid_text(g));
  auto* p = static_cast<LPOLESTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(OLECHAR)));
  *out = p;
  if (!p) return E_OUTOFMEMORY;
  std::memcpy(p, text.c_str(), (text.size() + 1) * sizeof(OLECHAR));
  return S_OK;
}

}  // namespace

HRESULT CoCreateGuid(GUID* pguid) {
  if (!pguid) return E_INVALIDARG;
  uint8_t b[16];
  if (getrandom(b, sizeof b, 0) != ssize_t(sizeof b)) return E_FAIL;
  b[6] = uint8_t((b[6] & 0x0F) | 0x40);  // version 4, random
  b[8] = uint8_t((b[8] & 0x3F) | 0x80);  // the standard variant
  pguid->Data1 = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
  pguid->Data2 = uint16_t(b[4] << 8 | b[5]);
  pguid->Data3 = uint16_t(b[6] << 8 | b[7]);
  std::memcpy(pguid->Data4, b + 8, 8);
  return S_OK;
}

int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax) {
  std::u16string text = hb::widen(guid_text(rguid));
  if (!lpsz || cchMax < int(text.size() + 1)) return 0;
  std::memcpy(lpsz, text.c_str(), (text.size() + 1) * sizeof(OLECHAR));
  return int(text.size() + 1);
}

HRESULT StringFromCLSID(REFCLSID rclsid, LPOLESTR* lplpsz) { return alloc_text(rclsid, lplpsz); }
HRESULT StringFromIID(REFIID riid, LPOLESTR* lplpsz) { return alloc_text(riid, lplpsz); }

HRESULT IIDFromString(LPCOLESTR lpsz, LPIID lpiid) {
  if (!lpiid) return E_INVALIDARG;
  if (!lpsz || !*lpsz) {
    *lpiid = IID_NULL;
    return S_OK;
  }
  return parse_braced(lpsz, *lpiid) ? S_OK : E_INVALIDARG;
}

HRESULT CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid) {
  if (!pclsid) return E_INVALIDARG;
  if (!lpsz || !*lpsz) {
    *pclsid = CLSID_NULL;
    return S_OK;
  }
  if (parse_braced(lpsz, *pclsid)) return S_OK;
  *pclsid = CLSID_NULL;
  // Not a braced identifier: the platform takes it as a ProgID.
  if (lpsz[0] != u'{' && SUCCEEDED(CLSIDFromProgID(lpsz, pclsid))) return S_OK;
  return CO_E_CLASSSTRING;
}

HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid) {
  if (!lpszProgID || !lpclsid) return E_INVALIDARG;
  *lpclsid = CLSID_NULL;
  std::string path = hb::narrow(lpszProgID) + "\\CLSID";
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return CO_E_CLASSSTRING;
  char text[64] = {};
  DWORD size = sizeof text - 1;
  LSTATUS rc = RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) return CO_E_CLASSSTRING;
  std::u16string wide = hb::widen(text);
  return parse_braced(wide.c_str(), *lpclsid) ? S_OK : CO_E_CLASSSTRING;
}
