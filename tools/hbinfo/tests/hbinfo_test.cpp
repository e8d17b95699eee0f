// hbinfo: its answers to arguments and the engine's state of a root.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "hb_test.h"

namespace {

hbtest::program_result hbinfo(const std::vector<std::string>& args, const std::string& root) {
  std::vector<std::string> argv = {hbtest::out_dir() + "/hbinfo"};
  argv.insert(argv.end(), args.begin(), args.end());
  return hbtest::run_program(argv, {"HARBELT_ROOT=" + root, "PATH=/usr/bin:/bin"});
}

TEST(Hbinfo, AnswersHelpAndUnknownArguments) {
  const std::string root = hbtest::make_temp_dir("root");
  hbtest::program_result help = hbinfo({"--help"}, root);
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.output.rfind("usage: hbinfo [--columns]\n", 0), 0u) << help.output;
  hbtest::program_result wrong = hbinfo({"--frob"}, root);
  EXPECT_EQ(wrong.code, 2);
  EXPECT_EQ(wrong.output, "hbinfo: unknown argument '--frob' (hbinfo --help says what it shows)\n");
}

TEST(Hbinfo, ShowsTheEnginesStateOfARoot) {
  const std::string root = hbtest::make_temp_dir("root");
  hbtest::program_result fresh = hbinfo({}, root);
  EXPECT_EQ(fresh.code, 0) << fresh.output;
  EXPECT_NE(fresh.output.find("  data source:    \"Harbelt Database\" not registered yet"), std::string::npos)
      << fresh.output;
  EXPECT_NE(fresh.output.find("  host:           none runs\n"), std::string::npos) << fresh.output;

  // A database as the engine leaves it, named by the root's data source; a
  // table whose name holds a quote is counted too.
  const std::string db_path = root + "/hb_data.mdb";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(db_path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TABLE hb_connections(id INTEGER); INSERT INTO hb_connections VALUES (1), (2), (3);"
                         "CREATE TABLE \"odd\"\"name\"(x); ",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  ASSERT_TRUE(hbtest::write_file(root + "/odbc.ini", "[Harbelt Database]\nDBQ=" + db_path + "\n"));
  hbtest::program_result filled = hbinfo({}, root);
  EXPECT_EQ(filled.code, 0) << filled.output;
  EXPECT_NE(filled.output.find("  database:       " + db_path + ", "), std::string::npos) << filled.output;
  EXPECT_NE(filled.output.find("  table:          hb_connections, 3 records\n"), std::string::npos) << filled.output;
  EXPECT_NE(filled.output.find("  table:          odd\"name, 0 records\n"), std::string::npos) << filled.output;
}

TEST(Hbinfo, ListsEachColumnWithItsCaption) {
  const std::string root = hbtest::make_temp_dir("root");
  hbtest::program_result none = hbinfo({"--columns"}, root);
  EXPECT_EQ(none.code, 1);
  EXPECT_EQ(none.output.rfind("No log database yet", 0), 0u) << none.output;

  // The engine's columns, with the captions it keeps in hb_data.ini beside
  // the database; a column it keeps none for shows "-".
  const std::string db_path = root + "/hb_data.mdb";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(db_path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE hb_connections(fld_1901_1, fld_1902_11, fld_0_13, extra)", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  ASSERT_TRUE(hbtest::write_file(root + "/odbc.ini", "[Harbelt Database]\nDBQ=" + db_path + "\n"));
  ASSERT_TRUE(hbtest::write_file(root + "/hb_data.ini", "[ColumnInfo]\nfld_1901_1=Key, 00000000\n"
                                                        "fld_1902_11=Time, 00000003\nfld_0_13=Record Size, 00000000\n"));
  hbtest::program_result listed = hbinfo({"--columns"}, root);
  EXPECT_EQ(listed.code, 0) << listed.output;
  EXPECT_EQ(listed.output, "Columns of " + db_path + " (captions from " + root + "/hb_data.ini)\n"
                           "  hb_connections\n"
                           "    fld_1901_1     Key\n"
                           "    fld_1902_11    Time\n"
                           "    fld_0_13       Record Size\n"
                           "    extra          -\n");
}

}  // namespace
