// The driver as users' own programs meet it: a pyodbc script, unixODBC's
// isql and iusql, and a Perl DBI program, each where Debian's package is
// present (the test says which is missing when one is).
#include <stdio.h>

#include <string>

#include <hb_testing.h>

#include "hb_test.h"
#include "odbc_fixture.h"

using namespace odbctest;

namespace {

// Runs whole client programs as child processes against the driver and compares what they print,
// character for character in most cases, with the expected text. A test writes its script or
// statement to a file in a temporary directory, runs the tool on it through the python, perl or
// isql helper, and gets back the output and the exit code. The scripts stand as raw strings before
// their tests, and their lines start with a label that tells which check went wrong. Tables made
// over the fixture's own connection must be committed before a child can see them. Two derived
// fixtures add a table named old to the new database.
class ClientScripts : public Odbc {
 protected:
  // The scripts create tables such as t, m and p without dropping them, and several tests use the
  // same names, so a test depends on starting with a new database.
  void SetUp() override {
    Odbc::SetUp();
    open_new_database();
  }
  // The output of a shell command run with this process's environment (the
  // machine root's data sources), standard error included.
  static std::string shell(const std::string& command, int* status) {
    // The redirection is appended after the whole command, so it also holds for commands that
    // already redirect their input. Errors a tool prints then land in the same text as its tables,
    // which is how the tests find an SQLSTATE.
    const hbtest::program_result ran = hbtest::run_shell(command + " 2>&1");
    *status = ran.code;
    return ran.output;
  }
  static bool installed(const std::string& check) {
    // Only the exit code decides, and both output streams are thrown away. "command -v isql" asks
    // the shell whether it can find the tool, while "perl -MDBD::ODBC -e 1" loads the module and
    // runs a program that does nothing.
    return hbtest::run_shell(check + " > /dev/null 2>&1").code == 0;
  }
  // How a pyodbc script of the test's own ran.
  static hbtest::program_result python(const char* script_text) {
    const std::string script = hbtest::make_temp_dir("pyodbc") + "/client.py";
    // The code -1 cannot pass the callers' check for 0, so a script that was not written stops the
    // test and its message is shown as the output.
    if (!hbtest::write_file(script, script_text)) return {-1, "the script could not be written"};
    return hbtest::run_pyodbc_script(script, HbRootPath());
  }
  // The output of a Perl program of the test's own.
  static std::string perl(const char* program, int* status) {
    const std::string script = hbtest::make_temp_dir("perl") + "/client.pl";
    // Here status is left as the caller set it. The callers start it at -1, so their check for 0
    // fails and shows this message; a new caller must do the same.
    if (!hbtest::write_file(script, program)) return "the script could not be written";
    return shell("perl '" + script + "'", status);
  }
  // The first character of shown picks the comparison. "[22012]" is searched for in the output, "|
  // 0          |\n" is compared with the data rows, and a text starting otherwise, such as "+---"
  // or "SQLRowCount returns 1\n", must equal the whole output.
  struct isql_case {
    const char* sql;
    // The whole table; its rows alone (from "|"); or, in brackets, the
    // state of the error.
    const char* shown;
  };
  // The lines of isql's table between its second rule and its third.
  static std::string isql_rows(const std::string& out) {
    std::string rows;
    // Counts the rules passed so far. A table is drawn as rule, header, rule, rows, rule, trailer,
    // so the header is met at 1, the data rows at 2, and "SQLRowCount returns -1" at 3, where it
    // is left out.
    size_t rule = 0;
    // A line is taken with its newline, and the next starts one past it. Text after the last
    // newline is ignored, and output without a table gives an empty string.
    for (size_t start = 0, at; (at = out.find('\n', start)) != std::string::npos; start = at + 1) {
      const std::string line = out.substr(start, at - start + 1);
      // rfind with position 0 can match at the start of the line only, so this is a test for the
      // prefix "+-". Data rows begin with "|" and cannot be taken for a rule.
      if (line.rfind("+-", 0) == 0) ++rule;
      else if (rule == 2) rows += line;
    }
    return rows;
  }
  // Each statement as isql shows it: its table, or the error's state.
  static void expect_isql(std::initializer_list<isql_case> cases) {
    // The checks are EXPECTs, so a wrong answer to one statement does not keep the later ones from
    // running. The cases still share one database: an update changes what the cases after it see,
    // so their order matters.
    for (const isql_case& c : cases) {
      int status = -1;
      const std::string out = isql(c.sql, &status);
      // For an expected error it is enough that the state occurs somewhere in the output, brackets
      // included. The wording of the message and the exit code of isql are not checked, and
      // continue passes over the comparisons meant for tables.
      if (c.shown[0] == '[') {
        EXPECT_NE(out.find(c.shown), std::string::npos) << c.sql << "\n" << out;
        continue;
      }
      // The comparison is exact, padding included, so a change of a column's display width shows
      // up here as well as a change of its value. The full output is printed on a mismatch even
      // when only the rows were compared.
      EXPECT_EQ(c.shown[0] == '|' ? isql_rows(out) : out, c.shown) << c.sql << "\n" << out;
      EXPECT_EQ(status, 0) << c.sql;
    }
  }
  // Statements that set a test's tables up through isql.
  static void isql_setup(std::initializer_list<const char*> statements) {
    // The statements run one after another, each in an isql process of its own, so a table must be
    // created earlier in the list than the rows put into it. A failure is reported with the
    // statement, and the rest still run.
    for (const char* statement : statements) {
      int status = -1;
      const std::string out = isql(statement, &status);
      EXPECT_EQ(status, 0) << statement << "\n" << out;
    }
  }
  // What isql shows for one statement.
  static std::string isql(const std::string& statement, int* status) {
    // The directory is made at the first call and kept for the life of the test process. The input
    // file in it is overwritten by the next statement, which works because shell waits for isql to
    // finish before it returns.
    static const std::string dir = hbtest::make_temp_dir("isql");
    const std::string input = dir + "/input.sql";
    // isql takes a line of its input as a statement, so the newline ends the statement, and a
    // statement passed here must not contain one itself.
    hbtest::write_file(input, statement + "\n");
    // In batch mode, -b, isql prints no prompts, which leaves output that can be compared exactly;
    // -v makes it describe errors, and the states are read from those. The quotes round the data
    // source name keep the shell from splitting it at a space.
    return shell(std::string("isql -b -v \"") + kDsn + "\" < '" + input + "'", status);
  }
};

// Cursor a keeps a select open after one fetch while cursor b inserts, creates a table and reads
// on the same connection, so "own" must show both rows. With n being 1 and 2, "computed" is count
// 2, sum 3, max 2, then 1 + 1 = 2, 1.5 * 2 = 3.0 and len 4. The text of "unicode" has 9
// characters, though it takes 17 bytes in UTF-8. fast_executemany is switched on for one batch
// only, which sends its rows as a parameter array.
const char* kPyodbcScript = R"PY(import datetime, decimal
import pyodbc
cn = pyodbc.connect("DSN=Harbelt Database", autocommit=True)
a, b = cn.cursor(), cn.cursor()
b.execute("create table v( k counter primary key, n integer, m text(50), c currency, d datetime )")
b.execute("insert into v (n) values (1)")
a.execute("select n from v")
a.fetchone()
b.execute("insert into v (n) values (2)")
print("own", b.execute("select n from v order by n").fetchall())
b.execute("create table w( x integer )")
print("new table", b.execute("select count(*) from w").fetchone()[0])
row = b.execute("select count(*), sum(n), max(n), 1 + 1, 1.5 * 2, len('abcd') from v").fetchone()
print("computed", [repr(x) for x in row], b.execute("select count(*) from v").fetchone()[0] > 1)
print("described", [(d[0], d[1].__name__, d[3]) for d in b.execute("select m, count(*) from v group by m").description])
b.execute("insert into v (n, m) values (3, 'Grüße 日本語')")
print("unicode", b.execute("select m, len(m) from v where n = 3").fetchone())
b.execute("insert into v (n, c) values (4, -99999999999.9999)")
b.execute("insert into v (n, c) values (5, 0.0001)")
b.fast_executemany = True
b.executemany("insert into v (n, c) values (?, ?)", [(6, decimal.Decimal("12.3456")), (7, decimal.Decimal("1.5"))])
b.fast_executemany = False
print("currency", b.execute("select c from v where c is not null order by n").fetchall())
print("where", b.execute("select n from v where c = 1.5").fetchall(), b.execute("select n from v where c = ?", decimal.Decimal("12.3456")).fetchall())
b.execute("insert into v (n, d) values (?, ?)", 8, datetime.datetime(2021, 1, 2, 7, 8, 9, 123000))
print("date", b.execute("select d from v where n = 8").fetchone()[0])
)PY";

// The script runs as one process and its output is compared as one text, so a print added to the
// script, or moved in it, needs the same change in the expected lines.
TEST_F(ClientScripts, PyodbcGetsWhatTheDriverPromises) {
  if (hbtest::pyodbc_missing()) GTEST_SKIP() << "python3-pyodbc is not installed (scripts/setup installs it)";
  const hbtest::program_result run = python(kPyodbcScript);
  ASSERT_EQ(run.code, 0) << run.output;
  // Rows are printed here as pyodbc's own row objects, "(1, )"; the scripts built on the prelude
  // turn them into tuples and print "(1,)". The currency rows follow n from 4 to 7, so the search
  // for 1.5 finds row 7 and the one for 12.3456 finds row 6. The date keeps its 123 milliseconds,
  // which Python prints as six digits.
  EXPECT_EQ(run.output,
            "own [(1, ), (2, )]\n"
            "new table 0\n"
            "computed ['2', '3', '2', '2', '3.0', '4'] True\n"
            "described [('m', 'str', 50), ('count(*)', 'int', 10)]\n"
            "unicode ('Grüße 日本語', 9)\n"
            "currency [(Decimal('-99999999999.9999'), ), (Decimal('0.0001'), ), (Decimal('12.3456'), ), "
            "(Decimal('1.5'), )]\n"
            "where [(7, )] [(6, )]\n"
            "date 2021-01-02 07:08:09.123000\n");
}

