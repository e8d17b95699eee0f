#!/usr/bin/python3
# 200,000 rows of a long, a text, a double, a date and a currency amount
# inserted by pyodbc's executemany with fast_executemany (one parameter
# array) through unixODBC's driver manager and our Access driver, against
# the baseline Python's sqlite3 executemany of the same values in one
# transaction on a file of the same settings (WAL, synchronous NORMAL).
# Each way runs three times; the figure is the ratio of the medians of the
# processor time each took (this process's, the driver's threads included),
# which other programs running beside it change less than the wall clock.
#
#   bench/odbc_pyodbc_bulk_bench.py [build/out/libhbaccess.so] [rows]
import ctypes
import datetime
import decimal
import os
import statistics
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
driver = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "build", "out", "libhbaccess.so"))
rows_wanted = int(sys.argv[2]) if len(sys.argv) > 2 else 200000
if not os.path.exists(driver):
    sys.exit("no driver at " + driver + " (build the target hbaccess)")

root = tempfile.mkdtemp(prefix="hb-pyodbc-bench-")
name = "Microsoft Access Driver (*.mdb)"
with open(os.path.join(root, "odbcinst.ini"), "w") as f:
    f.write("[%s]\nDriver = %s\nSetup = %s\nThreading = 0\n" % (name, driver, driver))
with open(os.path.join(root, "odbc.ini"), "w") as f:
    f.write("")
os.environ["ODBCSYSINI"] = root
os.environ["ODBCINI"] = os.path.join(root, "odbc.ini")

import pyodbc  # noqa: E402 (after the environment names the driver)
import sqlite3  # noqa: E402

installer = ctypes.CDLL("libodbcinst.so.2")


def new_file(path):
    attributes = ('CREATE_DB="%s" General\0\0' % path).encode()
    if not installer.SQLConfigDataSource(None, 1, name.encode(), attributes):
        sys.exit("CREATE_DB failed for " + path)


def values():
    start = datetime.datetime(2021, 1, 1)
    return [(i, "name %d" % i, i * 0.5, start + datetime.timedelta(seconds=i), decimal.Decimal(i) / 100)
            for i in range(rows_wanted)]


def driver_run(rows, run):
    path = os.path.join(root, "driver%d.mdb" % run)
    new_file(path)
    cn = pyodbc.connect("Driver={%s};DBQ=%s;SafeTransactions=0" % (name, path), autocommit=True)
    cur = cn.cursor()
    cur.execute("create table b( n long, s text(255), x double, d datetime, c currency )")
    cur.fast_executemany = True
    began = time.process_time()
    cur.executemany("insert into b values (?, ?, ?, ?, ?)", rows)
    took = time.process_time() - began
    count = cur.execute("select count(*) from b").fetchone()[0]
    cn.close()
    if count != len(rows):
        sys.exit("the driver kept %d rows of %d" % (count, len(rows)))
    return took


epoch = datetime.datetime(1899, 12, 30)


def sqlite_run(rows, run):
    path = os.path.join(root, "plain%d.sqlite" % run)
    cn = sqlite3.connect(path, isolation_level=None)
    cn.executescript("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                     "CREATE TABLE b (n INTEGER, s VARCHAR(255), x DOUBLE, d DATETIME, c REAL)")
    began = time.process_time()
    # sqlite3 takes no Decimal or datetime of its own: the rows as SQLite
    # keeps them (what the driver does for pyodbc) count too.
    plain = [(n, s, x, (d - epoch).total_seconds() / 86400, float(c)) for n, s, x, d, c in rows]
    cn.execute("BEGIN")
    cn.executemany("INSERT INTO b VALUES (?, ?, ?, ?, ?)", plain)
    cn.execute("COMMIT")
    took = time.process_time() - began
    cn.close()
    return took


rows = values()
driver_times, sqlite_times = [], []
for run in range(3):
    sqlite_times.append(sqlite_run(rows, run))
    driver_times.append(driver_run(rows, run))
base, ours = statistics.median(sqlite_times), statistics.median(driver_times)
print("rows %d, load %.1f" % (rows_wanted, os.getloadavg()[0]))
print("python sqlite3 executemany   %s s (median %.3f)" % (" ".join("%.3f" % t for t in sqlite_times), base))
print("pyodbc fast_executemany      %s s (median %.3f)" % (" ".join("%.3f" % t for t in driver_times), ours))
print("ratio %.2f (goal at most 1.5)" % (ours / base))

import shutil  # noqa: E402
shutil.rmtree(root, ignore_errors=True)
