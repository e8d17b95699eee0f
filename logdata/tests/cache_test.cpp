// The table cache from the catalogue, completed from [PurgeTable] and
// [ColumnInfo]; the descriptors clients read it through.
#include <cstring>
#include <string>

#include "connection/column_types.h"
#include "engine_fixture.h"

namespace enginetest {
namespace {

class CacheTest : public Engine {
 protected:
  void SetUp() override {
    Engine::SetUp();
    open();
  }
};

TEST_F(CacheTest, SettingsCompleteTheCatalogue) {
  ASSERT_EQ(db->execute_sql("create table a( fld_3_9 memo, other integer, fld_4_11 timestamp )"), 0);
  ASSERT_EQ(db->execute_sql("create table b( fld_2_6 integer )"), 0);
  set_ini("PurgeTable", "a", "5, 7, kept text, with comma");
  set_ini("PurgeTable", "b", "9");
  set_ini("ColumnInfo", "fld_3_9", "Name, 00000003");
  set_ini("ColumnInfo", "fld_4_11", "When,   1A");
  set_ini("ColumnInfo", "other", "Other caption, 2");
  ASSERT_EQ(db->create_list_table_cache(), 0);

  raw_table_info* a = db->find_table("A");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->first_limit, 5);
  EXPECT_EQ(a->second_limit, 7);
  EXPECT_EQ(std::string(a->description), "kept text, with comma");
  raw_table_info* b = db->find_table("b");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->first_limit, 9);
  EXPECT_EQ(b->second_limit, 0);
  EXPECT_STREQ(b->description, "");

  raw_column_info* name = find_column(a, "fld_3_9");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->field_id, 3);
  EXPECT_EQ(name->type_code, 9u);
  EXPECT_STREQ(name->caption, "Name");
  EXPECT_EQ(name->flags, 3u);
  EXPECT_EQ(find_column(a, "fld_4_11")->flags, 0x1Au);
  EXPECT_NE(std::string(name->type_name), "");
  // A name without three parts keeps id -1 and type 0; caption and flags are read.
  raw_column_info* other = find_column(a, "other");
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->field_id, -1);
  EXPECT_EQ(other->type_code, 0u);
  EXPECT_STREQ(other->caption, "Other caption");
  EXPECT_EQ(other->flags, 2u);
  EXPECT_EQ(find_column_by_id(a, 4), find_column(a, "FLD_4_11"));
}

TEST_F(CacheTest, TableDescriptorFill) {
  ASSERT_EQ(db->execute_sql("create table logs( fld_2_6 integer, fld_3_9 memo )"), 0);
  set_ini("PurgeTable", "logs", "1, 2, d");
  set_ini("ColumnInfo", "fld_2_6", "Bytes, 00000000");
  set_ini("ColumnInfo", "fld_3_9", "Name, 00000002");
  ASSERT_EQ(db->create_list_table_cache(), 0);
  raw_table_info* logs = db->find_table("logs");
  ASSERT_NE(logs, nullptr);

  char name[4] = {'#', '#', '#', '#'};
  char caption1[16] = {}, caption2[3] = {};
  column_descriptor columns[2];
  columns[0].caption = caption1;
  columns[0].caption_size = sizeof caption1;
  columns[1].caption = caption2;
  columns[1].caption_size = sizeof caption2;
  table_descriptor d;
  d.name = name;
  d.name_size = sizeof name;
  d.zero_a = d.zero_b = 5;
  d.columns = columns;
  ASSERT_TRUE(fill_table_descriptor(logs, &d, table_flag::name | table_flag::columns | table_flag::limits));
  // A name longer than the buffer is cut and still terminated within it.
  EXPECT_EQ(std::string(name, 4), std::string("log\0", 4));
  EXPECT_EQ(d.zero_a, 0u);
  EXPECT_EQ(d.first_limit, 1);
  EXPECT_EQ(d.second_limit, 2);
  EXPECT_EQ(d.column_count, 2u);
  EXPECT_STREQ(caption1, "Bytes");
  EXPECT_EQ(std::string(caption2, 3), std::string("Na\0", 3));
  EXPECT_EQ(columns[1].field_id, 3);
  EXPECT_EQ(columns[1].type_code, 9u);
  EXPECT_EQ(columns[1].flags, 2u);
  EXPECT_FALSE(fill_table_descriptor(nullptr, &d, 7));
}

TEST_F(CacheTest, TableOfStatement) {
  struct row {
    const char* statement;
    const char* table;
  } rows[] = {
      {"select * from  logs where x = 1", "logs"},
      {"  /* note */ SELECT a FROM Logs", "Logs"},
      {"select a from ", ""},
      {"select a", ""},
      {"logs", "logs"},
      {"/* a */ /* b */ logs ", "logs"},
      {"/* open only logs", "/* open only logs"},
      {"", ""},
  };
  for (const auto& r : rows) EXPECT_STREQ(table_of_statement(r.statement).c_str(), r.table) << r.statement;
}

TEST_F(CacheTest, StatementCachesItsTableOnce) {
  ASSERT_EQ(db->execute_sql("create table late( fld_2_6 integer )"), 0);
  ASSERT_EQ(db->execute_sql("create index late_2 on late ( fld_2_6 asc )"), 0);
  set_ini("ColumnInfo", "fld_2_6", "Bytes, 00000002");
  EXPECT_EQ(db->find_table("late"), nullptr);
  db->cache_table_of_statement("select fld_2_6 from  late order by fld_2_6");
  raw_table_info* late = db->find_table("late");
  ASSERT_NE(late, nullptr);
  EXPECT_STREQ(find_column(late, "fld_2_6")->caption, "Bytes");
  EXPECT_TRUE(db->index_exists("late", 2));
  int before = db->tables().count;
  db->cache_table_of_statement("late");
  db->cache_table_of_statement("select x from nothing_here");
  EXPECT_EQ(db->tables().count, before);
}

TEST(ColumnTypes, TableRows) {
  struct row {
    uint32_t code;
    const char* text;
    bool fixed;
    uint32_t size;
  } rows[] = {{1, "AUTOINCREMENT NOT NULL", true, 4}, {2, "BYTE", true, 1}, {4, "SMALLINT", true, 2},
              {8, "INTEGER", true, 4}, {9, "MEMO", false, 0}, {10, "LONGBINARY", false, 0},
              {11, "TIMESTAMP", true, 8}, {12, "GUID", true, 16}, {13, "INTEGER", true, 4}};
  for (const auto& r : rows) {
    EXPECT_STREQ(get_column_type_text(r.code), r.text);
    bool fixed = !r.fixed;
    uint32_t size = 99;
    ASSERT_TRUE(get_column_binding(r.code, &fixed, &size));
    EXPECT_EQ(fixed, r.fixed);
    EXPECT_EQ(size, r.size);
  }
  EXPECT_EQ(get_column_type_text(0), nullptr);
  EXPECT_FALSE(get_column_binding(14, nullptr, nullptr));
  char name[32];
  format_column_name(name, sizeof name, 12, 6);
  EXPECT_STREQ(name, "fld_12_6");
}

}  // namespace
}  // namespace enginetest
