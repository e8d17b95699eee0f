// The channel's section: created with its access lists, opened by a bar.
#include <gtest/gtest.h>

#include <string>

#include <hb_testing.h>
#include <windows.h>

#include "transfer_record_io.h"
#include "transfer_section.h"

namespace {

std::string dacl_of(HANDLE h) {
  char text[256] = {};
  if (!HbObjectDacl(h, text, sizeof text)) return "(none)";
  return text;
}

}  // namespace

TEST(TransferSection, ServerCreatesWithAccessListsAndABarReachesTheRecord) {
  shared_section server;
  ASSERT_TRUE(create_transfer_section(server, "tsec_channel"));
  EXPECT_EQ(server.size, 272u);
  EXPECT_EQ(dacl_of(server.mutex), transfer_mutex_access);

  shared_section bar;
  ASSERT_TRUE(open_transfer_section(bar, "tsec_channel"));
  auto* record = static_cast<transfer_record*>(bar.lock(250));
  ASSERT_NE(record, nullptr);
  const uint32_t value = 2;
  ASSERT_TRUE(write_transfer_record(record, 0x10402, 0x77, &value, 4));
  bar.unlock();

  auto* seen = static_cast<transfer_record*>(server.lock(250));
  ASSERT_NE(seen, nullptr);
  transfer_snapshot s;
  read_transfer_record(seen, &s);
  server.unlock();
  uint32_t got = 0;
  EXPECT_TRUE(snapshot_u32(s, &got));
  EXPECT_EQ(got, 2u);
  EXPECT_EQ(s.sender, 0x77u);

  // A second server finds the channel and opens it as it stands.
  shared_section second;
  ASSERT_TRUE(create_transfer_section(second, "tsec_channel"));
  EXPECT_NE(second.view, nullptr);
  second.close();
  bar.close();
  server.close();
}

TEST(TransferSection, BarWithoutServerOpensNothing) {
  shared_section bar;
  EXPECT_FALSE(open_transfer_section(bar, "tsec_missing"));
  EXPECT_EQ(bar.view, nullptr);
  EXPECT_EQ(bar.lock(250), nullptr);
}
