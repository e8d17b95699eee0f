// Loading hb_cmn for its tests, and reading its call log.
#include "cmn_library.h"

#include <cstdio>
#include <sstream>

#include "hb_test.h"

namespace cmntest {

// Loads the module from the output folder, binds its exports by name, and turns the call log and
// range lists into strings that tests can compare. A failed load does not throw: the constructor
// returns early and the function pointers stay null, so a test checks the pointer it needs before
// calling through it.
template <class F>
static F lookup(HMODULE module, const char* name) {
  // The step through void* keeps compilers from warning about a cast between unrelated function
  // pointer types.
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

cmn_library::cmn_library() {
  module = LoadLibraryA((hbtest::out_dir() + "/" + hb_cmn_module_name).c_str());
  if (!module) return;
  create_tokenizer = lookup<create_tokenizer_fn>(module, "create_tokenizer");
  create_tokenizer_icmp = lookup<create_tokenizer_icmp_fn>(module, "create_tokenizer_icmp");
  create_address_dlg = lookup<create_address_dlg_fn>(module, "create_address_dlg");
  create_port_dlg = lookup<create_port_dlg_fn>(module, "create_port_dlg");
  create_proto_dlg = lookup<create_proto_dlg_fn>(module, "create_proto_dlg");
  create_column_dlg = lookup<create_column_dlg_fn>(module, "create_column_dlg");
}

std::vector<std::string> log_lines() {
  std::istringstream text(hbtest::read_file(hbtest::root_dir() + "/hb_cmn.log"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

void clear_log() {
  hbtest::write_file(hbtest::root_dir() + "/hb_cmn.log", "");
}

// A null list gives an empty vector. A range with equal ends becomes one number: 80 to 80 is "80",
// 1000 to 2000 is "1000-2000".
std::vector<std::string> range_texts(const cmn_range_list* list) {
  std::vector<std::string> out;
  for (int i = 0; list && i < list->count; ++i) {
    uint32_t first = port_range_first(list->ranges[i]), last = port_range_last(list->ranges[i]);
    out.push_back(first == last ? std::to_string(first)
                                : std::to_string(first) + "-" + std::to_string(last));
  }
  return out;
}

}  // namespace cmntest