// The forms people write, as a pyodbc user writes them, with and without
// fast_executemany: each gives the right answer or an error pyodbc raises.
// The start of the pyodbc scripts of the forms people write: a connection,
// rows of a statement as tuples, and the state of an error pyodbc raises.
const char* kPyodbcFormsPrelude = R"PY(import datetime, decimal, locale
import pyodbc
cn = pyodbc.connect("DSN=Harbelt Database", autocommit=True)
c = cn.cursor()
def rows(sql, *params):
    try:
        return [tuple(r) for r in c.execute(sql, *params).fetchall()]
    except pyodbc.Error as e:
        return e.args[0]
def refused(run):
    try:
        run()
        return "kept"
    except pyodbc.Error as e:
        return e.args[0]
)PY";

// Row 6 of m holds 1 and the seven others 1.5, so all three forms of "where" count 7. In "range"
// the first three inserts of id 9 must be refused for the last select to find the one that was
// kept. "typed" asks for a description where a > 5 matches nothing, so the types cannot come from
// a value. "iif" reads the same rows in both orders, to show that the column's type does not hang
// on the row that comes first. The raw string is appended to the prelude at start-up, hence a
// std::string.
const std::string kPyodbcFormsScript = std::string(kPyodbcFormsPrelude) + R"PY(c.execute("create table m( id integer, c currency )")
c.execute("insert into m values (1, 1.5)")
c.execute("insert into m (id, c) values (2, 1.5)")
c.execute("insert into m (id, c) select 3, c from m where id = 1")
c.execute("insert into m values (?, ?)", 4, decimal.Decimal("1.5"))
c.fast_executemany = True
c.executemany("insert into m values (?, ?)", [(5, decimal.Decimal("1.5")), (6, decimal.Decimal("1"))])
c.executemany("insert into m (id, c) values (?, ?)", [(7, decimal.Decimal("1.5")), (8, 1.5)])
c.fast_executemany = False
print("currency", rows("select id, c from m order by id"))
print("where", rows("select count(*) from m where c = 1.5"), rows("select count(*) from m where c in (1.5)"),
      rows("select count(*) from m where c = ?", decimal.Decimal("1.5")))
print("arithmetic", rows("select c + 1, c * 2 from m where id = 1"))
c.execute("create table a( id integer, c currency )")
c.execute("insert into a values (1, 0.1)")
c.execute("insert into a values (2, 0.2)")
print("avg", rows("select avg(c), sum(c) from a"))
print("range", refused(lambda: c.execute("insert into m (id, c) values (9, 922337203685477.5808)")),
      refused(lambda: c.execute("insert into m (id, c) values (9, 1e15)")),
      refused(lambda: c.execute("insert into m (id, c) values (9, ?)", decimal.Decimal("1e15"))),
      refused(lambda: c.execute("insert into m (id, c) values (9, 99999999999.9999)")),
      rows("select c from m where id = 9"))
c.execute("create table t( a integer, name text(20) )")
c.execute("insert into t values (1, 'ann')")
c.execute("insert into t values (2, null)")
print("concatenate", rows("select 'x' & name, name & a from t order by a"))
print("divide", rows("select 7/2, a/2 from t order by a"))
print("operators", refused(lambda: c.execute("select 7\\2 from t")), refused(lambda: c.execute("select 2^3 from t")))
print("iif", rows("select a, iif(a=1, 1, 2.5) from t order by a"), rows("select a, iif(a=1, 1, 2.5) from t order by a desc"))
described = c.execute("select iif(a=1, null, 5), sum(a) from t where a > 5").description
print("typed", [d[1].__name__ for d in described], rows("select iif(a=1, null, 5) from t order by a"),
      rows("select sum(a) from t where a > 5"))
c.execute("create table s( a integer, m text(3), b byte )")
for fast in (False, True):
    c.fast_executemany = fast
    print("array", fast, refused(lambda: c.executemany("insert into s values (?, ?, ?)", [(1, "abc", 1), (2, "abcdef", 2)])),
          refused(lambda: c.executemany("insert into s (a, m, b) values (?, ?, ?)", [(3, "x", 1), (4, "y", 300)])),
          rows("select count(*) from s"))
c.execute("create table d( a integer, at datetime )")
c.executemany("insert into d values (?, ?)", [(1, datetime.datetime(2021, 1, 2, 7, 8, 9, 123000))])
c.fast_executemany = True
c.executemany("insert into d values (?, ?)", [(2, datetime.datetime(2021, 1, 2, 7, 8, 9, 456000)),
                                             (3, datetime.datetime(1800, 1, 1, 6, 0, 0))])
c.fast_executemany = False
print("dates", rows("select a, at from d order by at"))
print("date described", [d[2:6] for d in c.execute("select at from d").description])
print("date text", rows("select 'at ' & at, cstr(at) from d where a = 3"),
      rows("select 'at ' & ? from d where a = 3", datetime.datetime(2026, 12, 1, 8, 0)))
# Narrow mode: unixODBC widens the SQL text of SQLExecDirect by the locale's
# character set, so the script runs in a UTF-8 locale.
locale.setlocale(locale.LC_ALL, "C.UTF-8")
narrow = pyodbc.connect("DSN=Harbelt Database", autocommit=True)
narrow.setencoding(encoding="utf-8", ctype=pyodbc.SQL_CHAR)
narrow.setdecoding(pyodbc.SQL_CHAR, encoding="utf-8")
n = narrow.cursor()
n.execute("insert into t values (3, 'Grüße 日本')")
print("narrow", tuple(n.execute("select name, len(name) from t where a = 3").fetchone()))
)PY";

// The script catches the refusals it expects through the prelude's rows and refused and prints
// their state. An error outside those helpers ends Python with a nonzero code, and the test stops
// there with the output shown.
TEST_F(ClientScripts, PyodbcGetsTheRightAnswerOrAnError) {
  if (hbtest::pyodbc_missing()) GTEST_SKIP() << "python3-pyodbc is not installed (scripts/setup installs it)";
  const hbtest::program_result run = python(kPyodbcFormsScript.c_str());
  ASSERT_EQ(run.code, 0) << run.output;
  // The average of 0.1 and 0.2 is exactly 0.15 and 7/2 is 3.5, not 3. Joined with &, a null counts
  // as no text: row 2 gives 'x' and '2'. In "array False" one row of each refused batch stays,
  // which makes 2; "array True" adds none, so the count is still 2. Length 12 and buffer 6 are
  // bytes of UTF-16: six characters against the three of text(3). The size 23 is the length of
  // "2021-01-02 07:08:09.123", with 3 digits of fraction.
  EXPECT_EQ(run.output,
            "currency [(1, Decimal('1.5')), (2, Decimal('1.5')), (3, Decimal('1.5')), (4, Decimal('1.5')), "
            "(5, Decimal('1.5')), (6, Decimal('1')), (7, Decimal('1.5')), (8, Decimal('1.5'))]\n"
            "where [(7,)] [(7,)] [(7,)]\n"
            "arithmetic [(Decimal('2.5'), Decimal('3'))]\n"
            "avg [(Decimal('0.15'), Decimal('0.3'))]\n"
            "range 22003 22003 22003 kept [(Decimal('99999999999.9999'),)]\n"
            "concatenate [('xann', 'ann1'), ('x', '2')]\n"
            "divide [(3.5, 0.5), (3.5, 1.0)]\n"
            "operators 42000 42000\n"
            "iif [(1, 1.0), (2, 2.5)] [(2, 2.5), (1, 1.0)]\n"
            "typed ['int', 'int'] [(None,), (5,)] [(None,)]\n"
            // Row by row, pyodbc keeps the rows before the refused one; as an
            // array, none of them. An array's texts go in buffers of the
            // column's size, which pyodbc reads from SQLDescribeParam: it
            // refuses the text too long for them itself.
            "array False 22001 22003 [(2,)]\n"
            "array True String data, right truncation: length 12 buffer 6 22003 [(2,)]\n"
            "dates [(3, datetime.datetime(1800, 1, 1, 6, 0)), (1, datetime.datetime(2021, 1, 2, 7, 8, 9, 123000)), "
            "(2, datetime.datetime(2021, 1, 2, 7, 8, 9, 456000))]\n"
            "date described [(None, 23, 23, 3)]\n"
            "date text [('at 1/1/1800 6:00:00 AM', '1/1/1800 6:00:00 AM')] [('at 12/1/2026 8:00:00 AM',)]\n"
            "narrow ('Grüße 日本', 8)\n");
}

