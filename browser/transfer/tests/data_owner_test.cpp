// The state block's holders.
#include <gtest/gtest.h>

#include "data_owner.h"

namespace {

class counting_owner : public data_owner {
 public:
  bool on_data_change() override {
    ++changes;
    return true;
  }
  int changes = 0;
};

}  // namespace

TEST(DataOwner, SetDataCopiesAllEntriesAndReportsTheChange) {
  counting_owner owner;
  for (uint32_t entry : owner.data) EXPECT_EQ(entry, 0u);
  EXPECT_EQ(owner.peer, nullptr);
  uint32_t block[transfer_state_count];
  for (int i = 0; i < transfer_state_count; ++i) block[i] = i % 2 ? 2 : 0;
  owner.set_data(block);
  EXPECT_EQ(owner.changes, 1);
  for (int i = 0; i < transfer_state_count; ++i) EXPECT_EQ(owner.data[i], block[i]) << i;

  plugin_data_transfer sink;
  EXPECT_FALSE(sink.reserved_query());
  data_owner::copy_data(owner.data, sink.data);
  EXPECT_EQ(sink.data[15], 2u);
}
