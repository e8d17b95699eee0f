// Key comparators of the trees: byte strings and wide strings without case.
#include "base/compare.h"

#include <cstring>

#include <windows.h>

namespace {

int sign(int v) { return (v > 0) - (v < 0); }

const unsigned char* bytes(const char* text) { return reinterpret_cast<const unsigned char*>(text ? text : ""); }

}  // namespace

int cmp_guid(const GUID& a, const GUID& b) { return sign(std::memcmp(&a, &b, sizeof(GUID))); }

int cmp_string(const char* a, const char* b) { return sign(_mbscmp(bytes(a), bytes(b))); }

int _cmp_string(const _string& a, const _string& b) { return sign(std::strcmp(a.c_str(), b.c_str())); }

int cmp_string_nocase(const char* a, const char* b) { return sign(_mbsicmp(bytes(a), bytes(b))); }

int cmp__string_nocase(const _string& a, const _string& b) {
  return sign(_mbsicmp(bytes(a.c_str()), bytes(b.c_str())));
}

int cmp_wchar_nocase(const WCHAR* a, const WCHAR* b) {
  static constexpr WCHAR empty[1] = {};
  return sign(_wcsicmp(a ? a : empty, b ? b : empty));
}
