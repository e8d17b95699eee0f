// The grid's statement: composition from the node's statement, its
// conditions and the sort column, and what the grid opens from hb_log.ini.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "grid/query_text.h"
#include "grid_fixture.h"
#include "hb_input.h"

namespace gridtest {
namespace {

// Checks the grid's SQL at two levels. The QueryComposition tests hand statement, conditions and
// sort column straight to grid_sql and compare the text that comes back, blanks included. The
// GridQuery tests write a node into the ini file, open a view on it, run the query and then read
// the statement, state and row count from the grid. Their row counts rest on the twenty rows and
// five fields that SetUp puts in place before a node is opened.
struct composition {
  const char* sql;
  std::vector<std::string> conditions;
  const char* sort;
  bool ascending;
  const char* expected;
};

// An existing where clause is wrapped in parentheses and becomes the first condition, so an "or"
// inside it cannot swallow the ones added after it. Empty conditions are skipped, and an empty
// sort column leaves out the order by. For names like fld_12_8 and fld_7_4 a negative value is
// shifted up by 2^32 or 65536 before sorting: -1 sorts as 4294967295 or 65535, above the
// non-negative values. fld_7_14, fld_7_8x and ab_8 show that the whole name must fit the pattern,
// not just its ending.
TEST(QueryComposition, Table) {
  const composition cases[] = {
      {"select * from conns", {}, "", false, "select * from conns"},
      {"select * from conns", {}, "fld_2_11", false, "select * from conns order by fld_2_11 desc"},
      {"select * from conns where fld_3_4 > 2", {"fld_5_9 like 'a%'", "", "fld_1_1 < 9"}, "fld_2_11", true,
       "select * from conns where  ( fld_3_4 > 2 )  and  ( fld_5_9 like 'a%' )  and  ( fld_1_1 < 9 )  "
       "order by fld_2_11 asc"},
      {"select * from conns", {"a = 1"}, "", false, "select * from conns where  ( a = 1 ) "},
      {"select * from conns", {}, "fld_12_8", false,
       "select * from conns order by iif(fld_12_8>=0,fld_12_8,4294967296+fld_12_8) desc"},
      {"select * from conns", {}, "fld_7_4", true,
       "select * from conns order by iif(fld_7_4>=0,fld_7_4,65536+fld_7_4) asc"},
      {"select * from conns", {}, "fld_7_14", true, "select * from conns order by fld_7_14 asc"},
      {"select * from conns", {}, "fld_7_8x", true, "select * from conns order by fld_7_8x asc"},
      {"select * from conns", {}, "ab_8", true, "select * from conns order by ab_8 asc"},
      // Statements that do not qualify are opened as they are.
      {"select * from a join b on a.x = b.x", {"c = 1"}, "fld_2_11", false, "select * from a join b on a.x = b.x"},
      {"select x from a group by x", {"c = 1"}, "x", false, "select x from a group by x"},
      {"select * from a order by y", {"c = 1"}, "x", false, "select * from a order by y"},
      {"select * from a where b in (select c from d where e = 1)", {"c = 1"}, "x", false,
       "select * from a where b in (select c from d where e = 1)"},
  };
  for (const composition& c : cases) {
    std::string out;
    // compose also answers true for the statements it leaves alone, so its result alone does not
    // tell whether conditions and sort column were used.
    EXPECT_TRUE(grid_sql::compose(c.sql, c.conditions, c.sort, c.ascending, out)) << c.sql;
    EXPECT_EQ(out, c.expected) << c.sql;
  }
}

TEST(QueryComposition, AStatementThatDoesNotFitIsRefused) {
  std::string out;
  // The condition is as long as a whole statement may be, so the select and the parentheses around
  // it push the result over the limit. The two lines after the first check pin the limit itself:
  // max_statement characters pass, one more is refused.
  const std::string condition(grid_sql::max_statement, 'x');
  EXPECT_FALSE(grid_sql::compose("select * from conns", {condition}, "", false, out));
  EXPECT_FALSE(grid_sql::compose(std::string(grid_sql::max_statement + 1, 'y'), {}, "", false, out));
  EXPECT_TRUE(grid_sql::compose(std::string(grid_sql::max_statement, 'y'), {}, "", false, out));
}

// The stored sort column ends up as bare text in the order by clause, where quoting cannot protect
// it. A blank, comma, semicolon, quote or parenthesis therefore disqualifies the name, and so does
// an empty one.
TEST(QueryComposition, StoredSortColumnsMustBePlainNames) {
  const std::pair<const char*, bool> names[] = {{"fld_2_11", true}, {"Time2", true}, {"", false},
                                                {"fld_2_11; drop table conns", false},
                                                {"fld_2_11 desc, (select 1)", false}, {"a'b", false}};
  for (const auto& [name, plain] : names) EXPECT_EQ(grid_sql::is_plain_column_name(name), plain) << name;
}

class GridQuery : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    const char* fields[][2] = {{"1", "\"Id\", VISIBLE, 50, TEXT_KEY"},
                               {"2", "\"Time\", VISIBLE, 120, TEXT_DATETIME"},
                               {"3", "\"Port\", VISIBLE, 60, TEXT_WORD, RULE_NUMBER"},
                               {"4", "\"Address\", VISIBLE, 100, TEXT_IPADDR"},
                               {"5", "\"Text\", VISIBLE, 120, TEXT_STRING, RULE_STRING"}};
    // The key is the field's number, which returns as the first number of the column name: field 3
    // is fld_3_4 in the statements below.
    for (const auto& f : fields) WritePrivateProfileStringA("Fields", f[0], f[1], ini_path().c_str());
    add_rows(20);
  }
  std::string ini(const char* section, const char* key) {
    // The buffer must hold the statement of over 4100 characters that FailuresSetTheirStates reads
    // back; a smaller one would cut it and fail the comparison.
    char value[8192] = {};
    // The default tells a missing key from one that is there but empty.
    GetPrivateProfileStringA(section, key, "<none>", value, sizeof value, ini_path().c_str());
    return value;
  }
};

