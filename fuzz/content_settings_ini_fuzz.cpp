// Fuzz target: the active-content settings in an .ini file of any content,
// in either layout: "host_list" with its reserved keys, or the older "Web"
// and "Web\Sites" sections, which are converted. Loaded, stored and loaded
// again, the settings are the ones the first load read (a converted file
// may name states no site keeps, such as a prompt: those go at the first
// store, and from then on the file stays). Every site stored rewrites the
// file: one input in 16 (by its length) takes that round, the others are
// only loaded. And every line of
// the input, as an older per-site line, is taken or refused with a fault
// the reader names.
#include <windows.h>

#include <string>

#include "base/trace_log.h"
#include "fuzz_support.h"
#include "settings_ini.h"
#include "settings_storage.h"

namespace {

// Stores what the first load gave, loads it, stores and loads once more.
void store_and_load(site_settings& first, bool first_converted, const char* path) {
  HB_FUZZ_CHECK(store_settings_ini(first, path) == 1);
  bool converted = false;
  site_settings second;
  load_settings_ini(second, path, converted);
  HB_FUZZ_CHECK(!converted);
  settings_storage a(first), b(second);
  if (!first_converted) HB_FUZZ_CHECK(a.differs(&b) == 0);
  HB_FUZZ_CHECK(store_settings_ini(second, path) == 1);
  site_settings third;
  load_settings_ini(third, path, converted);
  settings_storage c(third);
  HB_FUZZ_CHECK(b.differs(&c) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  hbfuzz::use_private_root();
  trace_log::set_flags(0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = hbfuzz::input_file("harbelt.ini", data, size);
  site_settings first;
  bool converted = false;
  load_settings_ini(first, path.c_str(), converted);
  if (size % 16 == 0) store_and_load(first, converted, path.c_str());

  site_settings lines;
  hbfuzz::input in(data, size);
  while (!in.empty()) {
    const std::string line(in.part('\n'));
    const int fault = parse_legacy_line(lines, line.c_str());
    HB_FUZZ_CHECK(fault == 0 || fault == legacy_fault::no_opening_quote ||
                  fault == legacy_fault::no_closing_quote || fault == legacy_fault::no_number ||
                  fault == legacy_fault::bad_number || fault == legacy_fault::unknown_keyword);
  }
  return 0;
}