// isql (8-bit) and iusql (UTF-16, each byte of its input widened on its
// own): computed columns shown as numbers, currency exact, a too long text
// and a too large byte refused, a Unicode literal stored as its characters.
TEST_F(ClientScripts, IsqlAndIusqlGetWhatTheDriverPromises) {
  if (!installed("command -v isql") || !installed("command -v iusql"))
    GTEST_SKIP() << "isql or iusql (package unixodbc) is not installed";
  // This table is made over the fixture's own connection, not through isql. It gives k from a
  // counter, and text(5) and byte set the limits that the inserts below run into.
  ASSERT_EQ(exec("create table iq( k counter primary key, m text(5), c currency, b byte )"), SQL_SUCCESS);
  ASSERT_EQ(SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_COMMIT), SQL_SUCCESS);  // isql is another process
  const std::string dir = hbtest::make_temp_dir("isql");
  // Does what the isql helper does, with the tool's name as a parameter so that iusql takes the
  // same path. Its input file is reused for each statement, one after the other.
  auto run = [&](const char* tool, const std::string& statement, int* status) {
    const std::string input = dir + "/input.sql";
    hbtest::write_file(input, statement + "\n");
    return shell(std::string(tool) + " -b -v \"" + kDsn + "\" < '" + input + "'", status);
  };
  int status = -1;
  run("isql", "insert into iq (m, c, b) values ('abc', -99999999999.9999, 255)", &status);
  EXPECT_EQ(status, 0);
  // The whole output is compared here, trailer included. The currency must come back with all its
  // digits, since -99999999999.9999 has 15 of them, and 1.5 * 2 is shown as 3, without a fraction.
  EXPECT_EQ(run("isql", "select count(*), 1.5 * 2, c from iq", &status),
            "+------------+-------------------------+----------------------+\n"
            "| count(*)   | 1.5 * 2                 | c                    |\n"
            "+------------+-------------------------+----------------------+\n"
            "| 1          | 3                       | -99999999999.9999    |\n"
            "+------------+-------------------------+----------------------+\n"
            "SQLRowCount returns -1\n"
            "1 rows fetched\n");
  // Six characters do not go into text(5), and 300 is above 255, the largest byte, which the first
  // insert stored. Both must be refused rather than cut or wrapped round.
  EXPECT_NE(run("isql", "insert into iq (m) values ('abcdef')", &status).find("[22001]"), std::string::npos);
  EXPECT_NE(run("isql", "insert into iq (b) values (300)", &status).find("[22003]"), std::string::npos);
  // The text is 5 characters but 11 bytes in UTF-8: 2 + 3 + 3 + 1 + 2. iusql widens each byte to a
  // unit of its own, so the driver receives 11 units and must join them again; counted as they
  // come, they would not fit text(5).
  const std::string wide = run("iusql", "insert into iq (m) values ('Ω日本 ä')", &status);
  EXPECT_EQ(status, 0) << wide;
  // The row is read back over the fixture's connection, so the check is of what was stored and not
  // of how iusql would show it. It is found by k = 2, which also shows that the two refused
  // inserts used up no counter value.
  SQLHSTMT h = new_stmt();
  ASSERT_EQ(SQLExecDirect(h, (SQLCHAR*)"select m, len(m) from iq where k = 2", SQL_NTS), SQL_SUCCESS)
      << diag(SQL_HANDLE_STMT, h);
  ASSERT_EQ(SQLFetch(h), SQL_SUCCESS);
  char text[32] = {0};
  SQLINTEGER length = 0;
  SQLLEN ind = 0;
  SQLGetData(h, 1, SQL_C_CHAR, text, sizeof text, &ind);
  SQLGetData(h, 2, SQL_C_SLONG, &length, 0, &ind);
  EXPECT_STREQ(text, "Ω日本 ä");
  // A length of 5 shows that len counts characters; the same text fills 11 bytes of the buffer
  // read above.
  EXPECT_EQ(length, 5);
  SQLFreeHandle(SQL_HANDLE_STMT, h);
}

// The forms people write, through isql: each statement's table as isql
// draws it, or the state of the error it reports.
TEST_F(ClientScripts, IsqlGetsTheRightAnswerOrAnError) {
  if (!installed("command -v isql")) GTEST_SKIP() << "isql (package unixodbc) is not installed";
  // All of these go through isql itself. Row 3 of m is copied from row 1 by an insert with a
  // select, so three rows hold 1.5 and their sum, checked below, is 4.5. The null name in t is
  // there for the joining of texts.
  isql_setup({"create table m( id integer, c currency )", "insert into m values (1, 1.5)",
        "insert into m (id, c) values (2, 1.5)", "insert into m (id, c) select 3, c from m where id = 1",
        "create table a( id integer, c currency )", "insert into a values (1, 0.1)", "insert into a values (2, 0.2)",
        "create table t( a integer, name text(20) )", "insert into t values (1, 'ann')",
        "insert into t values (2, null)", "create table d( a integer, at datetime )",
        "insert into d values (1, #1/2/2021 7:08:09#)"});
  // A date with milliseconds, as a parameter gives it.
  SQLHSTMT p = new_stmt();
  ASSERT_EQ(SQLPrepare(p, (SQLCHAR*)"insert into d values (2, ?)", SQL_NTS), SQL_SUCCESS);
  // ODBC gives the fraction in billionths of a second, so 123000000 is 123 milliseconds. The other
  // row of d has no fraction, and the two are expected to print as "07:08:09" and "07:08:09.123".
  SQL_TIMESTAMP_STRUCT at{2021, 1, 2, 7, 8, 9, 123000000};
  // The binding keeps the address of at, and the value is read when the statement is executed, so
  // at must stay alive until then. 23 and 3 are the length of a timestamp with milliseconds and
  // its digits after the point.
  ASSERT_EQ(SQLBindParameter(p, 1, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 23, 3, &at, 0, nullptr),
            SQL_SUCCESS);
  ASSERT_EQ(SQLExecute(p), SQL_SUCCESS) << diag(SQL_HANDLE_STMT, p);
  SQLFreeHandle(SQL_HANDLE_STMT, p);
  ASSERT_EQ(SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_COMMIT), SQL_SUCCESS);  // isql is another process
  // isql speaks ODBC 2, so the driver manager shows 42000 as 37000.
  expect_isql({
      {"select count(*), sum(c) from m where c = 1.5",
       "+------------+----------------------+\n"
       "| count(*)   | sum(c)               |\n"
       "+------------+----------------------+\n"
       "| 3          | 4.5                  |\n"
       "+------------+----------------------+\n"
       "SQLRowCount returns -1\n"
       "1 rows fetched\n"},
      {"select c + 1, c * 2 from m where id = 3",
       "+----------------------+----------------------+\n"
       "| c + 1                | c * 2                |\n"
       "+----------------------+----------------------+\n"
       "| 2.5                  | 3                    |\n"
       "+----------------------+----------------------+\n"
       "SQLRowCount returns -1\n"
       "1 rows fetched\n"},
      {"select avg(c) from a",
       "+----------------------+\n"
       "| avg(c)               |\n"
       "+----------------------+\n"
       "| 0.15                 |\n"
       "+----------------------+\n"
       "SQLRowCount returns -1\n"
       "1 rows fetched\n"},
      {"insert into m (id, c) values (9, 922337203685477.5808)", "[22003]"},
      {"insert into m (id, c) values (9, 1e15)", "[22003]"},
      {"select 7/2, a/2 from t order by a",
       "+-------------------------+-------------------------+\n"
       "| 7/2                     | a/2                     |\n"
       "+-------------------------+-------------------------+\n"
       "| 3.5                     | 0.5                     |\n"
       "| 3.5                     | 1                       |\n"
       "+-------------------------+-------------------------+\n"
       "SQLRowCount returns -1\n"
       "2 rows fetched\n"},
      {"select 7\\2 from t", "[37000]"},
      {"select 2^3 from t", "[37000]"},
      {"select a, iif(a=1, 1, 2.5) from t order by a desc",
       "+------------+-------------------------+\n"
       "| a          | iif(a=1, 1, 2.5)        |\n"
       "+------------+-------------------------+\n"
       "| 2          | 2.5                     |\n"
       "| 1          | 1                       |\n"
       "+------------+-------------------------+\n"
       "SQLRowCount returns -1\n"
       "2 rows fetched\n"},
      {"select iif(a=1, null, 5) from t order by a",
       "+------------------+\n"
       "| iif(a=1, null, 5)|\n"
       "+------------------+\n"
       "|                  |\n"
       "| 5                |\n"
       "+------------------+\n"
       "SQLRowCount returns -1\n"
       "2 rows fetched\n"},
      {"select at from d order by a",
       "+------------------------+\n"
       "| at                     |\n"
       "+------------------------+\n"
       "| 2021-01-02 07:08:09    |\n"
       "| 2021-01-02 07:08:09.123|\n"
       "+------------------------+\n"
       "SQLRowCount returns -1\n"
       "2 rows fetched\n"},
  });
  // & joins texts; its column is as wide as a text of 255 characters.
  int status = -1;
  // The padding would make the exact table very wide, so pieces of it are searched for instead:
  // the header, then the start of each row.
  const std::string joined = isql("select 'x' & name from t order by a", &status);
  EXPECT_NE(joined.find("| 'x' & name "), std::string::npos) << joined;
  EXPECT_NE(joined.find("| xann "), std::string::npos) << joined;
  // This is the row whose name is null: & takes the null as no text and leaves 'x'. The spaces
  // after x are part of the search, since without them the row "xann" would match too.
  EXPECT_NE(joined.find("| x    "), std::string::npos) << joined;
}

// A Perl DBI program keeps a select open while it writes, as such programs
// do: its later reads see each change, and the limits hold.
const char* kPerlScript = R"PL(use strict; use warnings; use DBI;
my $dbh = DBI->connect("dbi:ODBC:DSN=Harbelt Database", "", "", { RaiseError => 1, PrintError => 0, AutoCommit => 1 });
$dbh->do("create table p( k counter primary key, n integer, m text(20), c currency )");
$dbh->do("insert into p (n) values (1)");
my $open = $dbh->prepare("select n from p");
$open->execute;
my @first = $open->fetchrow_array;
my $insert = $dbh->prepare("insert into p (n, m, c) values (?, ?, ?)");
$insert->execute(2, "Gr\x{fc}\x{df}e", "12.3456");
my $rows = $dbh->selectall_arrayref("select n, len(m), c from p order by n");
print join(";", map { join(",", map { defined $_ ? $_ : "null" } @$_) } @$rows), "\n";
$dbh->do("create table q( x integer )");
print "new table ", $dbh->selectrow_array("select count(*) from q"), "\n";
print "count ", $dbh->selectrow_array("select count(*) from p") + 0, "\n";
eval { $dbh->do("insert into p (m) values ('" . ("x" x 21) . "')") };
print "too long ", $dbh->state, "\n";
$open->finish;
)PL";

