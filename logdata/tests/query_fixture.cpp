// Record sets over a table holding a column of every type.
#include "query_fixture.h"

namespace enginetest {

void QueryTest::SetUp() {
  Engine::SetUp();
  open();
  table_spec t;
  t.name = "logs";
  for (uint32_t type = 1; type <= 12; ++type) t.columns.list.push_back({"c" + std::to_string(type), int32_t(type), type, 0});
  ASSERT_EQ(db->create_table(t.build(), nullptr), 0);
}

record_set QueryTest::open_set(const char* sql, uint32_t flags) {
  harbelt_log2* q = nullptr;
  EXPECT_EQ(db->open_query(sql, flags, &q), 0);
  return record_set(q);
}

uint32_t QueryTest::add_dword(harbelt_log2* q, uint32_t value) {
  EXPECT_EQ(q->add_new(), 0);
  EXPECT_EQ(q->set_field(fid::dword, &value, 4), 0);
  uint32_t mark = 0;
  EXPECT_EQ(q->update(&mark), 0);
  return mark;
}

uint32_t QueryTest::dword_of(harbelt_log2* q) {
  uint32_t value = 0xDEADBEEF, size = 4;
  EXPECT_EQ(q->get_field(fid::dword, &value, &size), 0);
  return value;
}

}  // namespace enginetest
