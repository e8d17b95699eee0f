// The host's report service: each report journaled (title, heading, body,
// summary, whether it came with an icon), the last one kept so that the
// feed's "report-answer" line can answer it as the user's click would.
#pragma once

#include <cstdint>
#include <string>

#include <windows.h>

#include "interfaces/host_services.h"

class report_service : public host_report_service {
 public:
  intptr_t report(const void* record) override;

  bool has_report = false;
  uintptr_t cookie = 0;  // the last report's
  GUID source{};
  std::string summary;
};
