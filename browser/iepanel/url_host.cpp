// The host of a page's URL: cracking, cutting and checking.
#include "url_host.h"

#include <cstring>

#include <wininet.h>

namespace {

bool host_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == ':';
}

}  // namespace

bool url_host(const char* url, std::string* host) {
  host->clear();
  if (!url || !*url) return false;
  URL_COMPONENTSA parts;
  std::memset(&parts, 0, sizeof parts);
  parts.dwStructSize = URL_COMPONENTSA_SIZE32;
  parts.dwHostNameLength = 1;  // asked for as a pointer into the URL
  if (!InternetCrackUrlA(url, 0, 0, &parts)) return false;
  // An empty part points at the URL's end with length 0: no host.
  if (!parts.lpszHostName || parts.dwHostNameLength == 0) return false;
  // The text from the host name on keeps its port and loses path, query
  // and fragment.
  const char* start = parts.lpszHostName;
  const size_t length = std::strcspn(start, "/\\?#");
  if (length == 0) return false;
  for (size_t i = 0; i < length; ++i)
    if (!host_char(start[i])) return false;
  host->assign(start, length);
  return true;
}

DWORD copy_host(const std::string& host, char* buffer, DWORD size) {
  if (host.empty()) return 0;
  const DWORD length = static_cast<DWORD>(host.size() + 1);
  if (buffer && size >= length) std::memcpy(buffer, host.c_str(), length);
  return length;
}