TEST_F(GridQuery, ANodeWithoutSortFieldSortsByTheRecordTimeDescending) {
  node("Conns", {{"DataTable", "CONNS"}});
  test_view& v = open_view();
  open_and_wait(v);
  // The engine turns the table name into its select statement.
  EXPECT_EQ(v.grid.sql_text(),
            "select fld_1_1, fld_2_11, fld_3_4, fld_4_8, fld_5_9, fld_0_13 from conns order by fld_2_11 desc");
  EXPECT_EQ(v.grid.state(), view_state::open);
  EXPECT_EQ(v.grid.row_count(), 20);
  // The statement is written back as it was read.
  EXPECT_EQ(ini("Conns", "DataTable"), "CONNS");
}

// Mine has no DataTable of its own, so its statement comes from the parent Conns. The conditions
// follow in a fixed order: the parent's where clause, the selection's condition, then the node's
// filters by field.
TEST_F(GridQuery, UserFilterNodesComposeTheirFiltersAndSortColumn) {
  node("Conns", {{"DataTable", "select * from conns where fld_3_4 > 0"}, {"Childs", "Mine"},
                 {"CanAddFilter", "yes"}});
  node("Mine", {{"IsFilter", "yes"}, {"SortField", "fld_4_8"}, {"AscSort", "y"}});
  node("Mine\\Filter", {{"3", "{Enable:=1}{Values_0:=3}"}, {"5", "{Enable:=1}{Values_0:=row 10}"}});
  test_view& v = open_view("Mine", header_kind::user_filter);
  // Added before the query is opened, because the conditions are read when the statement is
  // composed.
  v.grid.selection_conditions().push_back({"fld_1_1 <> 4", 1, false});
  open_and_wait(v);
  const std::string sql = v.grid.sql_text();
  EXPECT_EQ(sql,
            "select * from conns where  ( fld_3_4 > 0 )  and  ( fld_1_1 <> 4 )  and  ( fld_3_4=3 )  and  "
            "( fld_5_9='row 10' )  order by iif(fld_4_8>=0,fld_4_8,4294967296+fld_4_8) asc");
  // Counts the fields with a filter, 3 and 5; the selection's condition on field 1 is not among
  // them.
  EXPECT_EQ(v.grid.filter_fields().count, 2);
  EXPECT_EQ(v.grid.state(), view_state::open);
  EXPECT_EQ(v.grid.row_count(), 1);
}

// The node's own order by keeps the statement from being extended. All twenty rows show that the
// selection's condition was left out, and the sort mark stays off because the grid did not choose
// the order.
TEST_F(GridQuery, StatementsThatDoNotQualifyIgnoreSortAndFilters) {
  node("Conns", {{"DataTable", "select * from conns order by fld_1_1"}, {"SortField", "fld_3_4"}});
  test_view& v = open_view();
  v.grid.selection_conditions().push_back({"fld_1_1 = 4", 1, true});
  open_and_wait(v);
  EXPECT_EQ(v.grid.sql_text(), "select * from conns order by fld_1_1");
  EXPECT_EQ(v.grid.row_count(), 20);
  EXPECT_FALSE(v.grid.show_sort_mark());
}

