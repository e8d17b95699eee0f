// Tables, columns and indexes made from descriptors: the statement texts,
// the trace lines, the cache and the settings after each change.
#include <string>
#include <vector>

#include "connection/column_types.h"
#include "engine_fixture.h"

namespace enginetest {
namespace {

// Fixture for the schema tests. Every test starts with an opened database and an empty statements
// list, then calls db and compares the recorded statements, the trace lines, the cached column
// order and the settings entries.
class SchemaTest : public Engine {
 protected:
  void SetUp() override {
    Engine::SetUp();
    open();
    // Cleared after open(), so the counts and positions that the tests check start at zero
    // whatever opening the database recorded.
    statements.clear();
  }

  // t1: key fld_1_1, dword fld_2_6, indexed dword fld_5_6.
  table_spec t1() {
    table_spec t;
    t.name = "t1";
    t.first_limit = 10;
    t.second_limit = 20;
    t.description = "Traffic log";
    // Each entry is caption, field id, type code and flags. The column name is built from the two
    // numbers, so {"Port", 5, 6, ...} becomes fld_5_6.
    t.columns.list = {{"Id", 1, 1, 0}, {"Bytes", 2, 6, 0}, {"Port", 5, 6, column_flag::indexed}};
    return t;
  }

  // Returns the cached column names in list order, which the tests compare as well. A table that
  // is not cached gives an empty vector, so the comparison fails without following a null pointer.
  std::vector<std::string> cached_columns(const char* table) {
    std::vector<std::string> names;
    raw_table_info* info = db->find_table(table);
    for (column_node* n = info ? info->columns.first : nullptr; n; n = n->next) names.push_back(n->data->name);
    return names;
  }

  // Searches the index list of the whole database, not of one table, and compares names with their
  // exact case. Index names carry the table name, as in t1_5, which keeps tables apart here.
  bool has_index(const std::string& name) {
    for (auto* n = db->index_names_list().first; n; n = n->next)
      if (name == n->data.c_str()) return true;
    return false;
  }
};

TEST_F(SchemaTest, CreateTableStatementCacheAndSettings) {
  table_spec spec = t1();
  table_node* node = nullptr;
  ASSERT_EQ(db->create_table(spec.build(), &node), 0);
  ASSERT_NE(node, nullptr);
  // One statement for the table and one for its only indexed column. The assert stops the test
  // here, before statements[1] is read from a shorter list.
  ASSERT_EQ(statements.size(), 2u);
  // Type 1 becomes the autoincrement column and the primary key although its flags are 0. The
  // descriptor has three columns; the fourth, fld_0_13, is the record size, which create_table
  // adds itself.
  EXPECT_EQ(statements[0],
            "create table t1( fld_1_1 autoincrement not null,fld_2_6 integer,fld_5_6 integer,fld_0_13 integer , "
            "primary key (fld_1_1 ) )");
  // The index is named after the table and the field id without the type: t1 and 5 give t1_5.
  EXPECT_EQ(statements[1], "CREATE INDEX t1_5 ON t1 ( fld_5_6 ASC )");
  EXPECT_TRUE(logged("Creating data table 't1'..."));
  EXPECT_TRUE(logged("Create data table 't1' success."));
  EXPECT_TRUE(logged("Creating index 'fld_5_6' on table 't1'..."));
  EXPECT_TRUE(logged("Create index 't1_5' success."));

  EXPECT_EQ(cached_columns("t1"), (std::vector<std::string>{"fld_1_1", "fld_2_6", "fld_5_6", "fld_0_13"}));
  EXPECT_EQ(std::string(node->data->description), "Traffic log");
  EXPECT_EQ(ini("PurgeTable", "t1"), "10, 20, Traffic log");
  // A column entry holds the caption and the flags as eight hex digits, so the indexed flag, 2,
  // reads 00000002. The key is the column name alone, so tables with an equal column share one
  // entry.
  EXPECT_EQ(ini("ColumnInfo", "fld_1_1"), "Id, 00000000");
  EXPECT_EQ(ini("ColumnInfo", "fld_5_6"), "Port, 00000002");
  EXPECT_EQ(ini("ColumnInfo", "fld_0_13"), "Record Size, 00000000");
  EXPECT_TRUE(has_index("t1_5"));

  // The catalogue and the settings give the same picture after a refill.
  ASSERT_EQ(db->create_list_table_cache(), 0);
  // The upper-case name must find the table created as t1, and FLD_5_6 below must find its column:
  // both lookups ignore case.
  raw_table_info* info = db->find_table("T1");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->first_limit, 10);
  EXPECT_EQ(info->second_limit, 20);
  EXPECT_EQ(std::string(info->description), "Traffic log");
  EXPECT_EQ(cached_columns("t1"), (std::vector<std::string>{"fld_1_1", "fld_2_6", "fld_5_6", "fld_0_13"}));
  raw_column_info* port = find_column(info, "FLD_5_6");
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(port->field_id, 5);
  // Types 6, 8 and 13 are all plain integer in SQL, so the SQL type can't tell them apart. The
  // code 6 is carried by the column name fld_5_6.
  EXPECT_EQ(port->type_code, 6u);
  EXPECT_EQ(port->flags, column_flag::indexed);
  EXPECT_EQ(std::string(port->caption), "Port");
  EXPECT_TRUE(has_index("t1_5"));