// The select on p is left open after its first row for the whole script and finished at the end,
// so the inserts, the new table and the counts all run beside an open cursor.
TEST_F(ClientScripts, PerlDbiWritesWhileASelectIsOpen) {
  if (!installed("perl -MDBD::ODBC -e 1")) GTEST_SKIP() << "DBD::ODBC (package libdbd-odbc-perl) is not installed";
  int status = -1;
  const std::string out = perl(kPerlScript, &status);
  EXPECT_EQ(status, 0) << out;
  // Row 1 was given n alone, so its length and currency are undefined in Perl and printed as null.
  // The text of row 2, written with \x{fc} and \x{df}, has 5 characters. The last insert sends 21
  // letters to text(20); it fails inside the eval, so the program goes on and prints the state.
  EXPECT_EQ(out,
            "1,null,null;2,5,12.3456\n"
            "new table 0\n"
            "count 2\n"
            "too long 22001\n");
}

// The forms people write, through Perl DBI: each gives the right answer or
// an error DBI raises (its state read after the eval).
// The start of the Perl programs of the forms people write: a connection,
// rows of a statement as "a,b;c,d", and the state of an error DBI raises.
const char* kPerlFormsPrelude = R"PL(use strict; use warnings; use utf8; use DBI;
my $dbh = DBI->connect("dbi:ODBC:DSN=Harbelt Database", "", "", { RaiseError => 1, PrintError => 0, AutoCommit => 1 });
sub rows { my ($sql, @p) = @_; my $r = eval { $dbh->selectall_arrayref($sql, undef, @p) };
  return $dbh->state unless $r;
  return join(";", map { join(",", map { defined $_ ? $_ : "null" } @$_) } @$r); }
sub refused { my ($run) = @_; eval { $run->(); 1 } and return "kept"; return $dbh->state; }
)PL";

// DBI raises an error as an exception; the prelude's eval catches it and hands on the state, so a
// refusal becomes a word in the output. All five rows of m hold 1.5, given as literals, by a
// select from m, as a text parameter and as a number, and each form of "where" must find all five.
// odbc_array_operations makes execute_array send its rows as one parameter array, with one list of
// values for each column.
const std::string kPerlFormsScript = std::string(kPerlFormsPrelude) + R"PL($dbh->do("create table m( id integer, c currency )");
$dbh->do("insert into m values (1, 1.5)");
$dbh->do("insert into m (id, c) values (2, 1.5)");
$dbh->do("insert into m (id, c) select 3, c from m where id = 1");
$dbh->do("insert into m values (?, ?)", undef, 4, "1.5");
$dbh->do("insert into m (id, c) values (?, ?)", undef, 5, 1.5);
print "currency ", rows("select id, c from m order by id"), "\n";
print "where ", rows("select count(*) from m where c = 1.5"), " ", rows("select count(*) from m where c in (1.5)"), " ",
  rows("select count(*) from m where c = ?", "1.5"), "\n";
print "arithmetic ", rows("select c + 1, c * 2 from m where id = 1"), "\n";
$dbh->do("create table a( id integer, c currency )");
$dbh->do("insert into a values (1, 0.1)");
$dbh->do("insert into a values (2, 0.2)");
print "avg ", rows("select avg(c), sum(c) from a"), "\n";
print "range ", refused(sub { $dbh->do("insert into m (id, c) values (9, 922337203685477.5808)") }), " ",
  refused(sub { $dbh->do("insert into m (id, c) values (9, 1e15)") }), " ",
  refused(sub { $dbh->do("insert into m (id, c) values (9, ?)", undef, "1e15") }), "\n";
$dbh->do("create table t( a integer, name text(20) )");
$dbh->do("insert into t values (1, 'ann')");
$dbh->do("insert into t values (2, null)");
print "concatenate ", rows("select 'x' & name, name & a from t order by a"), "\n";
print "divide ", rows("select 7/2, a/2 from t order by a"), "\n";
print "operators ", refused(sub { $dbh->selectall_arrayref("select 7\\2 from t") }), " ",
  refused(sub { $dbh->selectall_arrayref("select 2^3 from t") }), "\n";
print "iif ", rows("select a, iif(a=1, 1, 2.5) from t order by a"), " ", rows("select a, iif(a=1, 1, 2.5) from t order by a desc"), "\n";
print "typed ", rows("select iif(a=1, null, 5) from t order by a"), " ", rows("select sum(a) from t where a > 5"), "\n";
$dbh->do("create table s( a integer, m text(3), b byte )");
$dbh->{odbc_array_operations} = 1;
my $insert = $dbh->prepare("insert into s values (?, ?, ?)");
print "array ", refused(sub { $insert->execute_array({}, [1, 2], ["abc", "abcdef"], [1, 2]) }), " ",
  refused(sub { $insert->execute_array({}, [3, 4], ["x", "y"], [1, 300]) }), " ", rows("select count(*) from s"), "\n";
$dbh->do("create table d( a integer, at datetime )");
$dbh->do("insert into d values (?, ?)", undef, 1, "2021-01-02 07:08:09.123");
$dbh->do("insert into d values (2, #1/2/2021 7:08:09#)");
print "dates ", rows("select a, at from d order by at"), "\n";
my $sth = $dbh->prepare("select at from d");
$sth->execute;
print "date described ", $sth->{PRECISION}[0], ",", $sth->{SCALE}[0], "\n";
$sth->finish;
)PL";

// An exception outside the prelude's helpers ends Perl with a nonzero code. Both checks are
// EXPECTs, so the text is then compared as well, which shows how far the program got.
TEST_F(ClientScripts, PerlDbiGetsTheRightAnswerOrAnError) {
  if (!installed("perl -MDBD::ODBC -e 1")) GTEST_SKIP() << "DBD::ODBC (package libdbd-odbc-perl) is not installed";
  int status = -1;
  const std::string out = perl(kPerlFormsScript.c_str(), &status);
  EXPECT_EQ(status, 0) << out;
  // DBI prints numbers as bare text, so 1 stands where pyodbc shows 1.0. Of the arrays, (1, "abc",
  // 1) and (3, "x", 1) would fit on their own, but they go with the refused rows beside them, and
  // the count is 0. The dates are sorted by time, so row 2, without a fraction, comes before row 1
  // with its 123 milliseconds.
  EXPECT_EQ(out,
            "currency 1,1.5;2,1.5;3,1.5;4,1.5;5,1.5\n"
            "where 5 5 5\n"
            "arithmetic 2.5,3\n"
            "avg 0.15,0.3\n"
            "range 22003 22003 22003\n"
            "concatenate xann,ann1;x,2\n"
            "divide 3.5,0.5;3.5,1\n"
            "operators 42000 42000\n"
            "iif 1,1;2,2.5 2,2.5;1,1\n"
            "typed null;5 null\n"
            "array 22001 22003 0\n"
            "dates 2,2021-01-02 07:08:09;1,2021-01-02 07:08:09.123\n"
            "date described 23,3\n");
}

// The text rules and the catalogue's answers as a pyodbc user meets them:
// texts ignoring case for every letter, like patterns written and given as
// parameters, a GUID in lower case, a text key, and what the catalogue says.
const std::string kPyodbcTextScript = std::string(kPyodbcFormsPrelude) + R"PY(c.execute("create table p( k counter primary key, path text(60), n integer, g guid )")
c.executemany("insert into p (path, n) values (?, ?)",
              [("C:\\Apps\\Mail.exe", 1), ("c:\\apps\\mail.exe", 2), ("Grüße", 3), ("B1", 4), ("a2", 5),
               ("a#c", 6), ("a5c", 7), ("a*c", 8), ("a%c", 9)])
c.execute("insert into p (n, g) values (10, {guid {0A0B0C0D-1111-2222-3333-444455556666}})")
print("equal", rows("select count(*) from p where path = 'c:\\APPS\\mail.exe'"),
      rows("select count(*) from p where path = ?", "C:\\apps\\MAIL.EXE"),
      rows("select count(*) from p where path in ('C:\\APPS\\MAIL.EXE')"),
      rows("select count(*) from p where path <> 'C:\\APPS\\MAIL.EXE'"))
print("grouped", rows("select count(*) from p where n < 3 group by path"),
      rows("select count(*) from (select distinct path from p where n < 3)"))
print("sorted", rows("select path from p where n in (4, 5) order by path"),
      rows("select min(path), max(path) from p where n in (4, 5)"))
print("unicode", rows("select n from p where path = 'GRÜßE'"), rows("select ucase(path), lcase(path) from p where n = 3"),
      rows("select n from p where path like 'GRÜ*'"))
print("like", rows("select n from p where path like ? order by n", "a*"), rows("select n from p where path like 'a#c'"),
      rows("select n from p where path like '[!a-b]*' order by n"), rows("select n from p where path like 'a[*]c'"),
      rows("select n from p where path like ?", "a%c"), rows("select n from p where path like 'a[c'"))
print("guid", rows("select n from p where g = ?", "{0a0b0c0d-1111-2222-3333-444455556666}"))
c.execute("create table u( name text(10) primary key )")
c.execute("insert into u values ('x')")
print("key", refused(lambda: c.execute("insert into u values ('X')")), rows("select name from u where name = 'X'"))
c.execute("create table cat( l long, d double, s short, b byte, t text(3), bin binary(16) )")
print("columns", [(r.column_name, r.type_name, r.column_size) for r in c.columns(table="cat")])
print("statistics", [(r.index_name, r.column_name) for r in c.statistics("u") if r.index_name])
print("binary", refused(lambda: c.execute("insert into cat (bin) values (?)", bytes(17))),
      refused(lambda: c.execute("insert into cat (bin) values (?)", bytes(16))))
)PY";

