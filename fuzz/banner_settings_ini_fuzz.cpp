// Fuzz target: the banner blocker's settings in an .ini file of any content,
// loaded; every listed entry can stand in the file. One input in 16 (by its
// length) is also stored and loaded again, which gives the settings the
// first load read: each section stored rewrites the file, which would take
// most of the time if every input did it.
#include <windows.h>

#include <string>

#include "ads_settings.h"
#include "base/trace_log.h"
#include "fuzz_support.h"

namespace {

void check(const ads_settings& s) {
  for (auto* n = s.keywords.first; n; n = n->next) HB_FUZZ_CHECK(keyword_fits(n->data));
  for (auto* n = s.trusted_servers.first; n; n = n->next) HB_FUZZ_CHECK(trusted_server_fits(n->data));
  for (auto* n = s.sizes.first; n; n = n->next)
    HB_FUZZ_CHECK((n->data >> 16) <= kMaxSizeSide && (n->data & 0xFFFF) <= kMaxSizeSide);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  hbfuzz::use_private_root();
  trace_log::set_flags(0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = hbfuzz::input_file("harbelt.ini", data, size);
  ads_settings first;
  HB_FUZZ_CHECK(load_ads_ini(first, path.c_str()) == 1);
  check(first);
  if (size % 16 != 0) return 0;
  HB_FUZZ_CHECK(store_ads_ini(first, path.c_str()) == 1);
  ads_settings second;
  HB_FUZZ_CHECK(load_ads_ini(second, path.c_str()) == 1);
  check(second);
  ads_settings_storage a(first), b(second);
  HB_FUZZ_CHECK(a.differs(&b) == 0);
  return 0;
}
