// MultiByteToWideChar / WideCharToMultiByte: UTF-8 for the ANSI, OEM and
// UTF-8 code pages, iconv for the other numbered ones.
#include <hb_testing.h>

#include "core/text.h"

#include <iconv.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "core/handles.h"

namespace hb {

char32_t fold_lower(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;  // Greek
  if (c >= 0x410 && c <= 0x42F) return c + 32;                // Cyrillic А-Я
  if (c >= 0x400 && c <= 0x40F) return c + 80;                // Ѐ-Џ
  if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && !(c & 1)) return c + 1;  // Latin Extended-A (most)
  return c;
}

char32_t fold_upper(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 32;
  if (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) return c - 32;
  if (c >= 0x430 && c <= 0x44F) return c - 32;
  if (c >= 0x450 && c <= 0x45F) return c - 80;
  if (c >= 0x101 && c <= 0x17F && c != 0x131 && (c & 1)) return c - 1;
  return c;
}

namespace {

constexpr DWORD ERROR_INVALID_FLAGS_ = 1004;

bool is_utf8_page(UINT cp) {
  return cp == CP_ACP || cp == CP_OEMCP || cp == CP_MACCP || cp == CP_THREAD_ACP || cp == CP_UTF8;
}

std::string iconv_name(UINT cp) {
  switch (cp) {
    case 20866: return "KOI8-R";
    case 21866: return "KOI8-U";
    case 20932:
    case 51932: return "EUC-JP";
    case 932: return "CP932";
    case 936: return "GBK";
    case 20936:
    case 51936: return "GB2312";
    case 20949:
    case 51949: return "EUC-KR";
    case 20000: return "EUC-TW";
    case 949: return "CP949";
    case 950: return "BIG5";
    case 50220: return "ISO-2022-JP";
    case 20127: return "ASCII";
    case 10000: return "MACINTOSH";
    case 1200: return "UTF-16LE";
    case 1201: return "UTF-16BE";
    case 12000: return "UTF-32LE";
    default:
      if (cp >= 28591 && cp <= 28606) return "ISO-8859-" + std::to_string(cp - 28590);
      return "CP" + std::to_string(cp);
  }
}

// The thread's converters, one per page and direction, kept open: opening
// one loads the page's converter module and the last close unloads it
// again, which costs far more than a conversion. Every use starts by
// resetting the shift state.
class iconv_cache {
 public:
  iconv_cache() = default;
  iconv_cache(const iconv_cache&) = delete;
  iconv_cache& operator=(const iconv_cache&) = delete;
  ~iconv_cache() {
    for (const entry& e : entries) iconv_close(e.cd);
  }
  iconv_t get(UINT cp, bool to_wide) {
    for (const entry& e : entries)
      if (e.cp == cp && e.to_wide == to_wide) return e.cd;
    const std::string name = iconv_name(cp);
    iconv_t cd = to_wide ? iconv_open("UTF-16LE", name.c_str()) : iconv_open(name.c_str(), "UTF-16LE");
    if (cd != reinterpret_cast<iconv_t>(-1)) entries.push_back({cp, to_wide, cd});
    return cd;
  }

 private:
  struct entry {
    UINT cp;
    bool to_wide;
    iconv_t cd;
  };
  std::vector<entry> entries;
};

iconv_t thread_converter(UINT cp, bool to_wide) {
  thread_local iconv_cache cache;
  return cache.get(cp, to_wide);
}

// Most text converted is plain ASCII, which every UTF-8 page maps unit for
// unit: copied straight, as the full conversion would, without building it.
template <class From>
bool all_ascii(const From* src, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (static_cast<std::make_unsigned_t<From>>(src[i]) >= 0x80) return false;
  return true;
}

template <class To, class From>
int put_ascii(const From* src, size_t n, To* dst, int room) {
  if (room == 0) return static_cast<int>(n);
  const size_t fit = std::min(n, static_cast<size_t>(room));
  for (size_t i = 0; i < fit; ++i) dst[i] = static_cast<To>(src[i]);
  if (n > fit) return fail(ERROR_INSUFFICIENT_BUFFER, 0);
  return static_cast<int>(n);
}

}  // namespace
}  // namespace hb

using namespace hb;