// The unusable name is dropped as a whole rather than trimmed to fld_3_4, and the sort falls back
// to the one used without a SortField.
TEST_F(GridQuery, AStoredSortColumnThatIsNoPlainNameIsNotUsed) {
  node("Conns", {{"DataTable", "select * from conns"}, {"SortField", "fld_3_4 desc; delete from conns"}});
  test_view& v = open_view();
  open_and_wait(v);
  EXPECT_EQ(v.grid.sql_text(), "select * from conns order by fld_2_11 desc");
  EXPECT_EQ(v.grid.row_count(), 20);
}

TEST_F(GridQuery, RecordLimits) {
  // Zero, negative and empty values all become -1, which fetches every row.
  const std::pair<const char*, int> limits[] = {{"5", 5}, {"0", -1}, {"-3", -1}, {"", -1}};
  for (const auto& [value, limit] : limits) {
    node("Conns", {{"DataTable", "conns"}, {"MaxRecordCount", value}});
    test_view& v = open_view();
    open_and_wait(v);
    EXPECT_EQ(v.grid.record_limit(), limit) << value;
    EXPECT_EQ(v.grid.row_count(), limit == -1 ? 20 : limit) << value;
    // Drops the view so that the next pass opens a new one on the rewritten node.
    view.reset();
  }
}

TEST_F(GridQuery, FailuresSetTheirStates) {
  struct failure {
    std::string table;
    int state;
  };
  const failure failures[] = {
      {"", view_state::no_statement},
      // Opened, then refused when the fetch thread executes it.
      {"select * from nowhere", view_state::closed},
      // Longer than a statement may be: never opened cut.
      {"select * from conns where fld_1_1 > 0" + std::string(4100, ' ') + " or 1 = 1", view_state::statement_error},
  };
  for (const failure& f : failures) {
    node("Conns", {{"DataTable", f.table.c_str()}});
    test_view& v = open_view();
    v.grid.open_query(false);
    // The unknown table is refused on the fetch thread, so the state is read after that thread has
    // ended and the pending messages have been handled.
    v.grid.wait_for_fetch_end();
    hbtest::pump();
    EXPECT_EQ(v.grid.state(), f.state) << f.table.size();
    // A failed open must leave the stored statement as it was, at its full length.
    EXPECT_EQ(ini("Conns", "DataTable"), f.table);
    view.reset();
  }
}

TEST_F(GridQuery, ColumnFlagsComeFromTheTable) {
  node("Conns", {{"DataTable", "conns"}});
  test_view& v = open_view();
  // -1 stands for "no answer": no open query here, an unknown column or an unknown table further
  // down. It must stay distinct from 0, which is a valid set of flags.
  EXPECT_EQ(v.grid.get_column_flags("conns", 2), -1);  // no open query yet
  open_and_wait(v);
  EXPECT_EQ(v.grid.get_column_flags("conns", 2), 1);
  EXPECT_EQ(v.grid.get_column_flags("conns", 3), 0);
  EXPECT_EQ(v.grid.get_column_flags("conns", 99), -1);
  EXPECT_EQ(v.grid.get_column_flags("nowhere", 2), -1);
}

TEST_F(GridQuery, TextLogNodesOpenNoStatement) {
  // With both keys present TxtFile wins, and the DataTable is not opened.
  node("Conns", {{"DataTable", "conns"}, {"TxtFile", "c:\\logs\\old.txt"}});
  test_view& v = open_view();
  EXPECT_FALSE(v.grid.open_query(false));
  EXPECT_EQ(v.grid.query(), nullptr);
  // Nor can its header sort it.
  DWORD style = 0;
  v.grid.adjust_list_style(style);
  EXPECT_EQ(style & LVS_NOSORTHEADER, static_cast<DWORD>(LVS_NOSORTHEADER));
}

TEST_F(GridQuery, SuspendedLogsOpenNothing) {
  node("Conns", {{"DataTable", "conns"}});
  test_view& v = open_view();
  // The flag is shared beyond this view, so it is put back at the end. The checks between are
  // EXPECTs, which go on after a failure and so still reach the reset.
  log_suspended() = true;
  EXPECT_FALSE(v.grid.open_query(false));
  EXPECT_EQ(v.grid.query(), nullptr);
  log_suspended() = false;
}

}  // namespace
}  // namespace gridtest
