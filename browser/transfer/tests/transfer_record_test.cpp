// The channel's record: refused payloads, checked reads and tags.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <windows.h>

#include "transfer_record_io.h"

namespace {

transfer_record filled_record() {
  transfer_record r;
  std::memset(&r, 0xAB, sizeof r);
  return r;
}

}  // namespace

TEST(TransferRecord, HostOf259CharactersFillsThePayloadAnd260IsRefused) {
  transfer_record r = filled_record();
  std::string host(259, 'h');
  ASSERT_TRUE(
      write_transfer_record(&r, 7, 0x1234, host.c_str(), static_cast<DWORD>(host.size() + 1)));
  EXPECT_EQ(r.length, 260u);
  EXPECT_EQ(r.sender, 0x1234u);
  EXPECT_EQ(r.payload[259], 0);

  transfer_snapshot s;
  read_transfer_record(&r, &s);
  const char* text = nullptr;
  ASSERT_TRUE(snapshot_text(s, &text));
  EXPECT_EQ(std::string(text), host);

  const transfer_record before = r;
  std::string longer(260, 'x');
  EXPECT_FALSE(
      write_transfer_record(&r, 8, 1, longer.c_str(), static_cast<DWORD>(longer.size() + 1)));
  EXPECT_EQ(std::memcmp(&before, &r, sizeof r), 0)
      << "a refused payload leaves the record as it was";
  EXPECT_FALSE(write_transfer_record(&r, 8, 1, nullptr, 4));
}

TEST(TransferRecord, ReaderTakesOnlyWellFormedPayloads) {
  struct text_case {
    std::string bytes;
    bool taken;
  };
  const text_case texts[] = {
      {std::string("a.example\0", 10), true},
      {std::string("\0", 1), true},        // empty host: one NUL
      {std::string(), false},              // length 0
      {std::string("abc", 3), false},      // no NUL
      {std::string("ab\0c\0", 5), false},  // a NUL inside
      {std::string("ab\0\0", 4), false},   // two NULs at the end
  };
  for (const auto& c : texts) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    transfer_record r = filled_record();
    ASSERT_TRUE(
        write_transfer_record(&r, 1, 0, c.bytes.data(), static_cast<DWORD>(c.bytes.size())));
    transfer_snapshot s;
    read_transfer_record(&r, &s);
    const char* text = nullptr;
    EXPECT_EQ(snapshot_text(s, &text), c.taken);
  }

  transfer_record r = filled_record();
  const uint32_t value = 2;
  ASSERT_TRUE(write_transfer_record(&r, 1, 0, &value, 4));
  transfer_snapshot s;
  read_transfer_record(&r, &s);
  uint32_t got = 0;
  ASSERT_TRUE(snapshot_u32(s, &got));
  EXPECT_EQ(got, 2u);
  r.length = 5;
  read_transfer_record(&r, &s);
  EXPECT_FALSE(snapshot_u32(s, &got));
}

TEST(TransferRecord, LengthWrittenByAnotherProcessNeverReadsPastTheRecord) {
  transfer_record r = filled_record();
  r.length = 0xFFFFFFFF;
  transfer_snapshot s;
  read_transfer_record(&r, &s);
  const char* text = nullptr;
  uint32_t value = 0;
  EXPECT_FALSE(snapshot_text(s, &text));
  EXPECT_FALSE(snapshot_u32(s, &value));
  r.length = 261;
  read_transfer_record(&r, &s);
  EXPECT_FALSE(snapshot_text(s, &text));
}

TEST(TransferRecord, TagsCarryTheMessageAndACounterAndMatchTheirLParam) {
  transfer_tagger tagger(0xFFFF);
  const uint32_t first = tagger.next(WM_USER + 20);
  const uint32_t second = tagger.next(WM_USER + 20);
  EXPECT_EQ(first & 0xFFFF, static_cast<uint32_t>(WM_USER + 20));
  EXPECT_EQ(first >> 16, 0xFFFFu);
  EXPECT_EQ(second >> 16, 0u) << "the counter wraps within its 16 bits";
  EXPECT_NE(first, second);

  EXPECT_TRUE(transfer_tag_matches(first, static_cast<LPARAM>(first)));
  EXPECT_FALSE(transfer_tag_matches(second, static_cast<LPARAM>(first)));
  EXPECT_TRUE(transfer_tag_matches(second, 0)) << "an untagged sender's record is taken as is";

  const uint32_t process = process_tagger().next(WM_USER + 1);
  EXPECT_EQ(process >> 16, GetCurrentProcessId() & 0xFFFF);
}

TEST(TransferStates, TableAndPushOrderFollowTheChannel) {
  EXPECT_EQ(transfer_state_index(WM_USER + 2), 0);
  EXPECT_EQ(transfer_state_index(WM_USER + 9), 1);
  EXPECT_EQ(transfer_state_index(WM_USER + 4), 2);
  EXPECT_EQ(transfer_state_index(WM_USER + 3), 3);
  EXPECT_EQ(transfer_state_index(WM_USER + 31), 15);
  EXPECT_EQ(transfer_state_index(WM_USER + 20), -1);
  const UINT pushed[transfer_state_count] = {1026, 1027, 1028, 1033, 1034, 1035, 1036, 1037,
                                             1048, 1049, 1050, 1051, 1052, 1053, 1054, 1055};
  for (int i = 0; i < transfer_state_count; ++i)
    EXPECT_EQ(transfer_states[transfer_push_order[i]].message, pushed[i]) << i;
}