int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR src, int cbSrc, LPWSTR dst, int cchDst) {
  if (!src || cbSrc == 0 || cbSrc < -1 || cchDst < 0 || (cchDst > 0 && !dst) ||
      (dst && static_cast<const void*>(dst) == static_cast<const void*>(src)))
    return fail(ERROR_INVALID_PARAMETER, 0);
  size_t n = cbSrc == -1 ? std::strlen(src) + 1 : static_cast<size_t>(cbSrc);
  bool strict = dwFlags & MB_ERR_INVALID_CHARS;
  std::u16string out;
  if (is_utf8_page(CodePage)) {
    if (CodePage == CP_UTF8 && (dwFlags & ~DWORD(MB_ERR_INVALID_CHARS))) return fail(ERROR_INVALID_FLAGS_, 0);
    if (all_ascii(src, n)) return put_ascii(src, n, dst, cchDst);
    auto* s = reinterpret_cast<const unsigned char*>(src);
    for (size_t i = 0; i < n;) {
      char32_t cp;
      size_t len = utf8_decode(s + i, n - i, cp);
      if (len == 0) {
        if (strict) return fail(ERROR_NO_UNICODE_TRANSLATION, 0);
        cp = 0xFFFD;
        len = 1;
      }
      i += len;
      utf16_append(out, cp);
    }
  } else {
    if (CodePage == CP_UTF7) return fail(ERROR_INVALID_PARAMETER, 0);
    bool bad = false;
    // Multi-byte pages need whole characters: convert by the longest piece.
    iconv_t cd = thread_converter(CodePage, true);
    if (cd == reinterpret_cast<iconv_t>(-1)) return fail(ERROR_INVALID_PARAMETER, 0);
    size_t pos = 0;
    while (pos < n) {
      bool done = false;
      for (size_t take = 1; take <= 4 && pos + take <= n && !done; ++take) {
        char* ip = const_cast<char*>(src + pos);
        size_t il = take;
        char buf[16];
        char* op = buf;
        size_t ol = sizeof buf;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        size_t r = iconv(cd, &ip, &il, &op, &ol);
        // Pages with combining marks (1255, 1258) hold a character back
        // until told that no mark follows.
        if (r != static_cast<size_t>(-1) && il == 0) r = iconv(cd, nullptr, nullptr, &op, &ol);
        if (r != static_cast<size_t>(-1) && il == 0) {
          for (char* q = buf; q + 1 < op; q += 2)
            out += static_cast<char16_t>(static_cast<unsigned char>(q[0]) | (static_cast<unsigned char>(q[1]) << 8));
          pos += take;
          done = true;
        } else if (errno == EILSEQ) {
          break;
        }
      }
      if (!done) {
        bad = true;
        out += u'\xFFFD';
        ++pos;
      }
    }
    if (bad && strict) return fail(ERROR_NO_UNICODE_TRANSLATION, 0);
  }
  if (cchDst == 0) return static_cast<int>(out.size());
  if (out.size() > static_cast<size_t>(cchDst)) {
    std::memcpy(dst, out.data(), static_cast<size_t>(cchDst) * sizeof(WCHAR));
    return fail(ERROR_INSUFFICIENT_BUFFER, 0);
  }
  std::memcpy(dst, out.data(), out.size() * sizeof(WCHAR));
  return static_cast<int>(out.size());
}

int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR src, int cchSrc, LPSTR dst, int cbDst,
                               LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar) {
  if (!src || cchSrc == 0 || cchSrc < -1 || cbDst < 0 || (cbDst > 0 && !dst) ||
      (dst && static_cast<const void*>(dst) == static_cast<const void*>(src)))
    return fail(ERROR_INVALID_PARAMETER, 0);
  size_t n = cchSrc == -1 ? HbWcsLen(src) + 1 : static_cast<size_t>(cchSrc);
  bool strict = dwFlags & WC_ERR_INVALID_CHARS;
  if (lpUsedDefaultChar) *lpUsedDefaultChar = FALSE;
  std::string out;
  if (is_utf8_page(CodePage)) {
    if (CodePage == CP_UTF8 && (lpDefaultChar || lpUsedDefaultChar)) return fail(ERROR_INVALID_PARAMETER, 0);
    if (CodePage == CP_UTF8 && (dwFlags & ~DWORD(WC_ERR_INVALID_CHARS))) return fail(ERROR_INVALID_FLAGS_, 0);
    if (all_ascii(src, n)) return put_ascii(src, n, dst, cbDst);
    for (size_t i = 0; i < n;) {
      char32_t c;
      i += utf16_decode(src + i, n - i, c);
      if (c >= 0xD800 && c <= 0xDFFF) {
        if (strict) return fail(ERROR_NO_UNICODE_TRANSLATION, 0);
        c = 0xFFFD;
      }
      utf8_append(out, c);
    }
  } else {
    if (CodePage == CP_UTF7) return fail(ERROR_INVALID_PARAMETER, 0);
    iconv_t cd = thread_converter(CodePage, false);
    if (cd == reinterpret_cast<iconv_t>(-1)) return fail(ERROR_INVALID_PARAMETER, 0);
    std::string def = lpDefaultChar ? std::string(lpDefaultChar, 1) : std::string("?");
    for (size_t i = 0; i < n; ++i) {
      char in[4];
      size_t units = 1;
      in[0] = static_cast<char>(src[i] & 0xFF);
      in[1] = static_cast<char>(src[i] >> 8);
      if (src[i] >= 0xD800 && src[i] <= 0xDBFF && i + 1 < n) {
        in[2] = static_cast<char>(src[i + 1] & 0xFF);
        in[3] = static_cast<char>(src[i + 1] >> 8);
        units = 2;
      }
      char buf[16];
      char* ip = in;
      size_t il = units * 2;
      char* op = buf;
      size_t ol = sizeof buf;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      size_t r = iconv(cd, &ip, &il, &op, &ol);
      if (r == static_cast<size_t>(-1) || il != 0) {
        out += def;
        if (lpUsedDefaultChar) *lpUsedDefaultChar = TRUE;
      } else {
        // Reset to the initial shift state for stateful pages.
        char* rp = op;
        size_t rl = ol;
        iconv(cd, nullptr, nullptr, &rp, &rl);
        out.append(buf, static_cast<size_t>(rp - buf));
        i += units - 1;
      }
    }
  }
  if (cbDst == 0) return static_cast<int>(out.size());
  if (out.size() > static_cast<size_t>(cbDst)) {
    std::memcpy(dst, out.data(), static_cast<size_t>(cbDst));
    return fail(ERROR_INSUFFICIENT_BUFFER, 0);
  }
  std::memcpy(dst, out.data(), out.size());
  return static_cast<int>(out.size());
}

BOOL WINAPI IsValidCodePage(UINT CodePage) {
  if (CodePage == CP_UTF8) return TRUE;
  if (is_utf8_page(CodePage) || CodePage == CP_UTF7) return FALSE;
  iconv_t cd = iconv_open("UTF-16LE", iconv_name(CodePage).c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return FALSE;
  iconv_close(cd);
  return TRUE;
}
