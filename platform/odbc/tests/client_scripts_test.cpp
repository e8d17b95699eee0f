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

class ClientScripts : public Odbc {
 protected:
  void SetUp() override {
    Odbc::SetUp();
    open_new_database();
  }
  // The output of a shell command run with this process's environment (the
  // machine root's data sources), standard error included.
  static std::string shell(const std::string& command, int* status) {
    std::string out;
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = ::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    *status = ::pclose(p);
    return out;
  }
  static bool installed(const std::string& check) { return ::system((check + " > /dev/null 2>&1").c_str()) == 0; }
};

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
b.execute("insert into v (n, c) values (4, -922337203685477.5808)")
b.execute("insert into v (n, c) values (5, 0.0001)")
b.fast_executemany = True
b.executemany("insert into v (n, c) values (?, ?)", [(6, decimal.Decimal("12.3456")), (7, decimal.Decimal("1.5"))])
b.fast_executemany = False
print("currency", b.execute("select c from v where c is not null order by n").fetchall())
print("where", b.execute("select n from v where c = 1.5").fetchall(), b.execute("select n from v where c = ?", decimal.Decimal("12.3456")).fetchall())
b.execute("insert into v (n, d) values (?, ?)", 8, datetime.datetime(2021, 1, 2, 7, 8, 9, 123000))
print("date", b.execute("select d from v where n = 8").fetchone()[0])
)PY";

TEST_F(ClientScripts, PyodbcGetsWhatTheDriverPromises) {
  if (hbtest::pyodbc_missing()) GTEST_SKIP() << "python3-pyodbc is not installed (scripts/setup installs it)";
  const std::string script = hbtest::make_temp_dir("pyodbc") + "/client.py";
  ASSERT_TRUE(hbtest::write_file(script, kPyodbcScript));
  const hbtest::program_result run = hbtest::run_pyodbc_script(script, HbRootPath());
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_EQ(run.output,
            "own [(1, ), (2, )]\n"
            "new table 0\n"
            "computed ['2', '3', '2', '2', '3.0', '4'] True\n"
            "described [('m', 'str', 50), ('count(*)', 'int', 10)]\n"
            "unicode ('Grüße 日本語', 9)\n"
            "currency [(Decimal('-922337203685477.5808'), ), (Decimal('0.0001'), ), (Decimal('12.3456'), ), "
            "(Decimal('1.5'), )]\n"
            "where [(7, )] [(6, )]\n"
            "date 2021-01-02 07:08:09.123000\n");
}

// isql (8-bit) and iusql (UTF-16, each byte of its input widened on its
// own): computed columns shown as numbers, currency exact, a too long text
// and a too large byte refused, a Unicode literal stored as its characters.
TEST_F(ClientScripts, IsqlAndIusqlGetWhatTheDriverPromises) {
  if (!installed("command -v isql") || !installed("command -v iusql"))
    GTEST_SKIP() << "isql or iusql (package unixodbc) is not installed";
  ASSERT_EQ(exec("create table iq( k counter primary key, m text(5), c currency, b byte )"), SQL_SUCCESS);
  ASSERT_EQ(SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_COMMIT), SQL_SUCCESS);  // isql is another process
  const std::string dir = hbtest::make_temp_dir("isql");
  auto run = [&](const char* tool, const std::string& statement, int* status) {
    const std::string input = dir + "/input.sql";
    hbtest::write_file(input, statement + "\n");
    return shell(std::string(tool) + " -b -v \"" + kDsn + "\" < '" + input + "'", status);
  };
  int status = -1;
  run("isql", "insert into iq (m, c, b) values ('abc', -922337203685477.5808, 255)", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(run("isql", "select count(*), 1.5 * 2, c from iq", &status),
            "+------------+-------------------------+----------------------+\n"
            "| count(*)   | 1.5 * 2                 | c                    |\n"
            "+------------+-------------------------+----------------------+\n"
            "| 1          | 3                       | -922337203685477.5808|\n"
            "+------------+-------------------------+----------------------+\n"
            "SQLRowCount returns -1\n"
            "1 rows fetched\n");
  EXPECT_NE(run("isql", "insert into iq (m) values ('abcdef')", &status).find("[22001]"), std::string::npos);
  EXPECT_NE(run("isql", "insert into iq (b) values (300)", &status).find("[22003]"), std::string::npos);
  const std::string wide = run("iusql", "insert into iq (m) values ('Ω日本 ä')", &status);
  EXPECT_EQ(status, 0) << wide;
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
  EXPECT_EQ(length, 5);
  SQLFreeHandle(SQL_HANDLE_STMT, h);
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

TEST_F(ClientScripts, PerlDbiWritesWhileASelectIsOpen) {
  if (!installed("perl -MDBD::ODBC -e 1")) GTEST_SKIP() << "DBD::ODBC (package libdbd-odbc-perl) is not installed";
  const std::string script = hbtest::make_temp_dir("perl") + "/client.pl";
  ASSERT_TRUE(hbtest::write_file(script, kPerlScript));
  int status = -1;
  const std::string out = shell("perl '" + script + "'", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out,
            "1,null,null;2,5,12.3456\n"
            "new table 0\n"
            "count 2\n"
            "too long 22001\n");
}

}  // namespace
