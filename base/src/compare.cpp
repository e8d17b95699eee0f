#include "base/compare.h"

#include <cstring>
#include <type_traits>

namespace {

int sign(int v) { return (v > 0) - (v < 0); }

template <class C>
C fold(C c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<C>(c - 'A' + 'a') : c;
}

template <class C>
int compare_nocase(const C* a, const C* b) {
  static constexpr C empty[1] = {};
  if (!a) a = empty;
  if (!b) b = empty;
  for (;; ++a, ++b) {
    auto ca = fold(*a), cb = fold(*b);
    if (ca != cb || ca == 0) {
      using U = std::make_unsigned_t<C>;
      return sign(static_cast<int>(static_cast<U>(ca)) - static_cast<int>(static_cast<U>(cb)));
    }
  }
}

}  // namespace

int cmp_long(LONG a, LONG b) { return (a > b) - (a < b); }

int cmp_unsigned(DWORD a, DWORD b) { return (a < b) - (a > b); }

int cmp_guid(const GUID& a, const GUID& b) { return sign(std::memcmp(&a, &b, sizeof(GUID))); }

int cmp_string(const char* a, const char* b) {
  return sign(std::strcmp(a ? a : "", b ? b : ""));  // strcmp compares as unsigned char
}

int _cmp_string(const _string& a, const _string& b) { return sign(std::strcmp(a.c_str(), b.c_str())); }

int cmp_string_nocase(const char* a, const char* b) { return compare_nocase(a, b); }

int cmp__string_nocase(const _string& a, const _string& b) { return compare_nocase(a.c_str(), b.c_str()); }

int cmp_wchar_nocase(const WCHAR* a, const WCHAR* b) { return compare_nocase(a, b); }