// The table p of this script has ten rows, n from 1 to 10. Row 10 has a GUID and no path, so its
// path is null and takes part in none of the comparisons of texts, not even in <>.
TEST_F(ClientScripts, PyodbcMeetsTheTextRulesAndTheCatalogue) {
  if (hbtest::pyodbc_missing()) GTEST_SKIP() << "python3-pyodbc is not installed (scripts/setup installs it)";
  const hbtest::program_result run = python(kPyodbcTextScript.c_str());
  ASSERT_EQ(run.code, 0) << run.output;
  // Rows 1 and 2 differ in case only, so they are equal, and <> finds 7 of 10, the null left out.
  // 'a2' sorts before 'B1', which an order by bytes would turn round. In patterns # is a digit, so
  // 'a#c' finds a5c, row 7, and not the text a#c; '[!a-b]*' leaves out B1 as well as the texts in
  // a; % stands for itself; and an unclosed bracket is an error. 'X' collides with the key 'x',
  // and 17 bytes are too many for binary(16) where 16 are kept.
  EXPECT_EQ(run.output,
            "equal [(2,)] [(2,)] [(2,)] [(7,)]\n"
            "grouped [(2,)] [(1,)]\n"
            "sorted [('a2',), ('B1',)] [('a2', 'B1')]\n"
            "unicode [(3,)] [('GRÜßE', 'grüße')] [(3,)]\n"
            "like [(5,), (6,), (7,), (8,), (9,)] [(7,)] [(1,), (2,), (3,)] [(8,)] [(9,)] 42000\n"
            "guid [(10,)]\n"
            "key 23000 [('x',)]\n"
            "columns [('l', 'INTEGER', 10), ('d', 'DOUBLE', 15), ('s', 'SMALLINT', 5), ('b', 'BYTE', 3), "
            "('t', 'VARCHAR', 3), ('bin', 'BINARY', 16)]\n"
            "statistics [('PrimaryKey', 'name')]\n"
            "binary 22001 kept\n");
}

// The same through Perl DBI.
const std::string kPerlTextScript = std::string(kPerlFormsPrelude) + R"PL($dbh->do("create table p( k counter primary key, path text(60), n integer, g guid )");
my $insert = $dbh->prepare("insert into p (path, n) values (?, ?)");
$insert->execute(@$_) for (["C:\\Apps\\Mail.exe", 1], ["c:\\apps\\mail.exe", 2], ["Grüße", 3], ["B1", 4], ["a2", 5],
                           ["a#c", 6], ["a5c", 7], ["a*c", 8], ["a%c", 9]);
$dbh->do("insert into p (n, g) values (10, {guid {0A0B0C0D-1111-2222-3333-444455556666}})");
print "equal ", rows("select count(*) from p where path = 'c:\\APPS\\mail.exe'"), " ",
  rows("select count(*) from p where path = ?", "C:\\apps\\MAIL.EXE"), " ",
  rows("select count(*) from p where path in ('C:\\APPS\\MAIL.EXE')"), "\n";
print "grouped ", rows("select count(*) from p where n < 3 group by path"), " ",
  rows("select count(*) from (select distinct path from p where n < 3)"), "\n";
print "sorted ", rows("select path from p where n in (4, 5) order by path"), " ",
  rows("select min(path), max(path) from p where n in (4, 5)"), "\n";
print "unicode ", rows("select n from p where path = 'GRÜßE'"), " ", rows("select ucase(path), lcase(path) from p where n = 3"),
  " ", rows("select n from p where path like 'GRÜ*'"), "\n";
print "like ", rows("select n from p where path like ? order by n", "a*"), " ", rows("select n from p where path like 'a#c'"),
  " ", rows("select n from p where path like '[!a-b]*' order by n"), " ", rows("select n from p where path like 'a[*]c'"),
  " ", rows("select n from p where path like ?", "a%c"), " ",
  refused(sub { $dbh->selectall_arrayref("select n from p where path like 'a[c'") }), "\n";
print "guid ", rows("select n from p where g = ?", "{0a0b0c0d-1111-2222-3333-444455556666}"), "\n";
$dbh->do("create table u( name text(10) primary key )");
$dbh->do("insert into u values ('x')");
print "key ", refused(sub { $dbh->do("insert into u values ('X')") }), " ", rows("select name from u where name = 'X'"), "\n";
$dbh->do("create table cat( l long, d double, s short, b byte, t text(3), bin binary(16) )");
my $columns = $dbh->column_info(undef, undef, "cat", undef)->fetchall_arrayref({});
print "columns ", join(";", map { "$_->{COLUMN_NAME},$_->{TYPE_NAME},$_->{COLUMN_SIZE}" } @$columns), "\n";
my $indexes = $dbh->statistics_info(undef, undef, "u", 0, 1)->fetchall_arrayref({});
print "statistics ", join(";", map { "$_->{INDEX_NAME},$_->{COLUMN_NAME}" } grep { defined $_->{INDEX_NAME} } @$indexes), "\n";
my $bin = $dbh->prepare("insert into cat (bin) values (?)");
$bin->bind_param(1, "\0" x 17, DBI::SQL_VARBINARY);
print "binary ", refused(sub { $bin->execute }), "\n";
)PL";

// The rows are the ones of the pyodbc script, so the two expected texts should be changed together
// when a rule of the dialect changes.
TEST_F(ClientScripts, PerlDbiMeetsTheTextRulesAndTheCatalogue) {
  if (!installed("perl -MDBD::ODBC -e 1")) GTEST_SKIP() << "DBD::ODBC (package libdbd-odbc-perl) is not installed";
  int status = -1;
  const std::string out = perl(kPerlTextScript.c_str(), &status);
  EXPECT_EQ(status, 0) << out;
  // The paths are the same ten, one of them null, so the numbers match those of pyodbc: 2 equal
  // paths, and rows 5 to 9 for 'a*'. Upper case turns ü into Ü but leaves ß as it is. The
  // statistics are first filtered for rows with an index name, since SQLStatistics can also give a
  // row about the table itself, which has none.
  EXPECT_EQ(out,
            "equal 2 2 2\n"
            "grouped 2 1\n"
            "sorted a2;B1 a2,B1\n"
            "unicode 3 GRÜßE,grüße 3\n"
            "like 5;6;7;8;9 7 1;2;3 8 9 42000\n"
            "guid 10\n"
            "key 23000 x\n"
            "columns l,INTEGER,10;d,DOUBLE,15;s,SMALLINT,5;b,BYTE,3;t,VARCHAR,3;bin,BINARY,16\n"
            "statistics PrimaryKey,name\n"
            "binary 22001\n");
}

// The same through isql: each statement's table as isql draws it, or the
// state of the error it reports (37000 for 42000, isql speaking ODBC 2).
TEST_F(ClientScripts, IsqlMeetsTheTextRules) {
  if (!installed("command -v isql")) GTEST_SKIP() << "isql (package unixodbc) is not installed";
  // The first two paths differ in case only and serve the equality and the grouping. 'a5c' and
  // 'a#c' are there to tell a digit wildcard from a literal #, and 'Grüße' for letters beyond
  // ASCII.
  isql_setup({"create table p( k counter primary key, path text(20), n integer )", "insert into p (path, n) values ('Mail.exe', 1)",
        "insert into p (path, n) values ('MAIL.EXE', 2)", "insert into p (path, n) values ('a5c', 3)",
        "insert into p (path, n) values ('a#c', 4)", "insert into p (path, n) values ('Grüße', 5)",
              "create table u( name text(10) primary key )", "insert into u values ('x')"});
  // The group of two is shown as 'Mail.exe', the spelling of the row inserted first. '[!a-c]*'
  // lets both mail paths and row 5 through, and '*ü*' then leaves row 5 alone. lcase gives
  // 'grüße', which still equals 'GRÜßE', because = ignores case whatever the functions return.
  // Inserting 'X' after 'x' breaks the primary key, which is 23000 in ODBC 2 too.
  expect_isql({
      {"select count(*) from p where path = 'mail.exe'",
       "+------------+\n"
       "| count(*)   |\n"
       "+------------+\n"
       "| 2          |\n"
       "+------------+\n"
       "SQLRowCount returns -1\n"
       "1 rows fetched\n"},
      {"select path, count(*) from p where n < 3 group by path",
       "+---------------------+------------+\n"
       "| path                | count(*)   |\n"
       "+---------------------+------------+\n"
       "| Mail.exe            | 2          |\n"
       "+---------------------+------------+\n"
       "SQLRowCount returns -1\n"
       "1 rows fetched\n"},
      {"select n from p where path like 'a#c'",
       "+------------+\n"
       "| n          |\n"
       "+------------+\n"
       "| 3          |\n"
       "+------------+\n"
       "SQLRowCount returns -1\n"
       "1 rows fetched\n"},
      {"select n from p where path like '[!a-c]*' and path like '*ü*'",
       "+------------+\n"
       "| n          |\n"
       "+------------+\n"
       "| 5          |\n"
       "+------------+\n"
       "SQLRowCount returns -1\n"
       "1 rows fetched\n"},
      {"select n from p where path like 'GRÜ*' and lcase(path) = 'GRÜßE'",
       "+------------+\n"
       "| n          |\n"
       "+------------+\n"
       "| 5          |\n"
       "+------------+\n"
       "SQLRowCount returns -1\n"
       "1 rows fetched\n"},
      {"select n from p where path like 'a[c'", "[37000]"},
      {"insert into u values ('X')", "[23000]"},
  });
}

