// The two-page port chooser of ChoosePort2: a TCP page and a UDP page in a
// property sheet without an Apply button.
#pragma once

#include <string>
#include <vector>

#include "plugin_fw/sheets/property_sheet_impl.h"
#include "ports/port_page.h"

class port_sheet : public property_sheet_impl {
 public:
  port_sheet();

  // Describes both pages from the page template in memory, with their
  // titles; false when the template cannot be had.
  bool prepare(const char* caption);

  port_page tcp_page{true};
  port_page udp_page{true};

 private:
  std::vector<DWORD> templates_[2];  // writable, DWORD-aligned copies
  std::string titles_[2];
};
