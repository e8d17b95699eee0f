// Fuzz target: attachguard's settings in an .ini file of any content, loaded,
// stored and loaded again. Every rule's texts end within their fields, and
// the stored settings load back as they were: the same switch, the same
// rules in the same order.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/trace_log.h"
#include "fuzz_support.h"
#include "rule_file.h"

namespace {

const std::string& ini_path() {
  static const std::string path = std::string(std::getenv("HARBELT_ROOT")) + "/harbelt.ini";
  return path;
}

void check_terminated(const rule_storage_base& settings) {
  for (auto* n = settings.rules->first; n; n = n->next) {
    HB_FUZZ_CHECK(std::memchr(n->data->file_type, '\0', rule_file::file_type_size) != nullptr);
    HB_FUZZ_CHECK(std::memchr(n->data->file_descr, '\0', rule_file::file_descr_size) != nullptr);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  hbfuzz::use_private_root();
  trace_log::set_flags(0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(ini_path().c_str(), "wb");
  HB_FUZZ_CHECK(f != nullptr);
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  rule_storage_base loaded;
  HB_FUZZ_CHECK(loaded.load_ini(ini_path().c_str()));
  check_terminated(loaded);
  HB_FUZZ_CHECK(loaded.store_ini(ini_path().c_str()));
  rule_storage_base again;
  HB_FUZZ_CHECK(again.load_ini(ini_path().c_str()));
  HB_FUZZ_CHECK(again.enabled == loaded.enabled);
  HB_FUZZ_CHECK(again.rules->count == loaded.rules->count);
  // A rule read gets a new identifier; the texts and numbers must agree.
  auto* a = again.rules->first;
  for (auto* l = loaded.rules->first; l && a; l = l->next, a = a->next) a->data->rule_id = l->data->rule_id;
  HB_FUZZ_CHECK(loaded.differs(&again) == 0);
  HB_FUZZ_CHECK(again.differs(&loaded) == 0);
  return 0;
}