// The dialect's numbers, as each client writes them: the forms of the
// Access engine's answers, or its errors, through pyodbc, Perl DBI and isql.
class ClientNumbers : public ClientScripts {
 protected:
  void SetUp() override {
    // The base opens the new database first, since old has to go into the database that the
    // clients will use. Its stored 1000 and 2000 must read as 0.1 and 0.2 for the "old" lines to
    // join them with the values in m.
    ClientScripts::SetUp();
    // A table made before currency kept its amount: ten-thousandths.
    ASSERT_TRUE(exec_on_file("create table old (id INTEGER, c CURRENCY); insert into old values (1, 1000), (2, 2000)"));
  }
};

// The values of t are 1, 3, 2, 3, 4, so the third place of "top 3" is shared by two rows. Row 3 of
// w goes through a parameter array, so that rounding is tried for literals, single parameters and
// arrays. The table ten gets 0.1 ten times: sum(c) = 1 holds only if the amounts are added
// exactly, as the same sum in doubles falls just short of 1. The NaN is followed by a count, to
// show that the refused insert left no row.
const std::string kPyodbcNumbersScript = std::string(kPyodbcFormsPrelude) + R"PY(for sql in ["create table t( v integer, n text(5) )", "create table y( id integer, f yesno )",
            "create table w( id integer, l long, s short, b byte, d double )", "create table m( id integer, c currency )",
            "create table ten( c currency )"]:
    c.execute(sql)
c.executemany("insert into t values (?, ?)", [(1, "a"), (3, "c"), (2, "b"), (3, "d"), (4, "e")])
print("top", rows("select top 3 v, n from t order by v"))
print("division", rows("select 1/0 from t"), rows("select v mod 0 from t"), rows("select 7.5 mod 2, 'abc' + 'def' from t where v = 1"))
print("round", rows("select round(2.5, 0), round(-2.5, 0), round(0.125, 2) from t where v = 1"))
print("format", rows("select format(46370, 'yyyy-mm-dd'), format(1234.5, '0.00') from t where v = 1"),
      rows("select format(v, 'bogus') from t"))
c.execute("insert into y values (?, ?)", 1, True)
c.execute("insert into y values (2, true)")
print("yes", rows("select true from t where v = 1"), rows("select id, f, f * 1 from y order by id"),
      rows("select count(*) from y where f = -1"))
c.execute("insert into w (id, l, s, b) values (1, 2.7, -2.7, '3.9')")
c.execute("insert into w (id, l, s, b) values (?, ?, ?, ?)", 2, 2.5, -2.7, 255.4)
c.fast_executemany = True
c.executemany("insert into w (id, l, s, b) values (?, ?, ?, ?)", [(3, 3.5, "3.9", 2.5)])
c.fast_executemany = False
print("whole", rows("select id, l, s, b from w order by id"))
print("nan", refused(lambda: c.execute("insert into w (id, d) values (?, ?)", 9, float("nan"))), rows("select count(*) from w where id = 9"))
c.execute("insert into m values (1, 0.1)")
c.execute("insert into m values (2, 0.2)")
c.execute("insert into m values (3, 99999999999.9999)")
c.fast_executemany = True
c.executemany("insert into ten values (?)", [(decimal.Decimal("0.1"),)] * 10)
c.fast_executemany = False
print("exact", rows("select count(*) from m where id < 3 having sum(c) = 0.3"), rows("select count(*) from ten having sum(c) = 1"),
      rows("select sum(c) from m where id < 3"))
print("range", rows("select c * 2 from m where id = 3"), rows("select sum(c) + 1 from m"))
print("old", rows("select o.id from m join old o on m.c = o.c order by 1"), rows("select c from m where id < 3 union all select c from old"),
      rows("select sum(c) from (select c from m where id < 3 union all select c from old)"))
print("refused", rows("select left(n, 1) from t"), rows("select year(now()) from t"))
)PY";

// The table old must be there before the script runs; the fixture's SetUp makes it, and the script
// itself creates the other five.
TEST_F(ClientNumbers, PyodbcGetsAccessAnswers) {
  if (hbtest::pyodbc_missing()) GTEST_SKIP() << "python3-pyodbc is not installed (scripts/setup installs it)";
  const hbtest::program_result run = python(kPyodbcNumbersScript.c_str());
  ASSERT_EQ(run.code, 0) << run.output;
  // A tie at the last place of TOP is kept, hence four rows. 7.5 mod 2 is 0, since 7.5 is first
  // rounded to 8. Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and 0.125 gives 0.12,
  // while 2.7 gives 3 and -2.7 gives -3. Day 46370 is 14 December 2026. Twice 99999999999.9999 is
  // refused with 22003, and so is the sum of all three rows plus 1. The union holds 0.1 and 0.2
  // twice, which makes 0.6.
  EXPECT_EQ(run.output,
            "top [(1, 'a'), (2, 'b'), (3, 'c'), (3, 'd')]\n"
            "division 22012 22012 [(0, 'abcdef')]\n"
            "round [(2.0, -2.0, 0.12)]\n"
            "format [('2026-12-14', '1234.50')] 42000\n"
            // pyodbc reads a yes/no column as a bool.
            "yes [(-1,)] [(1, True, -1), (2, True, -1)] [(2,)]\n"
            "whole [(1, 3, -3, 4), (2, 2, -3, 255), (3, 4, 4, 2)]\n"
            "nan 22003 [(0,)]\n"
            "exact [(2,)] [(10,)] [(Decimal('0.3'),)]\n"
            "range 22003 22003\n"
            "old [(1,), (2,)] [(Decimal('0.1'),), (Decimal('0.2'),), (Decimal('0.1'),), (Decimal('0.2'),)] "
            "[(Decimal('0.6'),)]\n"
            "refused 42000 42000\n");
}

// Does in Perl what the pyodbc script does, with the same tables and values. odbc_array_operations
// is on for one insert into w, given as one list a column, and is switched off again so that what
// follows runs row by row. 9**9**9 is too large for a double and becomes infinity, and infinity
// divided by infinity is the NaN that is sent.
const std::string kPerlNumbersScript = std::string(kPerlFormsPrelude) + R"PL($dbh->do($_) for ("create table t( v integer, n text(5) )", "create table y( id integer, f yesno )",
  "create table w( id integer, l long, s short, b byte, d double )", "create table m( id integer, c currency )",
  "create table ten( c currency )");
$dbh->do("insert into t values (?, ?)", undef, @$_) for ([1, "a"], [3, "c"], [2, "b"], [3, "d"], [4, "e"]);
print "top ", rows("select top 3 v, n from t order by v"), "\n";
print "division ", rows("select 1/0 from t"), " ", rows("select v mod 0 from t"), " ", rows("select 7.5 mod 2, 'abc' + 'def' from t where v = 1"), "\n";
print "round ", rows("select round(2.5, 0), round(-2.5, 0), round(0.125, 2) from t where v = 1"), "\n";
print "format ", rows("select format(46370, 'yyyy-mm-dd'), format(1234.5, '0.00') from t where v = 1"), " ", rows("select format(v, 'bogus') from t"), "\n";
$dbh->do("insert into y values (?, ?)", undef, 1, 1);
$dbh->do("insert into y values (2, true)");
print "yes ", rows("select true from t where v = 1"), " ", rows("select id, f, f * 1 from y order by id"), " ", rows("select count(*) from y where f = -1"), "\n";
$dbh->do("insert into w (id, l, s, b) values (1, 2.7, -2.7, '3.9')");
$dbh->do("insert into w (id, l, s, b) values (?, ?, ?, ?)", undef, 2, 2.5, -2.7, 255.4);
$dbh->{odbc_array_operations} = 1;
my $insert = $dbh->prepare("insert into w (id, l, s, b) values (?, ?, ?, ?)");
$insert->execute_array({}, [3], [3.5], ["3.9"], [2.5]);
$dbh->{odbc_array_operations} = 0;
print "whole ", rows("select id, l, s, b from w order by id"), "\n";
print "nan ", refused(sub { $dbh->do("insert into w (id, d) values (?, ?)", undef, 9, 9**9**9 / 9**9**9) }), " ", rows("select count(*) from w where id = 9"), "\n";
$dbh->do("insert into m values (1, 0.1)");
$dbh->do("insert into m values (2, 0.2)");
$dbh->do("insert into m values (3, 99999999999.9999)");
$dbh->do("insert into ten values (?)", undef, "0.1") for 1 .. 10;
print "exact ", rows("select count(*) from m where id < 3 having sum(c) = 0.3"), " ", rows("select count(*) from ten having sum(c) = 1"), " ",
  rows("select sum(c) from m where id < 3"), "\n";
print "range ", rows("select c * 2 from m where id = 3"), " ", rows("select sum(c) + 1 from m"), "\n";
print "old ", rows("select o.id from m join old o on m.c = o.c order by 1"), " ", rows("select c from m where id < 3 union all select c from old"), " ",
  rows("select sum(c) from (select c from m where id < 3 union all select c from old)"), "\n";
print "refused ", rows("select left(n, 1) from t"), " ", rows("select year(now()) from t"), "\n";
)PL";

