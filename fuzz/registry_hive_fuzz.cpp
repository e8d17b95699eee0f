// Fuzz target: a hive file's bytes read into a key tree; a tree that was
// read writes a hive that reads back to the same bytes.
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "registry/hive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::unique_ptr<hb::reg::key> root = hb::reg::parse(bytes);
  if (!root) return 0;
  const std::string written = hb::reg::serialize(*root);
  std::unique_ptr<hb::reg::key> again = hb::reg::parse(written);
  HB_FUZZ_CHECK(again != nullptr);
  HB_FUZZ_CHECK(hb::reg::serialize(*again) == written);
  return 0;
}
