// InternetCrackUrlA: a URL split into scheme, user, password, host, port,
// path and extra information, answered as pointers into it or as copies.
#include <wininet.h>

#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

#include "core/last_error.h"

namespace {

// Where a part lies in the URL.
struct part {
  size_t at = 0;
  size_t length = 0;
};

struct cracked {
  part scheme, user, password, host, path, extra;
  INTERNET_SCHEME number = INTERNET_SCHEME_UNKNOWN;
  INTERNET_PORT port = INTERNET_INVALID_PORT_NUMBER;
};

struct scheme_name {
  const char* name;
  INTERNET_SCHEME number;
  INTERNET_PORT port;
};
constexpr scheme_name kSchemes[] = {
    {"ftp", INTERNET_SCHEME_FTP, INTERNET_DEFAULT_FTP_PORT},
    {"gopher", INTERNET_SCHEME_GOPHER, INTERNET_DEFAULT_GOPHER_PORT},
    {"http", INTERNET_SCHEME_HTTP, INTERNET_DEFAULT_HTTP_PORT},
    {"https", INTERNET_SCHEME_HTTPS, INTERNET_DEFAULT_HTTPS_PORT},
    {"file", INTERNET_SCHEME_FILE, INTERNET_INVALID_PORT_NUMBER},
    {"news", INTERNET_SCHEME_NEWS, INTERNET_INVALID_PORT_NUMBER},
    {"mailto", INTERNET_SCHEME_MAILTO, INTERNET_INVALID_PORT_NUMBER},
    {"socks", INTERNET_SCHEME_SOCKS, INTERNET_INVALID_PORT_NUMBER},
    {"javascript", INTERNET_SCHEME_JAVASCRIPT, INTERNET_INVALID_PORT_NUMBER},
    {"vbscript", INTERNET_SCHEME_VBSCRIPT, INTERNET_INVALID_PORT_NUMBER},
    {"res", INTERNET_SCHEME_RES, INTERNET_INVALID_PORT_NUMBER},
};

bool same_letters(std::string_view a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
  return true;
}

// The scheme before the first colon; false when there is none. One letter
// before a colon is a drive, not a scheme.
bool crack_scheme(std::string_view url, cracked& c) {
  size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon < 2 || !std::isalpha(static_cast<unsigned char>(url[0])))
    return false;
  for (size_t i = 1; i < colon; ++i) {
    unsigned char ch = static_cast<unsigned char>(url[i]);
    if (!std::isalnum(ch) && ch != '+' && ch != '-' && ch != '.') return false;
  }
  c.scheme = {0, colon};
  for (const scheme_name& s : kSchemes)
    if (same_letters(url.substr(0, colon), s.name)) {
      c.number = s.number;
      c.port = s.port;
    }
  return true;
}

// Path and extra information from `from` to the end.
void crack_path(std::string_view url, size_t from, cracked& c) {
  size_t extra = url.find_first_of("?#", from);
  if (extra == std::string_view::npos) extra = url.size();
  c.path = {from, extra - from};
  c.extra = {extra, url.size() - extra};
}

// user:password@host:port between `from` and `end`; false for a port that
// is no number.
bool crack_authority(std::string_view url, size_t from, size_t end, cracked& c) {
  size_t at = url.substr(from, end - from).rfind('@');
  size_t host = from;
  c.user = c.password = {from, 0};
  if (at != std::string_view::npos) {
    at += from;
    size_t colon = url.find(':', from);
    if (colon != std::string_view::npos && colon < at) {
      c.user = {from, colon - from};
      c.password = {colon + 1, at - colon - 1};
    } else {
      c.user = {from, at - from};
      c.password = {at, 0};
    }
    host = at + 1;
  }
  size_t host_end = host;
  if (host < end && url[host] == '[') {  // an IPv6 address keeps its colons
    size_t close = url.find(']', host);
    host_end = close != std::string_view::npos && close < end ? close + 1 : end;
  }
  size_t colon = url.find(':', host_end);
  if (colon == std::string_view::npos || colon >= end) colon = end;
  c.host = {host, colon - host};
  if (colon + 1 >= end) return true;  // no port, or an empty one: the scheme's own
  uint32_t port = 0;
  for (size_t i = colon + 1; i < end; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(url[i]))) return false;
    port = port * 10 + static_cast<uint32_t>(url[i] - '0');
    if (port > 65535) return false;
  }
  c.port = static_cast<INTERNET_PORT>(port);
  return true;
}

