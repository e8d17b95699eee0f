// The band's location changes: once per location, only with a host.
#include "link_change.h"

#include <vector>

#include "url_host.h"

bool link_change::host_to_report(const WCHAR* url, std::string* host) {
  host->clear();
  if (!url) return false;
  const std::basic_string<WCHAR> location(url);
  if (location == last_) return false;
  // Remembered before the host is looked for, so a location without one is not examined again
  // either. Only the latest is kept: going from A to B and back reports A twice.
  last_ = location;
  // The -1 makes the count include the terminating zero, so the buffer ends as a C string.
  const int bytes = WideCharToMultiByte(CP_ACP, 0, url, -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return false;
  std::vector<char> ansi(static_cast<size_t>(bytes));
  if (WideCharToMultiByte(CP_ACP, 0, url, -1, ansi.data(), bytes, nullptr, nullptr) <= 0)
    return false;
  return url_host(ansi.data(), host);
}
