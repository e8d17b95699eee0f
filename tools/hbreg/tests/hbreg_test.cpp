// The registry tool: setting, querying, showing and deleting values.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <windows.h>
#include "hb_test.h"

namespace {

// Drives the built hbreg program as a child process and checks its exit code, its printed text and
// the registry state it leaves. The first tests go through hbreg(), which hands one string to a
// shell and drops the error text; the last two build the argument list themselves and compare
// messages too. The expected codes are 0 for success, 1 for something not found, 2 for a bad
// command line, data or root folder, and 3 for a file that cannot be registered as a module. Rows
// of a table run in order against one registry root, so later rows can depend on earlier ones.
struct result {
  int code;
  std::string out;
};

// Runs the tool on this test's root; stderr is dropped.
result hbreg(const std::string& args) {
  // A shell splits args, so callers put keys with backslashes in single quotes and write an empty
  // value name as ''.
  const hbtest::program_result ran = hbtest::run_shell(hbtest::out_dir() + "/hbreg " + args + " 2>/dev/null");
  return result{ran.code, ran.output};
}

TEST(Hbreg, SetThenQueryEveryType) {
  struct row {
    const char* set_args;
    const char* query_out;
  } rows[] = {
      {"Text sz 'hello world'", "hello world\n"},
      {"Path expand_sz '%WINDIR%\\x'", "%WINDIR%\\x\n"},
      {"List multi_sz one two", "one\ntwo\n"},
      {"Flags dword 0x10", "16\n"},
      {"Big qword 8589934592", "8589934592\n"},
      {"Blob binary 00ff10", "00 ff 10\n"},
      {"'' sz en", "en\n"},
  };
  // All the values are set before the first query, so a set that disturbed its neighbours under
  // the same key would show up below.
  for (const row& r : rows) {
    EXPECT_EQ(hbreg(std::string("set 'HKLM\\Software\\Quellor' ") + r.set_args).code, 0) << r.set_args;
  }
  // Runs parallel to rows: names[i] is the value that rows[i] sets. A new row needs a name here
  // too, since the loop is bounded by rows alone.
  const char* names[] = {"Text", "Path", "List", "Flags", "Big", "Blob", ""};
  for (size_t i = 0; i < std::size(rows); ++i) {
    // The key is set as HKLM in mixed case and queried by its long root name in lower case, which
    // checks both root spellings and case-blind lookup.
    result q = hbreg(std::string("query 'HKEY_LOCAL_MACHINE\\software\\quellor' '") + names[i] + "'");
    EXPECT_EQ(q.code, 0) << names[i];
    EXPECT_EQ(q.out, rows[i].query_out) << names[i];
  }
  // What the tool wrote is what the layer reads.
  HKEY k = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Quellor", 0, KEY_READ, &k), ERROR_SUCCESS);
  // size goes in as the room in v, four bytes for a DWORD.
  DWORD v = 0, size = sizeof v, type = 0;
  ASSERT_EQ(RegQueryValueExA(k, "Flags", nullptr, &type, reinterpret_cast<BYTE*>(&v), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, DWORD(REG_DWORD));
  EXPECT_EQ(v, 16u);
  RegCloseKey(k);
}

TEST(Hbreg, ShowAndDelete) {
  ASSERT_EQ(hbreg("set 'HKCU\\Software\\A\\B' V dword 1").code, 0);
  ASSERT_EQ(hbreg("set 'HKCU\\Software\\A' '' sz top").code, 0);
  result shown = hbreg("show 'HKCU\\Software\\A'");
  EXPECT_EQ(shown.code, 0);
  // A key's own values come before its subkeys, the root is printed by its long name, and the
  // value with the empty name appears as (Default).
  EXPECT_EQ(shown.out,
            "HKEY_CURRENT_USER\\Software\\A\n"
            "    (Default)    REG_SZ    top\n"
            "HKEY_CURRENT_USER\\Software\\A\\B\n"
            "    V    REG_DWORD    1\n");
  // With a value name, delete removes that value; without one, as two lines below, it removes the
  // key and what is under it.
  EXPECT_EQ(hbreg("delete 'HKCU\\Software\\A\\B' V").code, 0);
  EXPECT_EQ(hbreg("query 'HKCU\\Software\\A\\B' V").code, 1);
  EXPECT_EQ(hbreg("delete 'HKCU\\Software\\A'").code, 0);  // the whole tree
  EXPECT_EQ(hbreg("show 'HKCU\\Software\\A'").code, 1);
  // The parent key must survive the tree delete: its heading is printed with no values or subkeys
  // after it.
  EXPECT_EQ(hbreg("show 'HKCU\\Software'").out, "HKEY_CURRENT_USER\\Software\n");
}

TEST(Hbreg, UsageErrorsAndAnotherRoot) {
  // The dword rows sit on the edges of the range: 4294967295 is accepted and 4294967296 refused,
  // and -2147483649 is one below the lowest negative accepted. A missing key gives 1, not 2,
  // because the command itself is well formed.
  struct row {
    const char* args;
    int code;
  } rows[] = {
      {"", 2},
      {"frobnicate HKLM", 2},
      {"show 'NOTAROOT\\x'", 2},
      {"set 'HKLM\\x' v dword 4294967296", 2},
      {"set 'HKLM\\x' v dword -2147483649", 2},
      {"set 'HKLM\\x' v dword -", 2},
      {"set 'HKLM\\x' v binary 0g", 2},
      {"set 'HKLM\\x' v sz", 2},
      {"set 'HKLM\\x' v nosuchtype 1", 2},
      {"delete HKLM", 2},
      {"query 'HKLM\\Missing' v", 1},
      {"set 'HKLM\\x' v dword 4294967295", 0},
      {"--help", 0},
  };
  for (const row& r : rows) EXPECT_EQ(hbreg(r.args).code, r.code) << r.args;

  // A second root shows that --root overrides the default one, in both its spaced and its =
  // spelling.
  std::string other = hbtest::make_temp_dir("root");
  ASSERT_EQ(hbreg("--root '" + other + "' set 'HKLM\\Software\\X' v sz elsewhere").code, 0);
  EXPECT_EQ(hbreg("--root '" + other + "' query 'HKLM\\Software\\X' v").out, "elsewhere\n");
  EXPECT_EQ(hbreg("query 'HKLM\\Software\\X' v").code, 1);  // not in this test's root
  ASSERT_EQ(hbreg("--root='" + other + "' query 'HKLM\\Software\\X' v").out, "elsewhere\n");
}

TEST(Hbreg, NegativeNumbersWrapIntoTheirType) {
  // A negative number is stored as its two's complement: -1 as a dword is 4294967296 - 1 =
  // 4294967295, and -2147483648 becomes 2147483648.
  struct row {
    const char* set_args;
    const char* query_out;
  } rows[] = {
      {"D dword -1", "4294967295\n"},
      {"E dword -2147483648", "2147483648\n"},
      {"Q qword -1", "18446744073709551615\n"},
  };
  for (const row& r : rows) {
    ASSERT_EQ(hbreg(std::string("set 'HKLM\\Software\\Wrap' ") + r.set_args).code, 0) << r.set_args;
    // Takes the first character of set_args as the value name, so names in this table must be one
    // letter long.
    const std::string name(r.set_args, 1);
    EXPECT_EQ(hbreg("query 'HKLM\\Software\\Wrap' " + name).out, r.query_out) << r.set_args;
  }
}

// What the tool says on its error output: the fault in words, the usage only
// when the command line itself is wrong.
TEST(Hbreg, ErrorsSayWhatIsWrong) {
  // The parent folder exists but no-root is never created, so the final check can prove that a
  // refused --root leaves no folder behind.
  const std::string missing = hbtest::make_temp_dir("parent") + "/no-root";
  struct row {
    std::string args;
    int code;
    std::string says;
    bool usage;
  } rows[] = {
      {"set HKLM\\x v nosuchtype 1", 2, "hbreg: nosuchtype: not a type (sz, expand_sz, multi_sz, dword, qword or binary)\n",
       false},
      {"set HKLM\\x v dword abc", 2, "hbreg: the data does not fit the type dword\n", false},
      {"query HKLM\\Missing v", 1, "hbreg: HKEY_LOCAL_MACHINE\\Missing: not found\n", false},
      {"--root " + missing + " show HKLM", 2, "hbreg: --root " + missing + ": no such folder\n", false},
      {"--root=" + missing + " show HKLM", 2, "hbreg: --root " + missing + ": no such folder\n", false},
      {"frobnicate HKLM", 2, "usage: hbreg ", true},
  };
  for (const row& r : rows) {
    std::vector<std::string> args = {hbtest::out_dir() + "/hbreg"};
    // Splits at single spaces without a shell, so backslashes need no quotes but no argument, the
    // temporary path included, may hold a space. "query HKLM\Missing v" gives three arguments.
    for (size_t at = 0, next; at < r.args.size(); at = next + 1) {
      next = r.args.find(' ', at);
      if (next == std::string::npos) next = r.args.size();
      args.push_back(r.args.substr(at, next - at));
    }
    hbtest::program_result run = hbtest::run_program(args, {"HARBELT_ROOT=" + hbtest::root_dir()});
    EXPECT_EQ(run.code, r.code) << r.args;
    // rfind with position 0 tests for a prefix, because the usage text goes on after the part
    // given in the row.
    EXPECT_EQ(run.output.rfind(r.says, 0), 0u) << r.args << ": " << run.output;
    EXPECT_EQ(run.output.find("usage:") != std::string::npos, r.usage) << r.args << ": " << run.output;
  }
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST(Hbreg, RegistersAModuleAsAnInstallerDoes) {
  const std::string notes = hbtest::make_temp_dir("files") + "/notes.dll";
  ASSERT_TRUE(hbtest::write_file(notes, "not a module\n"));
  const std::string module = hbtest::test_dir() + "/registering_module.dll";
  // The first three rows are one sequence: register writes the value, query reads it, unregister
  // removes it. The rest must fail and leave the key absent.
  struct row {
    std::vector<std::string> args;
    int code;
    std::string says;
    bool registered_after;
  } rows[] = {
      {{"register", module}, 0, "", true},
      {{"query", "HKLM\\Software\\HbregTest", "Registered"}, 0, "yes\n", true},
      {{"unregister", module}, 0, "", false},
      {{"register", "no_such.dll"}, 1, "hbreg: no_such.dll: No such file or directory\n", false},
      {{"register", notes}, 3, "hbreg: " + notes + ": not a module that loads here\n", false},
      {{"register", hbtest::out_dir() + "/libplatform.so"}, 3,
       "hbreg: " + hbtest::out_dir() + "/libplatform.so exports no DllRegisterServer: it registers nothing itself (the logon "
       "handler is installed by registry values: README.md tells which)\n",
       false},
  };
  for (const row& r : rows) {
    std::vector<std::string> args = {hbtest::out_dir() + "/hbreg"};
    args.insert(args.end(), r.args.begin(), r.args.end());
    hbtest::program_result run = hbtest::run_program(args, {"HARBELT_ROOT=" + hbtest::root_dir()});
    EXPECT_EQ(run.code, r.code) << r.args[1] << ": " << run.output;
    EXPECT_EQ(run.output, r.says) << r.args[1];
    HKEY key = nullptr;
    // Opens the key in the test process itself, so the check does not rely on what the tool
    // reports.
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\HbregTest", 0, KEY_READ, &key) == ERROR_SUCCESS,
              r.registered_after)
        << r.args[1];
    if (key) RegCloseKey(key);
  }
}

}  // namespace
