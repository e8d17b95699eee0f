// Fuzz target: any bytes as the DNS cache file, read back at the driver's
// start with the driver double re-creating what it can parse. The limits
// stay in their ranges, a record is never sent longer than 512 bytes, and
// (for one input in 16) the cache saved from the result and read again
// gives the same list;
// once the caches are gone the heap is back where the input found it.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/trace_log.h"
#include "counting_heap.h"
#include "dns_cache_fixture.h"
#include "fuzz_support.h"

namespace {

std::string cache_path() { return std::string(std::getenv("HARBELT_ROOT")) + "/dns.log"; }

void write_file(const uint8_t* data, size_t size) {
  HANDLE file = CreateFileA(cache_path().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  HB_FUZZ_CHECK(file != INVALID_HANDLE_VALUE);
  DWORD written = 0;
  HB_FUZZ_CHECK(size == 0 || WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr));
  CloseHandle(file);
}

// Each entry's time and raw bytes, head to tail.
std::string list_bytes(test_record_cache& cache) {
  std::string out;
  for (POSITION p = cache.GetHeadPosition(); p;) {
    const dns_cache_entry* e = cache.GetNext(p);
    out.append(reinterpret_cast<const char*>(&e->time), sizeof e->time);
    out.append(e->raw.begin(), e->raw.end());
    out.push_back('|');
  }
  return out;
}

void run(const uint8_t* data, size_t size) {
  write_file(data, size);
  std::string first;
  {
    cache_with_driver t;
    t.cache.service.keep = false;
    t.cache.cache_path = cache_path();
    t.cache.on_driver_init();
    HB_FUZZ_CHECK(t.cache.live.MaxRecordsCount >= 0 && t.cache.live.MaxRecordsCount <= dns_cache_limits::max_records);
    HB_FUZZ_CHECK(t.cache.live.ExpireDays >= 0 && t.cache.live.ExpireDays <= dns_cache_limits::max_expire_days);
    for (POSITION p = t.cache.GetHeadPosition(); p;)
      HB_FUZZ_CHECK(t.cache.GetNext(p)->raw.size() <= dns_request::max_restored_record);
    // Saving writes the file anew: one input in 16 (by its length) takes
    // that round, the others end with the reading.
    if (size % 16 != 0) return;
    // Saved without the age limit, so that the second reading does not
    // depend on the clock.
    t.cache.live.CheckExpire = 0;
    first = list_bytes(t.cache);
    t.cache.save_cache();
  }
  cache_with_driver again;
  again.cache.service.keep = false;
  again.cache.cache_path = cache_path();
  again.cache.on_driver_init();
  HB_FUZZ_CHECK(list_bytes(again.cache) == first);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  hbfuzz::use_private_root();
  trace_log::set_flags(0);
  const uint8_t warm[] = {5, 0, 0, 0, 1, 1, 1, 10, 0, 0, 0, 7, 0, 0, 0, 1, 0, 0, 0};
  run(warm, sizeof warm);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const long before = hbfuzz::live_allocations();
  run(data, size);
  HB_FUZZ_CHECK(hbfuzz::live_allocations() == before);
  return 0;
}
