// What the band reports when the browser's location changes: the host of a
// new location, once per location. Used by the band's event handling.
#pragma once

#include <string>

#include <windows.h>

class link_change {
 public:
  // The host to report for the location url; false when the location is the
  // last one reported or has no host.
  bool host_to_report(const WCHAR* url, std::string* host);

 private:
  // Kept and compared in full: a location longer than any buffer still
  // counts as a change only once.
  std::basic_string<WCHAR> last_;
};
