// Fuzz target: any bytes as the host's binary configuration store
// ("machine.conf"), in every version: decoded into its tree, loaded into
// the store, its corporate values read, written as version 3 and read
// again. A file the store takes is written, and what it writes reads back
// to the same bytes.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "update/cfg/cfg_tree.h"
#include "update/cfg/rule_storage_cfg.h"

namespace {

void read_values(rule_storage_cfg& store) {
  for (const char* path : {"Corporate\\CorporateVersion", "corporate\\ausaddr", "Corporate\\AUSPort", "", "\\"}) {
    unsigned length = 0;
    if (!store.get_value(path, nullptr, nullptr, 0, &length, storage_flag::read_value, nullptr)) continue;
    std::vector<uint8_t> value(length + 8);
    unsigned copied = 0;
    store.get_value(path, nullptr, value.data(), static_cast<unsigned>(value.size()), &copied,
                    storage_flag::read_value, nullptr);
    HB_FUZZ_CHECK(copied <= value.size());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> block;
  cfg_node root;
  if (decode_cfg(data, size, block, root) && root.section) {
    std::vector<uint8_t> encoded;
    if (encode_cfg(root, block.data(), static_cast<uint32_t>(block.size()), encoded)) {
      std::vector<uint8_t> block_again;
      cfg_node root_again;
      HB_FUZZ_CHECK(decode_cfg(encoded.data(), encoded.size(), block_again, root_again));
    }
  }
  rule_storage_cfg store;
  if (!store.parse(data, size)) return 0;
  read_values(store);
  std::vector<uint8_t> first;
  HB_FUZZ_CHECK(store.serialize(first));
  rule_storage_cfg again;
  HB_FUZZ_CHECK(again.parse(first.data(), first.size()));
  read_values(again);
  std::vector<uint8_t> second;
  HB_FUZZ_CHECK(again.serialize(second));
  HB_FUZZ_CHECK(second == first);
  store.set_changed(false);
  again.set_changed(false);
  return 0;
}
