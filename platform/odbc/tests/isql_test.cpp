// The log as a person sees it through isql, unixODBC's own query tool:
// whole date-times, TOP n, and aggregates of dates shown as dates.
#include <stdio.h>

#include <string>

#include "hb_test.h"
#include "odbc_fixture.h"

using namespace odbctest;

namespace {

// isql's answer to the statements, one per line, in batch mode.
std::string isql(const std::string& statements, int* status) {
  const std::string input = hbtest::make_temp_dir("isql") + "/input.sql";
  hbtest::write_file(input, statements);
  // The data source name and the input path are quoted for the shell. Standard error is joined to
  // the output, so an error message from isql becomes part of the text compared.
  const std::string command = std::string("isql -b -v \"") + kDsn + "\" < '" + input + "' 2>&1";
  const hbtest::program_result ran = hbtest::run_shell(command);
  *status = ran.code;
  return ran.output;
}

TEST_F(Odbc, IsqlShowsWholeDatesTopAndDateAggregates) {
  // The shell's command -v ends with 0 only when it finds the program, so a machine without isql
  // skips the test instead of failing it.
  if (hbtest::run_shell("command -v isql > /dev/null 2>&1").code != 0)
    GTEST_SKIP() << "isql (package unixodbc) is not installed";
  open_new_database();
  ASSERT_EQ(exec("create table log1( k counter primary key, n integer, d datetime, x double )"), SQL_SUCCESS)
      << last_message;
  ASSERT_EQ(exec("insert into log1 (n, d, x) values (7, #7/14/2005 12:00:00#, 1.5)"), SQL_SUCCESS);
  // These are edge values for the display: the smallest 32-bit integer, whose 11 characters fill
  // its column, and a double with a three-digit exponent. The double is expected back ending in 8
  // and not 7, as the 17 digits of the nearest binary value.
  ASSERT_EQ(exec("insert into log1 (n, d, x) values (-2147483648, #12/31/2021 23:59:59#, -1.2345678901234567e-300)"),
            SQL_SUCCESS);
  // The literal has the month first and a 12-hour clock, so it must show as 2010-01-02 15:04:05.
  ASSERT_EQ(exec("insert into log1 (n, d, x) values (0, #1/2/2010 3:04:05 PM#, 0)"), SQL_SUCCESS);
  ASSERT_EQ(SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_COMMIT), SQL_SUCCESS);  // isql is another process
  struct Case {
    const char* sql;
    const char* shown;
  };
  // The texts are compared whole, so column widths, headings and the trailing counts matter too.
  // Half of three rows is 1.5, and the expected two rows show that TOP with PERCENT rounds up.
  // Leaving out n = 7 removes the 2005 row, so the smallest date is the one in 2010. An aggregate
  // without an alias is headed by its own text, min(d).
  const Case cases[] = {
      {"select k, n, d, x from log1",
       "+------------+------------+------------------------+-------------------------+\n"
       "| k          | n          | d                      | x                       |\n"
       "+------------+------------+------------------------+-------------------------+\n"
       "| 1          | 7          | 2005-07-14 12:00:00    | 1.5                     |\n"
       "| 2          | -2147483648| 2021-12-31 23:59:59    | -1.2345678901234568e-300|\n"
       "| 3          | 0          | 2010-01-02 15:04:05    | 0                       |\n"
       "+------------+------------+------------------------+-------------------------+\n"
       "SQLRowCount returns -1\n"
       "3 rows fetched\n"},
      {"select top 2 n, d from log1 order by d desc",
       "+------------+------------------------+\n"
       "| n          | d                      |\n"
       "+------------+------------------------+\n"
       "| -2147483648| 2021-12-31 23:59:59    |\n"
       "| 0          | 2010-01-02 15:04:05    |\n"
       "+------------+------------------------+\n"
       "SQLRowCount returns -1\n"
       "2 rows fetched\n"},
      {"select top 50 percent k from log1 order by k desc",
       "+------------+\n"
       "| k          |\n"
       "+------------+\n"
       "| 3          |\n"
       "| 2          |\n"
       "+------------+\n"
       "SQLRowCount returns -1\n"
       "2 rows fetched\n"},
      {"select min(d), max(log1.d) as latest from log1 where n <> 7",
       "+------------------------+------------------------+\n"
       "| min(d)                 | latest                 |\n"
       "+------------------------+------------------------+\n"
       "| 2010-01-02 15:04:05    | 2021-12-31 23:59:59    |\n"
       "+------------------------+------------------------+\n"
       "SQLRowCount returns -1\n"
       "1 rows fetched\n"},
  };
  for (const auto& c : cases) {
    int status = -1;
    // The added newline ends the statement, since isql takes one from each line of its input.
    EXPECT_EQ(isql(std::string(c.sql) + "\n", &status), c.shown) << c.sql;
    // The status is checked apart from the text, so a run that prints the right table but ends
    // with an error still fails.
    EXPECT_EQ(status, 0) << c.sql;
  }
}

}  // namespace
