// Fuzz target: attachguard's settings in an .ini file of any content, loaded,
// stored and loaded again, twice. Every rule's texts end within their
// fields; storing keeps the switch and the number of rules; and settings
// that were stored once load back unchanged (the first store may change a
// text: the writer puts a quote as an apostrophe and CR and LF as blanks,
// and the profile trims the blanks around a line's first "=").
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/trace_log.h"
#include "fuzz_support.h"
#include "rule_file.h"

namespace {

const std::string& ini_path() {
  static const std::string path = std::string(std::getenv("HARBELT_ROOT")) + "/harbelt.ini";
  return path;
}

std::unique_ptr<rule_storage_base> load() {
  auto settings = std::make_unique<rule_storage_base>();
  HB_FUZZ_CHECK(settings->load_ini(ini_path().c_str()));
  for (auto* n = settings->rules->first; n; n = n->next) {
    HB_FUZZ_CHECK(std::memchr(n->data->file_type, '\0', rule_file::file_type_size) != nullptr);
    HB_FUZZ_CHECK(std::memchr(n->data->file_descr, '\0', rule_file::file_descr_size) != nullptr);
  }
  return settings;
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
  const auto first = load();
  HB_FUZZ_CHECK(first->store_ini(ini_path().c_str()));
  const auto second = load();
  HB_FUZZ_CHECK(second->enabled == first->enabled);
  HB_FUZZ_CHECK(second->rules->count == first->rules->count);
  HB_FUZZ_CHECK(second->store_ini(ini_path().c_str()));
  const auto third = load();
  HB_FUZZ_CHECK(third->enabled == second->enabled);
  HB_FUZZ_CHECK(third->rules->count == second->rules->count);
  // A rule read gets a new identifier; the texts and numbers must agree.
  auto* t = third->rules->first;
  for (auto* s = second->rules->first; s && t; s = s->next, t = t->next) t->data->rule_id = s->data->rule_id;
  HB_FUZZ_CHECK(second->differs(third.get()) == 0);
  HB_FUZZ_CHECK(third->differs(second.get()) == 0);
  return 0;
}
