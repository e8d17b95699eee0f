// hb_cmn loaded by name from the output folder, as hb_log loads it, with the
// exports looked up, and what it wrote to its call log.
#pragma once

#include <string>
#include <vector>

#include <windows.h>

#include "interfaces/hb_cmn.h"

namespace cmntest {

struct cmn_library {
  cmn_library();
  HMODULE module = nullptr;
  create_tokenizer_fn create_tokenizer = nullptr;
  create_tokenizer_icmp_fn create_tokenizer_icmp = nullptr;
  create_address_dlg_fn create_address_dlg = nullptr;
  create_port_dlg_fn create_port_dlg = nullptr;
  create_proto_dlg_fn create_proto_dlg = nullptr;
  create_column_dlg_fn create_column_dlg = nullptr;
};

// The lines of "hb_cmn.log" in the machine root, and forgetting them.
std::vector<std::string> log_lines();
void clear_log();

// The ranges of a list as "a-b" or "a" texts.
std::vector<std::string> range_texts(const cmn_range_list* list);

}  // namespace cmntest
