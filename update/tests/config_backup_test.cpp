// Configuration backups: the rotation of the numbered files (never of a
// link planted under a backup's name), the byte form of a backup, its
// restore (contents, deletions, empty files), a backup continued after the
// engine's reload, and records that do not hold together.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <hb_test.h>
#include <hb_testing.h>
#include <zlib.h>

#include "files_fixture.h"
#include "update/core/error_list.h"
#include "update/files/config_backup.h"
#include "update/settings/engine_settings.h"
#include "update/settings/run_state.h"

namespace filestest {
namespace {

// Lays the value out little-endian, lowest byte first, as the backup's number fields are compared
// below: 300 gives 2C 01 00 00. Building it by shifts keeps the expected bytes independent of the
// host's byte order.
std::string u32(uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
  return s;
}

// The terminator has to be appended as a string of length one, because appending "" would add
// nothing. Records count this byte, so their length field is the path's size plus 1.
std::string with_nul(const std::string& path) { return path + std::string(1, '\0'); }

// A zlib stream at level 1. compressBound gives a size the result cannot exceed; size goes into
// compress2 as the room available and comes back as the length used, to which the string is then
// cut.
std::string packed(const std::string& bytes) {
  uLongf size = compressBound(bytes.size());
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
            bytes.size(), 1);
  out.resize(size);
  return out;
}

// Names are appended directly to the two folder members, so both must end in a separator.
class Backups : public files_test {
 protected:
  std::string backup(int n) const { return download_dir_ + "backup" + std::to_string(n) + ".bin"; }
  std::string target(const std::string& name) const { return target_dir_ + name; }
  // The folder's names without the settings file that lives beside the backups. Directory order is
  // unspecified, hence the sort; it compares characters, not numbers, so "backup10.bin" comes
  // before "backup6.bin" in the expected lists.
  std::vector<std::string> download_files() const {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(download_dir_))
      if (e.path().filename() != "update.ini") names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Opens backup n of an earlier run in mode 6 and plays it back.
  void restore(int n) {
    // The mode and the counter together select what backup_open opens: mode 6 reads the backup
    // whose number the counter holds. Both must be set before the call.
    current_run().mode = 6;
    settings().counter = n;
    // A failed ASSERT returns from this helper only; the calling test goes on to its own checks.
    ASSERT_TRUE(backup_open());
    restore_all();
    EXPECT_TRUE(backup_close());
  }
};

// With the counter at 9 and room for five, the new backup is number 10 and 6 to 9 stay, so 3, 4
// and 5 go. Names without a number or with another extension are not counted and not removed.
TEST_F(Backups, ANewBackupKeepsTheNewestAndOtherFiles) {
  // Each file holds its own number, so a backup that was renamed instead of kept would show in its
  // contents.
  for (int n = 3; n <= 9; ++n) ASSERT_TRUE(hbtest::write_file(backup(n), std::to_string(n)));
  for (const char* other : {"other.bin", "backup_x.bin", "backup7.txt"})
    ASSERT_TRUE(hbtest::write_file(download_dir_ + other, "mine"));
  settings().counter = 9;
  settings().backup_max_count = 5;
  ASSERT_TRUE(backup_open());
  EXPECT_TRUE(backup_close());
  EXPECT_EQ(download_files(), (std::vector<std::string>{"backup10.bin", "backup6.bin", "backup7.bin",
                                                        "backup7.txt", "backup8.bin", "backup9.bin",
                                                        "backup_x.bin", "other.bin"}));
  EXPECT_EQ(hbtest::read_file(backup(6)), "6");
  EXPECT_EQ(settings().counter, 10);
  // The new count must also reach the settings file, not just the settings in memory; the default
  // of 0 makes a missing entry fail.
  EXPECT_EQ(GetPrivateProfileIntA("UpdateCounter", "Counter", 0, settings().settings_path.c_str()), 10);
  // A backup without records is eight bytes: the time of the backup, then a zero where the next
  // record's leading 1 would stand.
  EXPECT_EQ(hbtest::read_file(backup(10)), u32(backup_time()) + u32(0));
}

// Only a file is rotated: a link planted under a rotated name never
// becomes a backup that a restore would read through, and a link of a
// backup's name goes itself, never what it points at.
TEST_F(Backups, PlantedLinksAreNeverRotatedIntoBackups) {
  namespace fs = std::filesystem;
  const std::string secret = hbtest::make_temp_dir("outside") + "/secret";
  ASSERT_TRUE(hbtest::write_file(secret, "secret"));
  ASSERT_TRUE(hbtest::write_file(backup(8), "8"));
  fs::create_symlink(secret, download_dir_ + "backup3.tmb");
  // This link bears the counter's own number, inside the range 6 to 10 that is kept. It still has
  // to go, while the regular file backup8.bin in the same range stays.
  fs::create_symlink(secret, backup(9));
  fs::create_symlink(secret, backup(2));
  settings().counter = 9;
  settings().backup_max_count = 5;
  ASSERT_TRUE(backup_open());
  EXPECT_TRUE(backup_close());
  EXPECT_EQ(download_files(),
            (std::vector<std::string>{"backup10.bin", "backup3.tmb", "backup8.bin"}));
  EXPECT_TRUE(fs::is_symlink(download_dir_ + "backup3.tmb"));
  EXPECT_EQ(hbtest::read_file(backup(8)), "8");
  // Reading the target afterwards proves that removing the links did not delete or rewrite what
  // they led to.
  EXPECT_EQ(hbtest::read_file(secret), "secret");
}

// In mode 3 open, add and close all report success without doing anything, so callers need no
// check of the mode. The existing backup is neither rotated nor joined by a new one.
TEST_F(Backups, NothingInModeThree) {
  current_run().mode = 3;
  ASSERT_TRUE(hbtest::write_file(backup(1), "1"));
  EXPECT_TRUE(backup_open());
  EXPECT_TRUE(backup_add(target("a.txt").c_str()));
  EXPECT_TRUE(backup_close());
  EXPECT_EQ(download_files(), std::vector<std::string>{"backup1.bin"});
}

TEST_F(Backups, ContentsEmptyFilesAndAbsentFilesComeBack) {
  std::string body;
  // The lines repeat every 97, giving 39480 bytes that compress well; the check on the packed
  // length below relies on that.
  for (int i = 0; i < 5000; ++i) body += "line " + std::to_string(i % 97) + "\n";
  ASSERT_TRUE(hbtest::write_file(target("a.cfg"), body));
  ASSERT_TRUE(hbtest::write_file(target("empty.cfg"), ""));
  ASSERT_TRUE(backup_open());
  // new.cfg does not exist at this point. Adding it succeeds and records its absence, which is
  // what lets the restore delete it later.
  for (const char* name : {"a.cfg", "empty.cfg", "new.cfg"}) EXPECT_TRUE(backup_add(target(name).c_str()));
  EXPECT_TRUE(backup_close());

  // The byte form: the header, then each record.
  const std::string bytes = hbtest::read_file(backup(1));
  const std::string a = target("a.cfg"), empty = target("empty.cfg"), absent = target("new.cfg");
  // The record up to its packed length: the leading 1, the path's length with its NUL, the path, 1
  // for a file that exists, and the unpacked size.
  const std::string first = u32(1) + u32(a.size() + 1) + with_nul(a) + u32(1) + u32(body.size());
  ASSERT_EQ(bytes.substr(0, 4 + first.size()), u32(backup_time()) + first);
  // An empty file ends at its size of 0, with no packed length or data after it. An absent file
  // ends at its 0 for "exists", and the last zero is the end marker of the whole backup.
  const std::string tail = u32(1) + u32(empty.size() + 1) + with_nul(empty) + u32(1) + u32(0) + u32(1) +
                           u32(absent.size() + 1) + with_nul(absent) + u32(0) + u32(0);
  ASSERT_GT(bytes.size(), tail.size());
  EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);
  // Skips the time, the first record's known part and the four bytes of the packed length, so it
  // is where the packed data begins. The length is copied out with memcpy since it may lie at an
  // unaligned offset.
  const size_t data_at = 4 + first.size() + 4;
  uint32_t length = 0;
  memcpy(&length, bytes.data() + data_at - 4, 4);
  // Time, first record, packed data and tail must add up to the file's size, which leaves no room
  // for bytes unaccounted for between them.
  EXPECT_EQ(data_at + length + tail.size(), bytes.size());
  EXPECT_LT(length, body.size() / 4) << "compressed";

