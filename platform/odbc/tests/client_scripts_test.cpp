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

}  // namespace