DWORD crack(std::string_view url, cracked& c) {
  if (!crack_scheme(url, c)) return ERROR_INTERNET_UNRECOGNIZED_SCHEME;
  size_t rest = c.scheme.length + 1;
  bool slashes = url.substr(rest, 2) == "//";
  if (c.number == INTERNET_SCHEME_FILE || !slashes) {
    // No host: "file:///c:/a" keeps the path's own slash, "file://server/a"
    // keeps both.
    size_t path = c.number == INTERNET_SCHEME_FILE && url.substr(rest, 3) == "///" ? rest + 2 : rest;
    c.user = c.password = c.host = {path, 0};
    crack_path(url, path, c);
    return ERROR_SUCCESS;
  }
  size_t from = rest + 2;
  size_t end = url.find_first_of("/\\?#", from);
  if (end == std::string_view::npos) end = url.size();
  if (!crack_authority(url, from, end, c)) return ERROR_INTERNET_INVALID_URL;
  crack_path(url, end, c);
  return ERROR_SUCCESS;
}

// One part as asked: a length of 0 leaves it alone, a null pointer takes a
// pointer into the URL, a buffer a copy. False when the buffer is too small.
// An empty part points at the URL's end, so that a reader that goes by the
// text rather than the length finds nothing there either.
bool give(std::string_view url, const part& p, LPSTR& text, DWORD& length) {
  if (length == 0) return true;
  if (!text) {
    text = const_cast<LPSTR>(url.data() + (p.length ? p.at : url.size()));
    length = static_cast<DWORD>(p.length);
    return true;
  }
  if (length <= p.length) {
    length = static_cast<DWORD>(p.length + 1);
    return false;
  }
  std::memcpy(text, url.data() + p.at, p.length);
  text[p.length] = '\0';
  length = static_cast<DWORD>(p.length);
  return true;
}

}  // namespace

BOOL WINAPI InternetCrackUrlA(LPCSTR lpszUrl, DWORD dwUrlLength, DWORD dwFlags, LPURL_COMPONENTSA lpUrlComponents) {
  URL_COMPONENTSA* uc = lpUrlComponents;
  if (!lpszUrl || !uc || (uc->dwStructSize != sizeof(URL_COMPONENTSA) && uc->dwStructSize != URL_COMPONENTSA_SIZE32))
    return hb::fail(ERROR_INVALID_PARAMETER, FALSE);
  if (dwFlags & (ICU_DECODE | ICU_ESCAPE)) return hb::fail(ERROR_INVALID_PARAMETER, FALSE);
  size_t length = dwUrlLength ? strnlen(lpszUrl, dwUrlLength) : std::strlen(lpszUrl);
  std::string_view url(lpszUrl, length);
  cracked c;
  if (DWORD error = crack(url, c)) return hb::fail(error, FALSE);
  uc->nScheme = c.number;
  uc->nPort = c.port;
  bool fits = give(url, c.scheme, uc->lpszScheme, uc->dwSchemeLength);
  fits &= give(url, c.host, uc->lpszHostName, uc->dwHostNameLength);
  fits &= give(url, c.user, uc->lpszUserName, uc->dwUserNameLength);
  fits &= give(url, c.password, uc->lpszPassword, uc->dwPasswordLength);
  fits &= give(url, c.path, uc->lpszUrlPath, uc->dwUrlPathLength);
  fits &= give(url, c.extra, uc->lpszExtraInfo, uc->dwExtraInfoLength);
  return fits ? TRUE : hb::fail(ERROR_INSUFFICIENT_BUFFER, FALSE);
}