// Needs the fixture's table old, as the pyodbc test does: the program joins it with m and adds up
// the two together.
TEST_F(ClientNumbers, PerlDbiGetsAccessAnswers) {
  if (!installed("perl -MDBD::ODBC -e 1")) GTEST_SKIP() << "DBD::ODBC (package libdbd-odbc-perl) is not installed";
  int status = -1;
  const std::string out = perl(kPerlNumbersScript.c_str(), &status);
  EXPECT_EQ(status, 0) << out;
  // A yes/no column arrives as -1, where pyodbc makes it True; row 1 was given the parameter 1 and
  // reads back as -1 like row 2, which was given true. The sums are exact: 0.1 + 0.2 equals 0.3,
  // which it does not in doubles, and ten times 0.1 equals 1.
  EXPECT_EQ(out,
            "top 1,a;2,b;3,c;3,d\n"
            "division 22012 22012 0,abcdef\n"
            "round 2,-2,0.12\n"
            "format 2026-12-14,1234.50 42000\n"
            "yes -1 1,-1,-1;2,-1,-1 2\n"
            "whole 1,3,-3,4;2,2,-3,255;3,4,4,2\n"
            // DBI hands a NaN over as its text, which is no number.
            "nan 22018 0\n"
            "exact 2 10 0.3\n"
            "range 22003 22003\n"
            "old 1;2 0.1;0.2;0.1;0.2 0.6\n"
            "refused 42000 42000\n");
}

// isql has no parameters, so the values are literals in the statements. The parameter and array
// forms are left to the pyodbc and Perl tests.
TEST_F(ClientNumbers, IsqlGetsAccessAnswers) {
  if (!installed("command -v isql")) GTEST_SKIP() << "isql (package unixodbc) is not installed";
  // The third value of m, 99999999999.9999, is there to be doubled past the range, and the
  // conditions id < 3 keep it out of the sums. In y one row is given true and the other 1, and
  // both must be found as -1.
  isql_setup({"create table t( v integer, n text(5) )", "insert into t values (1, 'a')", "insert into t values (3, 'c')",
        "insert into t values (2, 'b')", "insert into t values (3, 'd')", "create table y( id integer, f yesno )",
        "insert into y values (1, true)", "insert into y values (2, 1)",
        "create table w( id integer, l long, s short, b byte )", "insert into w values (1, 2.7, -2.7, '3.9')",
        "create table m( id integer, c currency )", "insert into m values (1, 0.1)", "insert into m values (2, 0.2)",
        "insert into m values (3, 99999999999.9999)"});
  // Expected texts that begin with "|" are the data rows without header and trailer. The four rows
  // for "top 3" come from the tie at 3. 7.5 mod 2 is 8 mod 2, so 0. The one row of w was given
  // 2.7, -2.7 and '3.9' and holds 3, -3 and 4. Division by zero keeps its state 22012 here, while
  // the 42000 of an unknown format or function appears as 37000.
  expect_isql({
      {"select top 3 v, n from t order by v", "| 1          | a    |\n| 2          | b    |\n| 3          | c    |\n"
                                              "| 3          | d    |\n"},
      {"select 1/0 from t", "[22012]"},
      {"select v mod 0 from t", "[22012]"},
      {"select 7.5 mod 2 from t where v = 1", "| 0          |\n"},
      {"select round(2.5, 0), round(-2.5, 0), round(0.125, 2) from t where v = 1",
       "| 2                       | -2                      | 0.12                    |\n"},
      {"select format(v, 'bogus') from t", "[37000]"},
      {"select true, id, f from y order by id", "| -1         | 1          | -1|\n| -1         | 2          | -1|\n"},
      {"select count(*) from y where f = -1", "| 2          |\n"},
      {"select l, s, b from w", "| 3          | -3    | 4  |\n"},
      {"select count(*) from m where id < 3 having sum(c) = 0.3", "| 2          |\n"},
      {"select c * 2 from m where id = 3", "[22003]"},
      {"select o.id, o.c from m join old o on m.c = o.c order by 1",
       "| 1          | 0.1                  |\n| 2          | 0.2                  |\n"},
      {"select sum(c) from (select c from m where id < 3 union all select c from old)",
       "| 0.6                  |\n"},
      {"select left(n, 1) from t", "[37000]"},
  });
}

// Values as Access types them, through each client: a text that is no date,
// number or GUID refused by such a column, a GUID text kept as the column
// keeps its keys, an infinity refused, dates on both sides of 30 December
// 1899, a NUL inside a statement refused (DBD::ODBC hands a statement over
// as a C string, which ends at the NUL, so Perl cannot send one), InStr
// ignoring case, Hex, and the zero and null sections of Format.
const std::string kPyodbcValuesScript = std::string(kPyodbcFormsPrelude) + R"PY(c.execute("create table vv( id integer, d datetime, r double, g guid )")
c.execute("insert into vv (id, d, g) values (2, #12/29/1899 06:00#, '{0a0b0c0d-1111-2222-3333-44445555abcd}')")
print("mismatch", refused(lambda: c.execute("insert into vv (id, d) values (1, 'not a date')")),
      refused(lambda: c.execute("update vv set r = 'xyz'")), refused(lambda: c.execute("update vv set g = 'no guid'")),
      refused(lambda: c.execute("insert into vv (id, r) values (1, ?)", float("inf"))),
      refused(lambda: c.execute("insert into vv (id, r) values (1, 1e308 * 10)")))
print("kept", rows("select d from vv"), rows("select id from vv where g = {guid {0A0B0C0D-1111-2222-3333-44445555ABCD}}"),
      rows("select id from vv where d = ?", datetime.datetime(1899, 12, 29, 6, 0)))
print("nul", refused(lambda: c.execute("delete from vv\0 where id = 1")), rows("select count(*) from vv"))
print("functions", rows("select instr('ABC', 'b'), hex(255), format(null, '0;(0);\"zero\";\"nil\"'), "
                        "format(0, '\"No.1 \"0;(0);\"zero\"') from vv"))
print("dates", rows("select #1/1/2026# + 1, round(#1/5/2026 10:00# - #1/1/2026#, 4) from vv"))
)PY";

// The table vv has a single row, with id 2. All the writes under "mismatch" must be refused, or
// the selects that follow would show other rows or more of them.
TEST_F(ClientScripts, PyodbcGetsValuesAsAccessTypesThem) {
  if (hbtest::pyodbc_missing()) GTEST_SKIP() << "python3-pyodbc is not installed (scripts/setup installs it)";
  const hbtest::program_result run = python(kPyodbcValuesScript.c_str());
  ASSERT_EQ(run.code, 0) << run.output;
  // 1e308 * 10 overflows a double, so the infinity is refused with 22003 whether it is computed or
  // sent. A statement cut at the NUL would read "delete from vv" and empty the table; the count of
  // 1 shows that nothing was deleted. Null takes the fourth section of a format, 'nil', and 0 the
  // third, 'zero'. From 1 January to 5 January 10:00 there are 4 days and 10/24, which rounds to
  // 4.4167.
  EXPECT_EQ(run.output,
            "mismatch 22018 22018 22018 22003 22003\n"
            "kept [(datetime.datetime(1899, 12, 29, 6, 0),)] [(2,)] [(2,)]\n"
            "nul 42000 [(1,)]\n"
            "functions [(2, 'FF', 'nil', 'zero')]\n"
            "dates [(datetime.datetime(2026, 1, 2, 0, 0), 4.4167)]\n");
}

// The date that is searched for goes over as a text parameter, "1899-12-29 06:00:00", and must
// still equal the stored datetime. The GUID is stored from a text in lower case and searched for
// with a literal in upper case.
const std::string kPerlValuesScript = std::string(kPerlFormsPrelude) + R"PL($dbh->do("create table vv( id integer, d datetime, r double, g guid )");
$dbh->do("insert into vv (id, d, g) values (2, #12/29/1899 06:00#, '{0a0b0c0d-1111-2222-3333-44445555abcd}')");
print "mismatch ", refused(sub { $dbh->do("insert into vv (id, d) values (1, 'not a date')") }), " ",
  refused(sub { $dbh->do("update vv set r = 'xyz'") }), " ", refused(sub { $dbh->do("update vv set g = 'no guid'") }), " ",
  refused(sub { $dbh->do("insert into vv (id, r) values (1, 1e308 * 10)") }), "\n";
print "kept ", rows("select d from vv"), " ", rows("select id from vv where g = {guid {0A0B0C0D-1111-2222-3333-44445555ABCD}}"),
  " ", rows("select id from vv where d = ?", "1899-12-29 06:00:00"), "\n";
print "functions ", rows("select instr('ABC', 'b'), hex(255), format(null, '0;(0);\"zero\";\"nil\"') from vv"), "\n";
)PL";

// The program has no line for the NUL and sends no infinity as a parameter, so its expected text
// has one state less under "mismatch" than the pyodbc one.
TEST_F(ClientScripts, PerlDbiGetsValuesAsAccessTypesThem) {
  if (!installed("perl -MDBD::ODBC -e 1")) GTEST_SKIP() << "DBD::ODBC (package libdbd-odbc-perl) is not installed";
  int status = -1;
  const std::string out = perl(kPerlValuesScript.c_str(), &status);
  EXPECT_EQ(status, 0) << out;
  // 'ABC' holds 'b' at place 2 when case is ignored, 255 is FF in hex, and the null takes the
  // fourth section of the format. The two ids 2 are the same row, found once by its GUID and once
  // by its date.
  EXPECT_EQ(out,
            "mismatch 22018 22018 22018 22003\n"
            "kept 1899-12-29 06:00:00 2 2\n"
            "functions 2,FF,nil\n");
}

TEST_F(ClientScripts, IsqlGetsValuesAsAccessTypesThem) {
  if (!installed("command -v isql")) GTEST_SKIP() << "isql (package unixodbc) is not installed";
  // One row is enough: the insert and the update that are refused must leave it as it is, and the
  // selects after them expect just this row, with its date a day before 30 December 1899.
  isql_setup({"create table vv( id integer, d datetime, r double, g guid )",
              "insert into vv (id, d, g) values (2, #12/29/1899 06:00#, '{0a0b0c0d-1111-2222-3333-44445555abcd}')"});
  // ODBC 2's name for 22018 is 22005.
  expect_isql({
      {"insert into vv (id, d) values (1, 'not a date')", "[22005]"},
      {"update vv set r = 'xyz'", "[22005]"},
      {"insert into vv (id, r) values (1, 1e308 * 10)", "[22003]"},
      {"select d from vv", "| 1899-12-29 06:00:00    |\n"},
      {"select id from vv where g = {guid {0A0B0C0D-1111-2222-3333-44445555ABCD}}", "| 2          |\n"},
      {"select instr('ABC', 'b') from vv", "| 2                |\n"},
  });
}