  ASSERT_TRUE(hbtest::write_file(a, "changed"));
  ASSERT_TRUE(hbtest::write_file(empty, "no longer empty"));
  ASSERT_TRUE(hbtest::write_file(absent, "made by the update"));
  restore(1);
  EXPECT_EQ(hbtest::read_file(a), body);
  EXPECT_TRUE(std::filesystem::exists(empty));
  EXPECT_EQ(hbtest::read_file(empty), "");
  EXPECT_FALSE(std::filesystem::exists(absent));
  EXPECT_FALSE(std::filesystem::exists(a + ".tempo"));
  EXPECT_FALSE(current_run().restart_needed);
  // The restored backup is gone from the count, in the user's registry.
  EXPECT_EQ(settings().counter, 0);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Quellor\\qupdate\\UpdateCounter", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  // The starting 99 and type 0 differ from the expected results, so a query that fails cannot pass
  // for a stored zero.
  DWORD value = 99, size = sizeof value, type = 0;
  RegQueryValueExA(key, "Counter", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  EXPECT_EQ(type, DWORD(REG_DWORD));
  EXPECT_EQ(value, 0u);
}

// Mode 8 makes the second backup_open continue backup 1 instead of starting backup 2. Both files
// come back from restore(1), so the first close's end marker must not be left standing between the
// two records.
TEST_F(Backups, TheReloadedEngineGoesOnWithTheSameBackup) {
  ASSERT_TRUE(hbtest::write_file(target("a.cfg"), "first a"));
  ASSERT_TRUE(hbtest::write_file(target("b.cfg"), "first b"));
  ASSERT_TRUE(backup_open());
  EXPECT_TRUE(backup_add(target("a.cfg").c_str()));
  EXPECT_TRUE(backup_close());
  current_run().mode = 8;
  ASSERT_TRUE(backup_open());
  EXPECT_TRUE(backup_add(target("b.cfg").c_str()));
  EXPECT_TRUE(backup_close());
  ASSERT_TRUE(hbtest::write_file(target("a.cfg"), "second a"));
  ASSERT_TRUE(hbtest::write_file(target("b.cfg"), "second b"));
  restore(1);
  EXPECT_EQ(hbtest::read_file(target("a.cfg")), "first a");
  EXPECT_EQ(hbtest::read_file(target("b.cfg")), "first b");
}

TEST_F(Backups, AFileInUseIsRestoredAtTheRestart) {
  ASSERT_TRUE(hbtest::write_file(target("busy.cfg"), "saved"));
  ASSERT_TRUE(backup_open());
  EXPECT_TRUE(backup_add(target("busy.cfg").c_str()));
  EXPECT_TRUE(backup_close());
  ASSERT_TRUE(hbtest::write_file(target("busy.cfg"), "updated"));
  {
    // The holder lets others read the file but not write or delete it. The restore must not begin
    // before wait_ready, or it could replace the file before it is held.
    held_file holder(target("busy.cfg"), FILE_SHARE_READ);
    ASSERT_TRUE(holder.wait_ready());
    restore(1);
    EXPECT_TRUE(current_run().restart_needed);
    EXPECT_EQ(hbtest::read_file(target("busy.cfg")), "updated");
  }
  // The holder is gone by now, so the replacement put off by the restore can take place in the
  // simulated restart.
  HbRestartMachine();
  EXPECT_EQ(hbtest::read_file(target("busy.cfg")), "saved");
}

TEST_F(Backups, RecordsThatDoNotHoldTogetherEndTheRestore) {
  const std::string path = target("a.cfg");
  // Valid packed data of five bytes, so that the rows using it fail for their stated flaw and not
  // for a broken stream.
  const std::string five = packed("12345");
  // Resolves to the same a.cfg that the other rows name; the ".." part alone is the reason to
  // refuse it.
  const std::string climbing = target("x/../a.cfg");
  const struct {
    const char* what;
    std::string record;
  } rows[] = {
      {"no path", u32(1) + u32(0) + u32(0)},
      {"path above 260", u32(1) + u32(300) + with_nul(std::string(299, 'p')) + u32(0)},
      {"no NUL inside n", u32(1) + u32(path.size()) + path + u32(0)},
      {"NUL before the end", u32(1) + u32(path.size() + 2) + with_nul(path) + with_nul("") + u32(0)},
      {"relative path", u32(1) + u32(6) + with_nul("a.cfg") + u32(0)},
      {"parent part", u32(1) + u32(climbing.size() + 1) + with_nul(climbing) + u32(0)},
      {"exists 7", u32(1) + u32(path.size() + 1) + with_nul(path) + u32(7)},
      {"size above 256 MiB", u32(1) + u32(path.size() + 1) + with_nul(path) + u32(1) + u32(257u << 20) +
                                 u32(five.size()) + five},
      {"data beyond the file", u32(1) + u32(path.size() + 1) + with_nul(path) + u32(1) + u32(5) + u32(1000) + five},
      {"size not the unpacked one", u32(1) + u32(path.size() + 1) + with_nul(path) + u32(1) + u32(9) +
                                        u32(five.size()) + five},
  };
  for (const auto& r : rows) {
    // The error list outlives a row; without this a message from the row before would count as
    // this row's report.
    clear_errors();
    ASSERT_TRUE(hbtest::write_file(path, "installed"));
    // Every row gets a proper time and end marker around its record, so the record is the only
    // thing wrong.
    ASSERT_TRUE(hbtest::write_file(backup(1), u32(1234) + r.record + u32(0)));
    const std::string before = hbtest::read_file(backup(1));
    restore(1);
    EXPECT_EQ(hbtest::read_file(backup(1)), before) << r.what << ": a restored backup is only read";
    bool reported = false;
    for (const error_entry& e : error_entries())
      reported = reported || e.text.rfind("!Error uncompressing file ", 0) == 0;
    EXPECT_TRUE(reported) << r.what << "\n" << errors();
    // No bad record may touch the installed file, not even the last row's, whose data unpacks
    // properly but to 5 bytes instead of the 9 announced.
    EXPECT_EQ(hbtest::read_file(path), "installed") << r.what;
    EXPECT_EQ(backup_time(), 1234u) << r.what;
  }
}

// The peak of the process's resident memory since it was last reset, in KiB.
long peak_kib() {
  // Reads the VmHWM line; stol skips the blanks after the colon and stops at the unit. The -1 for
  // a missing line is caught by the caller's check for a positive value.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// 200 MiB is below the 256 MiB limit of the test above, so that limit does not catch it. Deflate
// expands by roughly 1032 times at most, so the size can be refused from the packed length alone.
TEST_F(Backups, ASizeTheFewPackedBytesCannotHoldIsRefusedUnallocated) {
  const std::string path = target("a.cfg");
  const std::string five = packed("12345");
  ASSERT_TRUE(hbtest::write_file(backup(1), u32(1234) + u32(1) + u32(path.size() + 1) + with_nul(path) + u32(1) +
                                                u32(200u << 20) + u32(five.size()) + five + u32(0)));
  // "5" resets the peak to what is resident now.
  std::ofstream("/proc/self/clear_refs") << "5";
  const long before = peak_kib();
  ASSERT_GT(before, 0);
  restore(1);
  // 64 MiB leaves room for ordinary use, while a filled buffer of 200 MiB would raise the peak by
  // 204800 KiB.
  EXPECT_LT(peak_kib() - before, 64 * 1024) << "a 200 MiB buffer was filled for " << five.size() << " packed bytes";
  EXPECT_NE(errors().find("Error uncompressing file"), std::string::npos);
}

TEST_F(Backups, ARestoreLeavesTheBackupAsItWasAndACancelAlsoTheCounter) {
  ASSERT_TRUE(hbtest::write_file(target("a.cfg"), "saved"));
  ASSERT_TRUE(backup_open());
  EXPECT_TRUE(backup_add(target("a.cfg").c_str()));
  EXPECT_TRUE(backup_close());
  const std::string bytes = hbtest::read_file(backup(1));
  ASSERT_TRUE(hbtest::write_file(target("a.cfg"), "updated"));

  // Set by hand and not through restore(), which would play the backup back; here it is opened and
  // then given up.
  current_run().mode = 6;
  settings().counter = 1;
  ASSERT_TRUE(backup_open());
  backup_cancel();
  EXPECT_EQ(hbtest::read_file(target("a.cfg")), "updated");
  EXPECT_EQ(settings().counter, 1);
  EXPECT_TRUE(backup_close()) << "nothing is open any more";
  EXPECT_EQ(settings().counter, 1);

  // The cancelled attempt must leave the backup usable: a full restore still works, and only its
  // close lowers the counter from 1 to 0.
  restore(1);
  EXPECT_EQ(hbtest::read_file(target("a.cfg")), "saved");
  EXPECT_EQ(hbtest::read_file(backup(1)), bytes) << "no end marker written after the one it had";
  EXPECT_EQ(settings().counter, 0);
}

}  // namespace
}  // namespace filestest
