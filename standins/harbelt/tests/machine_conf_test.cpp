// The host's "machine.conf" as the update engine's configuration store
// reads it: the corporate values come back, and the store writes the same
// bytes again.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "machine_conf.h"
#include "update/cfg/rule_storage_cfg.h"

namespace {

// Builds the bytes of a configuration file from corporate settings, has rule_storage_cfg parse
// them and compares the raw bytes of three values. The store then writes itself out, and the
// result has to match the input byte for byte. The helper value_of gives an empty list when a
// value cannot be read.
std::vector<uint8_t> value_of(rule_storage_cfg& store, const char* path) {
  std::vector<uint8_t> value(16);
  unsigned copied = 0;
  if (!store.get_value(path, nullptr, value.data(), 0, &copied, storage_flag::read_value, nullptr))
    return {};
  value.resize(copied);
  return value;
}

TEST(HarbeltMachineConf, TheUpdateEnginesStoreReadsItAndWritesItAlike) {
  corporate_settings corporate;
  corporate.version = 1;
  corporate.address[0] = 192, corporate.address[1] = 168, corporate.address[2] = 7,
  corporate.address[3] = 9;
  // The two bytes differ so that their order shows: the port is stored low byte first, as 34 12.
  corporate.port = 0x1234;
  const std::vector<uint8_t> file = machine_conf_bytes(corporate);
  rule_storage_cfg store;
  ASSERT_TRUE(store.parse(file.data(), file.size()));
  EXPECT_EQ(value_of(store, "Corporate\\CorporateVersion"), (std::vector<uint8_t>{1}));
  EXPECT_EQ(value_of(store, "Corporate\\AUSAddr"), (std::vector<uint8_t>{192, 168, 7, 9}));
  EXPECT_EQ(value_of(store, "Corporate\\AUSPort"), (std::vector<uint8_t>{0x34, 0x12}));
  ASSERT_TRUE(store.compact());
  std::vector<uint8_t> again;
  ASSERT_TRUE(store.serialize(again));
  EXPECT_EQ(again, file);
}

}  // namespace