// The statement forms the dialect reads once, as each client writes them:
// TOP with a parameter and in a correlated subquery, DISTINCT with a literal
// and a marker, a minus before True, a subquery's own columns beside a table
// made before, Null set and compared, True as -1, a subquery read as one
// value, a parameter compared with a whole-number or yes/no column, and a
// function the dialect lacks.
class ClientForms : public ClientScripts {
 protected:
  void SetUp() override {
    // The database has to be open before old is made in it. Its rows are (1, 'Apple') and (3,
    // 'plum'), and its columns n and s have the same names as those of nw, which the scripts
    // create.
    ClientScripts::SetUp();
    ASSERT_TRUE(exec_on_file("create table old (n INTEGER, s VARCHAR(20)); insert into old values (1, 'Apple'), (3, 'plum')"));
  }
};

// In "scope" the inner s must be that of old, where 'Apple' equals 'apple' and gives n = 1; the s
// of nw, 'x' and 'z', would match nothing. "minus" puts a line break straight after true, so that
// the word has to be recognised there too. The update sets s of row 3 to Null, and it comes after
// the lines that still need 'plum'. "single" uses a subquery that returns all four rows where one
// value is wanted.
const std::string kPyodbcReadingScript = std::string(kPyodbcFormsPrelude) + R"PY(c.execute("create table t( id long, n long, s text(20), f yesno, v double )")
c.execute("create table nw( n long, s text(20) )")
c.executemany("insert into t values (?, ?, ?, ?, ?)", [(1, 1, "apple", True, 1.5), (2, 2, "Pear", False, 2.5),
                                                      (3, 3, "plum", False, 2.5), (4, 3, "APPLE", True, 4.0)])
c.executemany("insert into nw values (?, ?)", [(1, "x"), (3, "z")])
print("top", rows("select top 2 v from t where v > ? order by v", 1),
      rows("select id, (select top 1 m.id from t m where m.id > t.id order by m.id) from t order by id"))
print("distinct", rows("select distinct ucase(s), 5 from t where n <> 2 order by 1"),
      rows("select count(*) from (select distinct s & ? from t)", "x"))
print("minus", rows("select n -true\nfrom t where id = 1"))
print("scope", rows("select n from nw where n in (select n from old where s = 'apple')"))
c.execute("update t set s = Null where id = 3")
print("null", rows("select id from t where s = Null"), rows("select count(*) from t where s <> Null"))
print("truth", rows("select Not 0, 6 And 3, 1 < 2 from t where id = 1"), rows("select id from t where (n > 2) = True order by id"))
print("single", rows("select id, (select n from t) from t"))
print("compared", rows("select id from t where n >= ? order by id", 2.5), rows("select count(*) from t where f = ?", 5))
print("undefined", rows("select left(s, 1) from t"))
)PY";

// The raw string hands \n to Python as two characters, and Python turns them into the line break
// inside the statement; the script relies on that in its "minus" line.
TEST_F(ClientForms, PyodbcGetsAccessAnswers) {
  if (hbtest::pyodbc_missing()) GTEST_SKIP() << "python3-pyodbc is not installed (scripts/setup installs it)";
  const hbtest::program_result run = python(kPyodbcReadingScript.c_str());
  ASSERT_EQ(run.code, 0) << run.output;
  // The tie at 2.5 makes top 2 give three rows, and row 4 has no higher id, hence None. True is
  // -1, so 1 - True is 2. 6 And 3 is -1, a truth value and not the bits they share. The marker 2.5
  // is compared as it is: rounded to 2 it would also find row 2. A yes/no column holds -1 or 0, so
  // a marker of 5 equals none of them. s = Null finds row 3, and <> finds the other three.
  EXPECT_EQ(run.output,
            "top [(1.5,), (2.5,), (2.5,)] [(1, 2), (2, 3), (3, 4), (4, None)]\n"
            "distinct [('APPLE', 5), ('PLUM', 5)] [(3,)]\n"
            "minus [(2,)]\n"
            "scope [(1,)]\n"
            "null [(3,)] [(3,)]\n"
            "truth [(-1, -1, -1)] [(3,), (4,)]\n"
            "single 42000\n"
            "compared [(3,), (4,)] [(0,)]\n"
            "undefined 42000\n");
}

// The same statements and rows as in the pyodbc script. True and false are sent as 1 and 0, since
// Perl has no type of its own for them, and the column must still answer as yes/no. Perl, too,
// turns the \n of "minus" into a line break inside its double quotes.
const std::string kPerlReadingScript = std::string(kPerlFormsPrelude) + R"PL($dbh->do("create table t( id long, n long, s text(20), f yesno, v double )");
$dbh->do("create table nw( n long, s text(20) )");
$dbh->do("insert into t values (?, ?, ?, ?, ?)", undef, @$_)
  for ([1, 1, "apple", 1, 1.5], [2, 2, "Pear", 0, 2.5], [3, 3, "plum", 0, 2.5], [4, 3, "APPLE", 1, 4]);
$dbh->do("insert into nw values (?, ?)", undef, @$_) for ([1, "x"], [3, "z"]);
print "top ", rows("select top 2 v from t where v > ? order by v", 1), " ",
  rows("select id, (select top 1 m.id from t m where m.id > t.id order by m.id) from t order by id"), "\n";
print "distinct ", rows("select distinct ucase(s), 5 from t where n <> 2 order by 1"), " ",
  rows("select count(*) from (select distinct s & ? from t)", "x"), "\n";
print "minus ", rows("select n -true\nfrom t where id = 1"), "\n";
print "scope ", rows("select n from nw where n in (select n from old where s = 'apple')"), "\n";
$dbh->do("update t set s = Null where id = 3");
print "null ", rows("select id from t where s = Null"), " ", rows("select count(*) from t where s <> Null"), "\n";
print "truth ", rows("select Not 0, 6 And 3, 1 < 2 from t where id = 1"), " ",
  rows("select id from t where (n > 2) = True order by id"), "\n";
print "single ", rows("select id, (select n from t) from t"), "\n";
print "compared ", rows("select id from t where n >= ? order by id", 2.5), " ", rows("select count(*) from t where f = ?", 5), "\n";
print "undefined ", rows("select left(s, 1) from t"), "\n";
)PL";

// Uses the fixture's table old in its "scope" line; the tables t and nw are made by the program.
TEST_F(ClientForms, PerlDbiGetsAccessAnswers) {
  if (!installed("perl -MDBD::ODBC -e 1")) GTEST_SKIP() << "DBD::ODBC (package libdbd-odbc-perl) is not installed";
  int status = -1;
  const std::string out = perl(kPerlReadingScript.c_str(), &status);
  EXPECT_EQ(status, 0) << out;
  // The distinct texts ignore case: 'apple' and 'APPLE' make one row, so with 'plum' there are
  // two, and with 'Pear' joined to the marker there are three. The subquery that finds no next id
  // gives null for row 4. The subquery with several rows and the call of left both end in 42000.
  EXPECT_EQ(out,
            "top 1.5;2.5;2.5 1,2;2,3;3,4;4,null\n"
            "distinct APPLE,5;PLUM,5 3\n"
            "minus 2\n"
            "scope 1\n"
            "null 3 3\n"
            "truth -1,-1,-1 3;4\n"
            "single 42000\n"
            "compared 3;4 0\n"
            "undefined 42000\n");
}

TEST_F(ClientForms, IsqlGetsAccessAnswers) {
  if (!installed("command -v isql")) GTEST_SKIP() << "isql (package unixodbc) is not installed";
  // The rows are those of the other two tests, written as literals. The inserts into t and nw
  // stand after the statements that create them, as the helper runs the list in order.
  isql_setup({"create table t( id long, n long, s text(20), f yesno, v double )",
              "insert into t values (1, 1, 'apple', True, 1.5)", "insert into t values (2, 2, 'Pear', False, 2.5)",
              "insert into t values (3, 3, 'plum', False, 2.5)", "insert into t values (4, 3, 'APPLE', True, 4)",
              "create table nw( n long, s text(20) )", "insert into nw values (1, 'x')", "insert into nw values (3, 'z')"});
  // The next id is id + 1 for rows 1, 2 and 3, and row 4 compares with a null, so the count is 3.
  // The update must come before the search for Null, which finds the row it changed. Its expected
  // text begins neither with "[" nor with "|", so the whole output is compared, and it says that
  // one row was changed. The last two statements are refused with 42000, shown as 37000.
  expect_isql({
      {"select top 2 id from t where v > 1 order by v", "| 1          |\n| 2          |\n| 3          |\n"},
      {"select count(*) from t where id + 1 = (select top 1 m.id from t m where m.id > t.id order by m.id)",
       "| 3          |\n"},
      {"select count(*) from (select distinct ucase(s), 5 from t where n <> 2)", "| 2          |\n"},
      {"select n -true from t where id = 1", "| 2                   |\n"},
      {"select n from nw where n in (select n from old where s = 'apple')", "| 1          |\n"},
      {"update t set s = Null where id = 3", "SQLRowCount returns 1\n"},
      {"select id from t where s = Null", "| 3          |\n"},
      {"select Not 0, 6 And 3, 1 < 2 from t where id = 1", "| -1         | -1         | -1         |\n"},
      {"select id, (select n from t) from t", "[37000]"},
      {"select left(s, 1) from t", "[37000]"},
  });
}

}  // namespace
