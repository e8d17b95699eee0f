// Key comparators of the trees (only the sign counts) and the holder of a
// process-wide single instance.
#pragma once

#include <windows.h>

#include "base/string.h"

// -1 when a < b, 0 when equal, +1 when a > b. The number comparators are
// inline: a tree's look-up calls its comparator at every level.
inline int cmp_long(LONG a, LONG b) { return (a > b) - (a < b); }
// The reverse sign: +1 when a < b (trees walk it from the smallest).
inline int cmp_unsigned(DWORD a, DWORD b) { return (a < b) - (a > b); }
// Byte-wise unsigned over the 16 bytes in memory order.
int cmp_guid(const GUID& a, const GUID& b);
// Byte-wise unsigned text order (a null text counts as empty).
int cmp_string(const char* a, const char* b);
// Texts as _string: an empty or missing text sorts before every other text
// and equals only another empty one.
int _cmp_string(const _string& a, const _string& b);
// Without regard to case.
int cmp_string_nocase(const char* a, const char* b);
int cmp__string_nocase(const _string& a, const _string& b);
int cmp_wchar_nocase(const WCHAR* a, const WCHAR* b);

// One process-wide pointer per type: each module that carries the base
// library has its own, as the library's symbols stay inside the module.
template <class P>
class _static_pointer_t {
 public:
  static P instance() { return pointer_; }

 protected:
  static void set_instance(P p) { pointer_ = p; }

 private:
  static inline P pointer_ = nullptr;
};
