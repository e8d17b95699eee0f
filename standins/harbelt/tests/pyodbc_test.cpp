// A Python script through Debian's pyodbc reads and writes the log the host
// wrote, as any ODBC client would: connect, list tables and columns, a
// parameterised select, insert, executemany and a date round trip.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <hb_testing.h>

#include "hb_test.h"

namespace {

// Lets the host write 40 records, stops it, and then has a Python client work on the same database
// through ODBC. The script prints one labelled line per step, and the test compares the whole
// output, so a change to a print needs the same change in the expected text. The tables are listed
// before the script creates its own, which is why py_notes is not among them.
const char* kScript = R"PY(import datetime, sys
import pyodbc
cn = pyodbc.connect("DSN=Harbelt Database", autocommit=True)
cur = cn.cursor()
tables = sorted(t.table_name for t in cur.tables(tableType="TABLE"))
print("tables", " ".join(tables))
columns = [c.column_name for c in cur.columns(table="hb_connections")]
program = [c for c in columns if c.startswith("fld_1903_")][0]
print("columns", len(columns))
mail = cur.execute("select count(*) from hb_connections where " + program + " = ?",
                   "C:\\Program Files\\Mail\\mail.exe").fetchone()[0]
print("mail", mail)
cur.execute("create table py_notes( id counter primary key, said text(100), at datetime, n integer )")
cur.execute("insert into py_notes (said, at, n) values (?, ?, ?)",
            "Grüße 東京", datetime.datetime(2021, 12, 31, 23, 59, 59), 1)
cur.executemany("insert into py_notes (said, at, n) values (?, ?, ?)",
                [("midnight", datetime.datetime(2022, 1, 1), 2), ("none", None, 3)])
for row in cur.execute("select said, at, n from py_notes order by n"):
    print("row", row.said, row.at, row.n)
found = cur.execute("select n from py_notes where at = ?", datetime.datetime(2022, 1, 1)).fetchone()
print("found", found[0])
)PY";

TEST(HarbeltPyodbc, APythonScriptReadsAndWritesTheHostsLog) {
  if (hbtest::pyodbc_missing()) GTEST_SKIP() << "python3-pyodbc is not installed (scripts/setup installs it)";
  namespace fs = std::filesystem;
  const std::string folder = hbtest::make_temp_dir("pyodbc") + "/";
  // Files that the build did not produce are passed over silently; a missing program shows up only
  // when it fails to start.
  for (const char* name : {"harbelt", "engine.dll", "hb_data.dll", "hb_data.en", "hb_data.de", "libplatform.so",
                           "libhbaccess.so", "rc_macro.lst"}) {
    const fs::path from = fs::path(hbtest::out_dir()) / name;
    if (fs::exists(from)) fs::copy_file(from, fs::path(folder) / name);
  }
  hbtest::running_program host;
  // With --hold the host stays up after its records until it gets the signal. Waiting for its exit
  // code before the script starts means that the writer has ended when the client connects.
  ASSERT_TRUE(host.start({folder + "harbelt", "--count", "40", "--rate", "1000", "--hold"}));
  ASSERT_TRUE(host.read_until("holding after 40 records")) << host.output();
  host.send_signal(SIGINT);
  ASSERT_EQ(host.wait(), 0) << host.output();

  const std::string script = folder + "client.py";
  ASSERT_TRUE(hbtest::write_file(script, kScript));
  const hbtest::program_result run = hbtest::run_pyodbc_script(script, HbRootPath());
  ASSERT_EQ(run.code, 0) << run.output;
  // The row without a date comes back as None, and "found 2" shows that a date passed as a
  // parameter matches the stored midnight value exactly.
  EXPECT_EQ(run.output,
            "tables context_reason dns_entries hb_connections process\n"
            "columns 13\n"
            "mail 10\n"
            "row Grüße 東京 2021-12-31 23:59:59 1\n"
            "row midnight 2022-01-01 00:00:00 2\n"
            "row none None 3\n"
            "found 2\n");
}

}  // namespace
