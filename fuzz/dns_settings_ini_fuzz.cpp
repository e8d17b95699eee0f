// Fuzz target: the DNS cache's settings in an .ini file of any content,
// loaded; one input in 16 (by its length) is also stored and loaded again,
// since each setting stored rewrites the file. The limits stay in their
// ranges, every exclusion can stand as a line, storing keeps every setting
// and every exclusion, and a cycle over the stored file leaves the heap
// where it started.
#include <malloc.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/trace_log.h"
#include "dns_settings.h"
#include "fuzz_support.h"

namespace {

const std::string& ini_path() {
  static const std::string path = std::string(std::getenv("HARBELT_ROOT")) + "/harbelt.ini";
  return path;
}

std::unique_ptr<dns_settings> load() {
  auto settings = std::make_unique<dns_settings>();
  HB_FUZZ_CHECK(settings->load_ini(ini_path().c_str()));
  HB_FUZZ_CHECK(settings->MaxRecordsCount >= 0 && settings->MaxRecordsCount <= kMaxRecordsLimit);
  HB_FUZZ_CHECK(settings->ExpireDays >= 0 && settings->ExpireDays <= kExpireDaysLimit);
  for (auto* n = settings->DnsExclusion.first; n; n = n->next) HB_FUZZ_CHECK(exclusion_fits(n->data));
  return settings;
}

// A load and a store of the file as it stands.
void cycle() {
  const auto settings = load();
  HB_FUZZ_CHECK(settings->store_ini(ini_path().c_str()));
}

size_t heap_in_use() {
  return mallinfo2().uordblks;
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
  if (size % 16 != 0) return 0;
  HB_FUZZ_CHECK(first->store_ini(ini_path().c_str()));
  const auto second = load();
  HB_FUZZ_CHECK(second->differs(first.get()) == 0);
  // The stored file no longer changes: a cycle over it gives back all it
  // took.
  cycle();
  const size_t before = heap_in_use();
  cycle();
  HB_FUZZ_CHECK(heap_in_use() == before);
  return 0;
}
