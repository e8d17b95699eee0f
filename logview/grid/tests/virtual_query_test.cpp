// The one-record query: storing values, reading them by id and by index,
// and the operations it does not answer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "grid/virtual_query.h"

namespace {

// Checks virtual_query, which holds the values of a single record and hands them out through the
// log interface. Values are stored with set_field and read back by id or by index, where the index
// follows the order of first storing. The tests cover how much a read copies, what absent and
// empty values answer, and which calls are refused. The object's lifetime belongs to its owner,
// not to the reference count.
struct read_case {
  const char* name;
  uint32_t capacity;     // the caller's *size
  bool with_size;        // a size pointer is given
  uint32_t stored;       // bytes of the stored value
  uint32_t want_copied;  // bytes written into the buffer
};

// The size pointer carries the capacity in and the stored size out, so a caller with room for 4 of
// 10 bytes gets 4 and learns that 10 exist. A capacity of 0 means no limit, not no room. Without a
// size pointer at most 4 bytes are copied.
TEST(VirtualQuery, ReadsCopyAtMostTheCapacityAndReportTheSize) {
  const read_case cases[] = {
      {"no limit", 0, true, 10, 10},          {"capacity 4 of 10", 4, true, 10, 4},
      {"capacity above size", 32, true, 10, 10}, {"no size pointer: 4 bytes", 0, false, 10, 4},
      {"no size pointer, short value", 0, false, 2, 2}, {"empty value", 16, true, 0, 0},
  };
  for (const read_case& c : cases) {
    SCOPED_TRACE(c.name);
    virtual_query q;
    std::vector<uint8_t> value(c.stored);
    // The bytes count up from 1 and stay far from the 0xEE fill, so a byte that was not copied
    // cannot pass for one that was.
    for (uint32_t i = 0; i < c.stored; ++i) value[i] = static_cast<uint8_t>(i + 1);
    ASSERT_EQ(q.set_field(7, value.data(), c.stored), S_OK);
    // Both ways of reading must behave alike; the one stored field, id 7, sits at index 0.
    for (int by_index = 0; by_index < 2; ++by_index) {
      std::vector<uint8_t> buffer(64, 0xEE);
      uint32_t size = c.capacity;
      const int32_t r = by_index ? q.get_field_by_index(0, buffer.data(), c.with_size ? &size : nullptr)
                                 : q.get_field(7, buffer.data(), c.with_size ? &size : nullptr);
      EXPECT_EQ(r, S_OK);
      if (c.with_size) {
        EXPECT_EQ(size, c.stored);
      }
      for (uint32_t i = 0; i < c.want_copied; ++i) EXPECT_EQ(buffer[i], i + 1) << i;
      EXPECT_EQ(buffer[c.want_copied], 0xEE) << "nothing beyond what may be copied";
    }
  }
}

TEST(VirtualQuery, StoringAgainKeepsTheFirstIndexAndAbsentValuesAnswerFalse) {
  virtual_query q;
  const uint32_t a = 1, b = 2, c = 3;
  EXPECT_EQ(q.set_field(40, &a, 4), S_OK);
  EXPECT_EQ(q.set_field(9, &b, 4), S_OK);
  // Id 40 keeps index 0 although it is stored last, and the count stays at 2.
  EXPECT_EQ(q.set_field(40, &c, 4), S_OK);  // a new value at the first index
  EXPECT_EQ(q.field_count(), 2u);
  uint32_t out = 0, size = 4;
  EXPECT_EQ(q.get_field_by_index(0, &out, &size), S_OK);
  EXPECT_EQ(out, 3u);
  EXPECT_EQ(q.get_field_by_index(1, &out, &size), S_OK);
  EXPECT_EQ(out, 2u);

  // Absent: S_FALSE, the caller's size and buffer untouched.
  size = 77;
  out = 0xABCD;
  EXPECT_EQ(q.get_field(5, &out, &size), S_FALSE);
  EXPECT_EQ(q.get_field_by_index(2, &out, &size), S_FALSE);
  EXPECT_EQ(size, 77u);
  EXPECT_EQ(out, 0xABCDu);

  // Size 0 or no data: the field exists with an empty value.
  EXPECT_EQ(q.set_field(9, nullptr, 4), S_OK);
  size = 16;
  out = 0x5555;
  // An empty value answers S_OK with size 0, which sets it apart from an absent one, answered with
  // S_FALSE.
  EXPECT_EQ(q.get_field(9, &out, &size), S_OK);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(out, 0x5555u);
}

TEST(VirtualQuery, AnswersOnlyWhatReadingOneRecordNeeds) {
  auto* q = new virtual_query;
  harbelt_log* log = q;
  // Starts as non-null, so the null found afterwards must have been written by QueryInterface.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(log->QueryInterface(IID_IUnknown, &out), E_FAIL);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(log->AddRef(), 1u);
  EXPECT_EQ(log->Release(), 1u);
  EXPECT_EQ(log->Release(), 1u);  // nothing freed: the owner still holds it
  int open = 0;
  EXPECT_EQ(log->is_open(&open), S_OK);
  EXPECT_EQ(open, 1);
  EXPECT_EQ(log->is_open(nullptr), S_OK);
  int n = 0;
  uint32_t mark = 0;
  field_position position = nullptr;
  field_description description;
  // The calls run while the list is built, in the order written, all on the same object. A refused
  // call must have no effect on the next.
  const std::vector<std::pair<const char*, int32_t>> refused = {
      {"add_new", log->add_new()},
      {"edit", log->edit(1)},
      {"update", log->update(&mark)},
      {"cancel_update", log->cancel_update()},
      {"delete_record", log->delete_record(1)},
      {"get_record_count", log->get_record_count(&n)},
      {"get_field_count", log->get_field_count(&n)},
      {"get_first_field", log->get_first_field(&position)},
      {"get_next_field", log->get_next_field(&description, &position)},
      {"get_field_description", log->get_field_description(0, &description)},
      {"move_next", log->move_next()},
      {"move_prev", log->move_prev()},
      {"move_first", log->move_first()},
      {"move_last", log->move_last()},
      {"go_to_bookmark", log->go_to_bookmark(1)},
      {"get_bookmark", log->get_bookmark(&mark)},
      {"get_position", log->get_position(&n)},
      {"set_absolute_position", log->set_absolute_position(1)},
      {"move_relative", log->move_relative(1)},
      {"requery", log->requery()},
      {"set_open", log->set_open(1)},
      {"cancel", log->cancel()},
      {"get_field_by_name", log->get_field_by_name("x", &n, &mark)},
      {"set_field_by_index", log->set_field_by_index(0, &n, 4)},
  };
  for (const auto& [name, result] : refused) EXPECT_EQ(result, E_NOTIMPL) << name;
  const char text[] = "kept";
  q->set_field(1, text, sizeof text);
  // Release never frees the object, so this delete is what ends its life.
  delete q;  // the owner's delete frees every value (checked by the sanitizer build)
}

}  // namespace