  // A second index request for the column does nothing.
  statements.clear();
  // Of the 3 descriptors only Port is flagged as indexed, and t1_5 is already in the index list.
  // An existing index counts as success, so repeated calls are harmless.
  EXPECT_EQ(db->create_indexes("t1", spec.columns.build(), 3), 0);
  EXPECT_TRUE(statements.empty());
}

TEST_F(SchemaTest, TableWithoutKeyOrColumns) {
  table_spec plain;
  plain.name = "Plain";
  plain.columns.list = {{"Text", 3, 9, 0}, {"When", 4, 11, 0}};
  // A null node pointer is allowed when the caller doesn't need the new cache entry.
  ASSERT_EQ(db->create_table(plain.build(), nullptr), 0);
  table_spec empty;
  empty.name = "empty";
  ASSERT_EQ(db->create_table(empty.build(), nullptr), 0);
  ASSERT_EQ(statements.size(), 2u);
  // The name Plain is lower-cased in the statement. With no type 1 column there is no primary key
  // clause, and with no indexed flag no second statement follows.
  EXPECT_EQ(statements[0], "create table plain( fld_3_9 memo,fld_4_11 timestamp,fld_0_13 integer )");
  // The record size column is added even to an empty descriptor, so the column list in the
  // statement is never empty.
  EXPECT_EQ(statements[1], "create table empty( fld_0_13 integer )");
  EXPECT_EQ(cached_columns("empty"), (std::vector<std::string>{"fld_0_13"}));
}

TEST_F(SchemaTest, UnknownTypeFailsBeforeAnyStatement) {
  table_spec bad;
  bad.name = "bad";
  bad.columns.list = {{"Odd", 3, 14, 0}};
  // Type 14 has no SQL text, so the statement can't be built. The call returns 1, and neither the
  // database nor the cache learns of the table.
  EXPECT_EQ(db->create_table(bad.build(), nullptr), 1);
  EXPECT_TRUE(statements.empty());
  EXPECT_EQ(db->find_table("bad"), nullptr);
  EXPECT_EQ(get_column_type_text(14), nullptr);
}

TEST_F(SchemaTest, MissingArguments) {
  table_spec spec = t1();
  table_descriptor* d = spec.build();
  // The count is far beyond the three real entries, so it has to be rejected before the column
  // array is walked.
  d->column_count = 0xFFFFFFFFu;
  EXPECT_EQ(db->create_table(d, nullptr), static_cast<int32_t>(E_INVALIDARG));
  EXPECT_EQ(db->create_table(nullptr, nullptr), static_cast<int32_t>(E_INVALIDARG));
  EXPECT_EQ(db->drop_table(nullptr), static_cast<int32_t>(E_INVALIDARG));
  EXPECT_EQ(db->add_columns(nullptr, nullptr, 1), static_cast<int32_t>(E_INVALIDARG));
  EXPECT_EQ(db->update_table(nullptr, nullptr, 3), static_cast<int32_t>(E_INVALIDARG));
  EXPECT_TRUE(statements.empty());
}

TEST_F(SchemaTest, AddAndDropColumns) {
  table_spec spec = t1();
  ASSERT_EQ(db->create_table(spec.build(), nullptr), 0);
  statements.clear();

  columns_spec more;
  more.list = {{"Name", 3, 9, 0}, {"Seen", 4, 11, column_flag::indexed | column_flag::age_column}};
  // Both columns go into one alter statement. The index for the flagged one follows, since its
  // column must exist first.
  ASSERT_EQ(db->add_columns(table("t1"), more.build(), 2), 0);
  ASSERT_EQ(statements.size(), 2u);
  EXPECT_EQ(statements[0], "alter table t1 add fld_3_9 memo,fld_4_11 timestamp");
  EXPECT_EQ(statements[1], "CREATE INDEX t1_4 ON t1 ( fld_4_11 ASC )");
  EXPECT_TRUE(logged("Creating data columns for table 't1'..."));
  EXPECT_TRUE(logged("Create data columns for table 't1' success."));
  // Indexed is 2 and age_column is 1, so the combined flags are stored as 00000003.
  EXPECT_EQ(ini("ColumnInfo", "fld_4_11"), "Seen, 00000003");
  // Added columns go to the end, after the record size column, which is last only in a newly
  // created table.
  EXPECT_EQ(cached_columns("t1"),
            (std::vector<std::string>{"fld_1_1", "fld_2_6", "fld_5_6", "fld_0_13", "fld_3_9", "fld_4_11"}));

  // An indexed column loses its index first.
  statements.clear();
  // These are field ids, not positions in the list: 5 is fld_5_6 and 3 is fld_3_9. The drop
  // statement keeps this order.
  int32_t ids[] = {5, 3};
  ASSERT_EQ(db->drop_columns(table("t1"), ids, 2), 0);
  ASSERT_EQ(statements.size(), 2u);
  EXPECT_EQ(statements[0], "DROP INDEX t1_5 on t1");
  EXPECT_EQ(statements[1], "alter table t1 drop fld_5_6,fld_3_9");
  EXPECT_TRUE(logged("Droping index 't1_5' on table 't1'..."));
  EXPECT_TRUE(logged("Drop index 't1_5' success."));
  EXPECT_TRUE(logged("Droping data columns for table 't1'..."));
  EXPECT_TRUE(logged("Drop data columns for table 't1' success."));
  EXPECT_EQ(ini("ColumnInfo", "fld_5_6"), "<none>");
  EXPECT_EQ(ini("ColumnInfo", "fld_3_9"), "<none>");
  EXPECT_FALSE(has_index("t1_5"));
  EXPECT_EQ(cached_columns("t1"), (std::vector<std::string>{"fld_1_1", "fld_2_6", "fld_0_13", "fld_4_11"}));

  // Refilling the cache must give the list just seen, which shows that the edited cache agrees
  // with the database.
  ASSERT_EQ(db->create_list_table_cache(), 0);
  EXPECT_EQ(cached_columns("t1"), (std::vector<std::string>{"fld_1_1", "fld_2_6", "fld_0_13", "fld_4_11"}));

  // An id that names no column changes nothing.
  statements.clear();
  // Column 2 exists and 77 does not. The ids are checked before anything is sent, so one bad id
  // also keeps the good column in place.
  int32_t unknown[] = {2, 77};
  EXPECT_EQ(db->drop_columns(table("t1"), unknown, 2), 1);
  EXPECT_TRUE(statements.empty());
}

TEST_F(SchemaTest, DropTableForgetsItsSettings) {
  table_spec spec = t1();
  ASSERT_EQ(db->create_table(spec.build(), nullptr), 0);
  table_spec other;
  other.name = "t2";
  // The same id and type as in t1, so both tables use the entry fld_2_6 in ColumnInfo.
  other.columns.list = {{"Bytes", 2, 6, 0}};
  ASSERT_EQ(db->create_table(other.build(), nullptr), 0);
  statements.clear();

  ASSERT_EQ(db->drop_table(table("t1")), 0);
  // Only the table is dropped by statement; its index t1_5 gets no DROP INDEX of its own.
  ASSERT_EQ(statements.size(), 1u);
  EXPECT_EQ(statements[0], "drop table t1");
  EXPECT_TRUE(logged("Dropping data table 't1'..."));
  EXPECT_TRUE(logged("Drop data table 't1' success."));
  EXPECT_EQ(db->find_table("t1"), nullptr);
  EXPECT_EQ(ini("PurgeTable", "t1"), "<none>");
  // Shared column entries go for every table.
  EXPECT_EQ(ini("ColumnInfo", "fld_2_6"), "<none>");
  EXPECT_NE(db->find_table("t2"), nullptr);
  ASSERT_EQ(db->create_list_table_cache(), 0);
  EXPECT_EQ(db->find_table("t1"), nullptr);
}

TEST_F(SchemaTest, UpdateTableDropsAddsAndRestoresRecordSize) {
  table_spec spec = t1();
  ASSERT_EQ(db->create_table(spec.build(), nullptr), 0);
  ASSERT_EQ(db->execute_sql("alter table t1 drop fld_0_13"), 0);
  // The refill rebuilds the cache without fld_0_13, so update_table starts from a table that lacks
  // its record size column.
  ASSERT_EQ(db->create_list_table_cache(), 0);
  statements.clear();

  // Flags 0: only the settings and missing indexes.
  table_spec same = t1();
  same.first_limit = 99;
  // With flags 0 the missing fld_0_13 is not restored either, and t1_5 still exists, so no
  // statement is needed.
  ASSERT_EQ(db->update_table(same.build(), nullptr, 0), 0);
  EXPECT_TRUE(statements.empty());
  EXPECT_EQ(ini("PurgeTable", "t1"), "99, 20, Traffic log");

  // Without fld_2_6, with a new fld_8_8: drop, add and the record size again.
  table_spec next = t1();
  next.columns.list = {{"Id", 1, 1, 0}, {"Port", 5, 6, column_flag::indexed}, {"Address", 8, 8, 0}};
  table_node* node = nullptr;
  ASSERT_EQ(db->update_table(next.build(), &node, 3), 0);
  // An update hands back the entry already in the cache for t1, not a second one.
  EXPECT_EQ(node, table("t1"));
  // The order is fixed: drops, then additions, then the record size column if it is absent. Port
  // keeps its index, so no index statement appears.
  EXPECT_EQ(statements, (std::vector<std::string>{"alter table t1 drop fld_2_6", "alter table t1 add fld_8_8 integer",
                                                  "alter table t1 add fld_0_13 integer"}));
  EXPECT_EQ(cached_columns("t1"), (std::vector<std::string>{"fld_1_1", "fld_5_6", "fld_8_8", "fld_0_13"}));

  // A table that is not cached yet is created.
  table_spec fresh;
  fresh.name = "fresh";
  fresh.columns.list = {{"Bytes", 2, 6, 0}};
  statements.clear();
  ASSERT_EQ(db->update_table(fresh.build(), nullptr, 3), 0);
  EXPECT_EQ(statements, (std::vector<std::string>{"create table fresh( fld_2_6 integer,fld_0_13 integer )"}));
}

TEST_F(SchemaTest, OverlongStatementIsRefusedNotCut) {
  table_spec spec;
  spec.name = "t";
  // A column such as "fld_100001_6 integer," takes 21 bytes, so 300 of them need about 6300, well
  // above the limit of 4096.
  for (int i = 1; i <= 300; ++i) spec.columns.list.push_back({"c", 100000 + i, 6, 0});
  EXPECT_EQ(db->create_table(spec.build(), nullptr), 1);
  EXPECT_TRUE(statements.empty());
  bool refused = false;
  for (const auto& line : log_texts())
    if (line.rfind("Error. Statement longer than 4096 bytes refused:", 0) == 0) refused = true;
  EXPECT_TRUE(refused);
  EXPECT_EQ(db->find_table("t"), nullptr);

  // "drop table " and 300 letters make only 311 bytes, so this refusal does not come from the 4096
  // byte limit.
  std::string long_name(300, 'n');
  EXPECT_NE(db->drop_table_statement(long_name.c_str(), nullptr), 0);
  EXPECT_TRUE(statements.empty());
}

TEST_F(SchemaTest, ExecuteSqlResults) {
  EXPECT_EQ(db->execute_sql("create table direct( fld_2_6 integer )"), 0);
  EXPECT_TRUE(logged("Executting direct 'create table direct( fld_2_6 integer )'..."));
  EXPECT_TRUE(logged("Execute direct 'create table direct( fld_2_6 integer )' success."));
  // A statement that touches no row returns 1, the same value as a failed one, so the result alone
  // can't tell the two apart.
  EXPECT_EQ(db->execute_sql("delete * from direct"), 1);  // no rows: SQL_NO_DATA
  EXPECT_EQ(db->execute_sql("select from nowhere"), 1);
  EXPECT_TRUE(logged("Execute direct failed."));
  EXPECT_TRUE(logged("Can't execute sql:'select from nowhere'. Error description:"));
}

}  // namespace
}  // namespace enginetest
