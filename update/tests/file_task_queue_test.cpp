// The file task queue over minizip-made archives: targets named by the
// entry's last part, kept and replaced installed files, the question about
// newer files, refused entries, files in use replaced at the restart, what
// an interrupted copy left, a planted record of it, its folder swapped for
// a link while it is cleaned or a folder mounted over it, the engine's own
// library, and the debug switch that copies nothing.
#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <stdio.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <hb_test.h>
#include <hb_testing.h>
#include <minizip/zip.h>

#include "files_fixture.h"
#include "update/core/error_list.h"
#include "update/files/config_backup.h"
#include "update/files/copy_temporaries.h"
#include "update/files/file_exist_box.h"
#include "update/files/file_task_queue.h"
#include "update/settings/engine_settings.h"
#include "update/settings/run_state.h"

namespace filestest {
namespace {

using updtest::zip_entry;

class FileQueue : public files_test {
 protected:
  void SetUp() override {
    files_test::SetUp();
    queue_.init();
    queue_.set_parser(&parser_);
    queue_.set_working_folder(download_dir_.c_str());
  }
  // Queues every entry of the archive for the target folder.
  void add(const std::vector<std::string>& entries, const char* archive = "comp.zip") {
    for (const std::string& e : entries) queue_.add_copy_task(e.c_str(), target_dir_.c_str(), archive);
  }
  std::string target(const std::string& name) const { return target_dir_ + name; }

  file_task_queue queue_;
};

std::string pattern(size_t size, char salt) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 26 + salt) % 26);
  return s;
}

// Records the progress messages a page would show.
struct progress_window {
  std::vector<std::string> seen;
  HWND window = nullptr;
  progress_window() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = "files_progress";
    RegisterClassA(&wc);
    window = CreateWindowA("files_progress", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~progress_window() { DestroyWindow(window); }
  static LRESULT CALLBACK proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<progress_window*>(GetWindowLongPtrA(w, GWLP_USERDATA));
    if (self && m == kFileProgressMessage) self->seen.push_back(wp ? "start" : "block");
    if (self && m == kFileCopyDoneMessage) self->seen.push_back("done");
    return DefWindowProcA(w, m, wp, lp);
  }
};

TEST_F(FileQueue, EntriesLandByTheirLastPartWithTheEntryTimes) {
  const zip_entry big{"Sub/Deep/big.bin", pattern(25000, 1), 2004, 3, 5, 17, 46};
  add_archive("comp.zip", {{"top.txt", "top"}, big});
  progress_window progress;
  queue_.set_window(progress.window);
  add({"top.txt", "sub/deep/BIG.bin"}, "COMP.ZIP");
  ASSERT_EQ(queue_.tasks().size(), 2u);
  EXPECT_EQ(queue_.tasks()[0].entry_name, "sub/deep/BIG.bin") << "newest first";
  EXPECT_EQ(queue_.tasks()[0].target_path, target_dir_ + "BIG.bin");
  ASSERT_TRUE(queue_.check_files()) << errors();
  EXPECT_EQ(queue_.total_size(), 25003u);
  EXPECT_TRUE(queue_.copy_needed());
  ASSERT_TRUE(queue_.copy_files()) << errors();
  EXPECT_EQ(hbtest::read_file(target("top.txt")), "top");
  EXPECT_EQ(hbtest::read_file(target("BIG.bin")), big.bytes);
  const FILETIME written = write_time(target("BIG.bin")), expected = entry_time(big);
  EXPECT_EQ(CompareFileTime(&written, &expected), 0);
  EXPECT_FALSE(std::filesystem::exists(target_dir_ + "Sub")) << "no folders from the entry name";
  EXPECT_FALSE(std::filesystem::exists(target("BIG.bin~")));
  EXPECT_EQ(queue_.copied(), 25003u);
  EXPECT_TRUE(queue_.tasks().empty());
  // Three blocks of the big file (10240 bytes at most), one of the small.
  EXPECT_EQ(progress.seen,
            (std::vector<std::string>{"start", "start", "block", "block", "block", "block", "done"}));
}

TEST_F(FileQueue, InstalledFilesOfTheSameTimeAndSizeStay) {
  const zip_entry e{"a.dll", "new!"};
  add_archive("comp.zip", {e, {"b.dll", "new!"}, {"c.dll", "new!"}});
  const struct {
    const char* name;
    std::string installed;
    FILETIME time;
    bool copied;
  } rows[] = {
      {"a.dll", "old!", entry_time(e), false},  // same time, same size
      {"b.dll", "older", entry_time(e), true},  // same time, another size
      {"c.dll", "old!", entry_time(zip_entry{"", "", 2003}), true},  // older
  };
  for (const auto& r : rows) {
    ASSERT_TRUE(hbtest::write_file(target(r.name), r.installed));
    ASSERT_TRUE(set_write_time(target(r.name), r.time));
  }
  add({"a.dll", "b.dll", "c.dll"});
  ASSERT_TRUE(queue_.check_files()) << errors();
  ASSERT_TRUE(queue_.copy_files()) << errors();
  for (const auto& r : rows)
    EXPECT_EQ(hbtest::read_file(target(r.name)), r.copied ? "new!" : r.installed) << r.name;
  EXPECT_TRUE(has_error("File a.dll id up to date")) << errors();
}

// A person answers the question with the button, once.
struct answering {
  explicit answering(int button) : button(button) {}
  int button;
  int asked = 0;
  std::string text;
  static BOOL CALLBACK handler(void* context, HWND dialog, int step) {
    auto* self = static_cast<answering*>(context);
    if (step != 0) return FALSE;
    ++self->asked;
    char text[512] = {};
    GetDlgItemTextA(dialog, CFileExistMessageBox::IDC_TEXT, text, sizeof text);
    self->text = text;
    // Enter and Escape leave the question open.
    SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    SendMessageA(GetDlgItem(dialog, self->button), BM_CLICK, 0, 0);
    return FALSE;
  }
};

TEST_F(FileQueue, SkipAllIsAskedOnceAndRemembered) {
  add_archive("comp.zip", {{"a.dll", "new"}, {"b.dll", "new"}, {"c.dll", "new"}});
  for (const char* name : {"a.dll", "b.dll", "c.dll"}) ASSERT_TRUE(hbtest::write_file(target(name), "mine"));
  answering person{CFileExistMessageBox::IDC_SKIP_ALL};
  HbSetDialogHandler(answering::handler, &person);
  add({"a.dll", "b.dll", "c.dll"});
  const bool checked = queue_.check_files();
  HbSetDialogHandler(nullptr, nullptr);
  ASSERT_TRUE(checked) << errors();
  EXPECT_EQ(person.asked, 1);
  EXPECT_EQ(person.text,
            "Current version of file c.dll is more recent than the one being installed.\n\n\n"
            "Should <COMPANY> Update overwrite the current file?");
  EXPECT_EQ(file_exist_answer(), 21);
  EXPECT_FALSE(queue_.copy_needed());
  ASSERT_TRUE(queue_.copy_files());
  for (const char* name : {"a.dll", "b.dll", "c.dll"}) {
    EXPECT_EQ(hbtest::read_file(target(name)), "mine") << name;
    const std::string key = target(name) + ".040305_174500";
    EXPECT_EQ(GetPrivateProfileIntA("OldArchiveVersions", key.c_str(), 0, settings().settings_path.c_str()), 1)
        << key;
  }
  // A later process keeps them for this archive version without asking.
  file_exist_answer() = 0;
  person.asked = 0;
  HbSetDialogHandler(answering::handler, &person);
  add({"a.dll"});
  EXPECT_TRUE(queue_.check_files());
  HbSetDialogHandler(nullptr, nullptr);
  EXPECT_EQ(person.asked, 0);
  EXPECT_FALSE(queue_.copy_needed());
}

TEST_F(FileQueue, OverwriteReplacesTheNewerFileAndACorporateRunAsksNobody) {
  add_archive("comp.zip", {{"a.dll", "new"}});
  ASSERT_TRUE(hbtest::write_file(target("a.dll"), "mine"));
  answering person{CFileExistMessageBox::IDC_OVERWRITE};
  HbSetDialogHandler(answering::handler, &person);
  add({"a.dll"});
  ASSERT_TRUE(queue_.check_files());
  HbSetDialogHandler(nullptr, nullptr);
  EXPECT_EQ(file_exist_answer(), 10);
  ASSERT_TRUE(queue_.copy_files());
  EXPECT_EQ(hbtest::read_file(target("a.dll")), "new");

  ASSERT_TRUE(hbtest::write_file(target("a.dll"), "mine"));
  current_run().corporate_client = true;
  file_exist_answer() = 0;
  person.asked = 0;
  HbSetDialogHandler(answering::handler, &person);
  add({"a.dll"});
  ASSERT_TRUE(queue_.check_files());
  HbSetDialogHandler(nullptr, nullptr);
  EXPECT_EQ(person.asked, 0);
  EXPECT_EQ(file_exist_answer(), 20);
  ASSERT_TRUE(queue_.copy_files());
  EXPECT_EQ(hbtest::read_file(target("a.dll")), "new");
}

TEST_F(FileQueue, AnArchiveThatIsNoDownloadedComponentFailsTheCheck) {
  add_archive("comp.zip", {{"a.dll", "x"}});
  parser_.components.back()->local_path.clear();  // not downloaded in this run
  add({"a.dll"}, "other.zip");
  add({"a.dll"}, "comp.zip");
  EXPECT_TRUE(has_error("!Can't find archive(other.zip) for file (a.dll)")) << errors();
  EXPECT_TRUE(has_error("!Can't find archive(comp.zip) for file (a.dll)")) << errors();
  EXPECT_FALSE(queue_.check_files());
  EXPECT_TRUE(has_error("!Source path for file a.dll not specified\nMay be it is not marked for download"))
      << errors();
  EXPECT_FALSE(queue_.copy_files() && std::filesystem::exists(target("a.dll")));
}

// An entry the way an archiver on a Unix host writes a symbolic link.
bool write_link_zip(const std::string& path, const char* name, const char* points_to) {
  zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  if (!zip) return false;
  zip_fileinfo info = {};
  info.tmz_date.tm_year = 2004;
  info.tmz_date.tm_mday = 1;
  info.external_fa = 0120777ul << 16;
  bool ok = zipOpenNewFileInZip4(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 0,
                                 -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, (3 << 8) | 20,
                                 0) == ZIP_OK;
  ok = ok && zipWriteInFileInZip(zip, points_to, static_cast<unsigned>(strlen(points_to))) == ZIP_OK;
  ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
  return zipClose(zip, nullptr) == ZIP_OK && ok;
}

TEST_F(FileQueue, FolderDotAndLinkEntriesAreRefused) {
  add_archive("comp.zip", {{"a/..", "parent"},
                           {"a/", ""},
                           {"a/.", "self"},
                           {"ok.txt", "fine"},
                           {"new\nline.txt", "named"},
                           {"tab\t.txt", "named"}});
  ASSERT_TRUE(write_link_zip(download_dir_ + "link.zip", "passwd", "/etc/passwd"));
  auto link = std::make_unique<update_component>();
  link->archive_name = "link.zip";
  link->local_path = download_dir_ + "link.zip";
  parser_.components.push_back(std::move(link));
  const struct {
    const char* entry;
    const char* archive;
  } rows[] = {{"a/..", "comp.zip"},          {"a/", "comp.zip"},
              {"a/.", "comp.zip"},           {"passwd", "link.zip"},
              {"new\nline.txt", "comp.zip"}, {"tab\t.txt", "comp.zip"}};
  for (const auto& r : rows) {
    clear_errors();
    queue_.clear();
    add({r.entry}, r.archive);
    EXPECT_FALSE(queue_.check_files()) << r.entry;
    const std::string expected = std::string("!Error locating file ") + r.entry + " in archive " +
                                 download_dir_ + r.archive;
    EXPECT_TRUE(has_error(expected)) << r.entry << "\n" << errors();
  }
  queue_.clear();
  EXPECT_FALSE(std::filesystem::exists(target("passwd")));
  EXPECT_FALSE(std::filesystem::exists(target("ok.txt")));
  EXPECT_FALSE(std::filesystem::exists(target("new\nline.txt")));
  EXPECT_FALSE(std::filesystem::exists(target("tab\t.txt")));
  EXPECT_TRUE(std::filesystem::is_directory(target_dir_));
}

TEST_F(FileQueue, AFailedExtractionLeavesTheInstalledFileWhole) {
  // A stored entry whose bytes are changed after its checksum was written.
  const std::string body = pattern(30000, 3);
  const std::string archive = download_dir_ + "comp.zip";
  {
    zipFile zip = zipOpen(archive.c_str(), APPEND_STATUS_CREATE);
    zip_fileinfo info = {};
    info.tmz_date.tm_year = 2004;
    info.tmz_date.tm_mday = 1;
    ASSERT_EQ(zipOpenNewFileInZip(zip, "a.dll", &info, nullptr, 0, nullptr, 0, nullptr, 0, 0), ZIP_OK);
    zipWriteInFileInZip(zip, body.data(), static_cast<unsigned>(body.size()));
    zipCloseFileInZip(zip);
    zipClose(zip, nullptr);
  }
  std::string bytes = updtest::file_bytes(archive);
  const size_t at = bytes.find(body.substr(0, 64));
  ASSERT_NE(at, std::string::npos);
  bytes[at + 20000] ^= 1;
  ASSERT_TRUE(hbtest::write_file(archive, bytes));
  auto component = std::make_unique<update_component>();
  component->archive_name = "comp.zip";
  component->local_path = archive;
  parser_.components.push_back(std::move(component));
  ASSERT_TRUE(hbtest::write_file(target("a.dll"), "installed"));
  ASSERT_TRUE(set_write_time(target("a.dll"), entry_time(zip_entry{"", "", 2001})));
  add({"a.dll"});
  ASSERT_TRUE(queue_.check_files()) << errors();
  EXPECT_FALSE(queue_.copy_files());
  EXPECT_TRUE(has_error("!Error closing archive " + archive)) << errors();
  EXPECT_EQ(hbtest::read_file(target("a.dll")), "installed");
  EXPECT_FALSE(std::filesystem::exists(target("a.dll~")));
}

TEST_F(FileQueue, AnOldTemporaryLinkIsNotWrittenThrough) {
  add_archive("comp.zip", {{"a.dll", "new"}});
  const std::string elsewhere = hbtest::make_temp_dir("elsewhere") + "/secret";
  ASSERT_TRUE(hbtest::write_file(elsewhere, "keep"));
  std::filesystem::create_symlink(elsewhere, target("a.dll~"));
  add({"a.dll"});
  ASSERT_TRUE(queue_.check_files());
  ASSERT_TRUE(queue_.copy_files()) << errors();
  EXPECT_EQ(hbtest::read_file(elsewhere), "keep");
  EXPECT_EQ(hbtest::read_file(target("a.dll")), "new");
}

TEST_F(FileQueue, AFileInUseIsReplacedAtTheRestart) {
  add_archive("comp.zip", {{"busy.dll", "new busy"}, {"free.dll", "new free"}});
  ASSERT_TRUE(hbtest::write_file(target("busy.dll"), "old"));
  ASSERT_TRUE(set_write_time(target("busy.dll"), entry_time(zip_entry{"", "", 2001})));
  held_file holder(target("busy.dll"), FILE_SHARE_READ);
  ASSERT_TRUE(holder.wait_ready());
  add({"busy.dll", "free.dll"});
  ASSERT_TRUE(queue_.check_files()) << errors();
  ASSERT_TRUE(queue_.copy_files()) << errors();
  EXPECT_TRUE(current_run().restart_needed);
  EXPECT_FALSE(current_run().reload_needed);
  EXPECT_EQ(hbtest::read_file(target("free.dll")), "new free");
  EXPECT_EQ(hbtest::read_file(target("busy.dll")), "old");
  EXPECT_TRUE(has_error("Add file " + target("busy.dll") + " to delay copy list")) << errors();
  EXPECT_TRUE(has_error("File Queue commited")) << errors();
  // A person restarts the machine.
  hbtest::program_result r =
      hbtest::run_program({hbtest::out_dir() + "/hbmachine", "restart"}, hbtest::this_environment());
  EXPECT_EQ(r.output, "restarted: 1 pending file operation played\n");
  EXPECT_EQ(hbtest::read_file(target("busy.dll")), "new busy");
  EXPECT_FALSE(std::filesystem::exists(target("busy.dll~")));
}

// The names in a folder, sorted.
std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(FileQueue, WhatACopyCutShortLeftGoesWithTheNextRunAndWithARestore) {
  add_archive("comp.zip", {{"a.dll", pattern(3 << 20, 5)}});
  const struct {
    bool installed, by_restore;
  } cases[] = {{true, false}, {true, true}, {false, false}, {false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.installed ? "over a file, " : "a new file, ") +
                 (c.by_restore ? "restore" : "next run"));
    std::filesystem::remove(target("a.dll"));
    if (c.installed) {
      ASSERT_TRUE(hbtest::write_file(target("a.dll"), "installed"));
      ASSERT_TRUE(set_write_time(target("a.dll"), entry_time(zip_entry{"", "", 2001})));
    }
    const std::vector<std::string> before = names_in(target_dir_);
    const hbtest::program_result r = hbtest::run_program(
        {hbtest::test_dir() + "/update_copy_cut_short", download_dir_ + "comp.zip", "a.dll",
         target_dir_, std::to_string(1 << 20)},
        hbtest::this_environment());
    ASSERT_EQ(r.code, 128 + SIGXFSZ) << r.output;
    EXPECT_EQ(hbtest::read_file(target("a.dll")), c.installed ? "installed" : "")
        << "never written half";
    EXPECT_EQ(names_in(target_dir_).size(), before.size() + 1)
        << "the copy left what it was writing";
    if (c.by_restore) {
      restore_all();
    } else {
      file_task_queue next_run;
    }
    EXPECT_EQ(names_in(target_dir_), before);
  }
}

// A record of one copy run's folder, as the queue writes it once the folder
// is made: the volume, index and owner of what stands at the name now
// (zeros when nothing does). The form an earlier version wrote, REG_DWORD
// 0, when old_form.
void record_copy_run(const std::string& run, bool old_form = false) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kCopiesInProgressKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const DWORD zero = 0;
  struct stat st {};
  std::string path = run;
  std::replace(path.begin(), path.end(), '\\', '/');
  if (::lstat(path.c_str(), &st) != 0) st = {};
  const DWORD identity[4] = {static_cast<DWORD>(st.st_dev),
                             static_cast<DWORD>(uint64_t(st.st_ino) >> 32),
                             static_cast<DWORD>(st.st_ino), static_cast<DWORD>(st.st_uid)};
  if (old_form)
    RegSetValueExA(key, run.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&zero),
                   sizeof zero);
  else
    RegSetValueExA(key, run.c_str(), 0, REG_BINARY, reinterpret_cast<const BYTE*>(identity),
                   sizeof identity);
  RegCloseKey(key);
}

std::vector<std::string> recorded_copy_runs() {
  std::vector<std::string> runs;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kCopiesInProgressKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return runs;
  for (DWORD i = 0;; ++i) {
    char name[1024];
    DWORD length = sizeof name;
    if (RegEnumValueA(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    runs.emplace_back(name, length);
  }
  RegCloseKey(key);
  return runs;
}

// The record lies in a hive others may write: a value naming a link to a
// foreign folder under a run folder's name deletes nothing there nor
// beside the link, and goes from the record with a trace line, as do a
// folder of another form, one that is gone and one reached through a link.
// What a real run left goes, files only.
TEST_F(FileQueue, APlantedRecordOfACopyRunDeletesNothing) {
  namespace fs = std::filesystem;
  const std::string foreign = hbtest::make_temp_dir("foreign") + "/";
  ASSERT_TRUE(hbtest::write_file(foreign + "a.txt", "a"));
  ASSERT_TRUE(hbtest::write_file(foreign + "b.txt", "b"));
  // Named by its real path: a run folder is trusted only so reached.
  const std::string dir = fs::canonical(hbtest::make_temp_dir("planted")).string() + "/";
  fs::create_directory_symlink(foreign, dir + "~deadbeef.tmp");
  ASSERT_TRUE(hbtest::write_file(dir + "x~deadbeef.tmp", "keep"));
  fs::create_directories(dir + "other");
  fs::create_directories(dir + "real/~cafef00d.tmp");
  ASSERT_TRUE(hbtest::write_file(dir + "real/~cafef00d.tmp/c.dll", "keep"));
  fs::create_directory_symlink(dir + "real", dir + "through");
  // What a copy run cut short leaves: its folder with a temporary, a file
  // parked beside it, and a link of a parked file's name.
  fs::create_directories(dir + "~1234abcd.tmp");
  ASSERT_TRUE(hbtest::write_file(dir + "~1234abcd.tmp/t.dll", "half"));
  ASSERT_TRUE(hbtest::write_file(dir + "t.dll~1234abcd.tmp", "parked"));
  fs::create_symlink(foreign + "b.txt", dir + "u.dll~1234abcd.tmp");
  const struct {
    std::string run, trace;
  } records[] = {
      {dir + "~deadbeef.tmp", "no folder of a copy run"},
      {dir + "other", "no folder of a copy run"},
      {dir + "~00000001.tmp", "it is gone"},
      {dir + "through\\~cafef00d.tmp", "no folder of a copy run"},
  };
  for (const auto& r : records) record_copy_run(r.run);
  record_copy_run(dir + "~1234abcd.tmp");

  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "the next run" : "the run after");
    file_task_queue next_run;
    EXPECT_EQ(hbtest::read_file(foreign + "a.txt"), "a");
    EXPECT_EQ(hbtest::read_file(foreign + "b.txt"), "b");
    EXPECT_EQ(hbtest::read_file(dir + "x~deadbeef.tmp"), "keep");
    EXPECT_EQ(hbtest::read_file(dir + "real/~cafef00d.tmp/c.dll"), "keep");
    EXPECT_TRUE(fs::is_symlink(dir + "~deadbeef.tmp"));
    EXPECT_FALSE(fs::exists(dir + "~1234abcd.tmp"));
    EXPECT_FALSE(fs::exists(dir + "t.dll~1234abcd.tmp"));
    EXPECT_TRUE(fs::is_symlink(dir + "u.dll~1234abcd.tmp")) << "a link is no file of the run";
    EXPECT_EQ(recorded_copy_runs(), std::vector<std::string>{})
        << "nothing is kept for the next time";
  }
  for (const auto& r : records)
    EXPECT_TRUE(has_error("Dropped " + r.run + " from the interrupted copies: " + r.trace))
        << errors();
}

// A recorded run folder swapped with a link to a foreign folder while it
// is cleaned, the two names exchanged in a loop as fast as they go, never
// leads the clean-up into the foreign folder, in any of many runs; unraced,
// what the run left goes.
TEST_F(FileQueue, ARunFolderSwappedForALinkWhileItIsCleanedLeadsNowhere) {
  namespace fs = std::filesystem;
  const std::string foreign = hbtest::make_temp_dir("foreign") + "/";
  const std::string dir = fs::canonical(hbtest::make_temp_dir("raced")).string() + "/";
  const std::string run = dir + "~5ca1ab1e.tmp", swap = dir + "swap";
  const char* const names[] = {"a.dll", "b.dll", "c.dll", "d.dll"};
  for (const char* name : names) ASSERT_TRUE(hbtest::write_file(foreign + name, "foreign"));
  fs::create_directory_symlink(foreign, swap);
  fs::create_directories(run);
  for (int round = 0; round < 200; ++round) {
    // The run folder back under its name, with what a run left in it.
    if (fs::is_symlink(run)) ASSERT_EQ(::renameat2(AT_FDCWD, run.c_str(), AT_FDCWD, swap.c_str(), RENAME_EXCHANGE), 0);
    if (!fs::exists(run)) fs::create_directories(run);
    for (const char* name : names) ASSERT_TRUE(hbtest::write_file(run + "/" + name, "left"));
    record_copy_run(run);
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
      while (!stop) ::renameat2(AT_FDCWD, run.c_str(), AT_FDCWD, swap.c_str(), RENAME_EXCHANGE);
    });
    remove_interrupted_copies();
    stop = true;
    swapper.join();
    for (const char* name : names)
      ASSERT_EQ(hbtest::read_file(foreign + name), "foreign") << name << " in round " << round;
  }
  // Unraced, the run folder in its place is emptied and goes.
  if (fs::is_symlink(run)) ASSERT_EQ(::renameat2(AT_FDCWD, run.c_str(), AT_FDCWD, swap.c_str(), RENAME_EXCHANGE), 0);
  if (!fs::exists(run)) fs::create_directories(run);
  for (const char* name : names) ASSERT_TRUE(hbtest::write_file(run + "/" + name, "left"));
  record_copy_run(run);
  remove_interrupted_copies();
  EXPECT_FALSE(fs::exists(run)) << errors();
  EXPECT_TRUE(has_error("Removed " + run + "\\a.dll, left by an interrupted copy")) << errors();
  for (const char* name : names) EXPECT_EQ(hbtest::read_file(foreign + name), "foreign") << name;
}

// A real folder exchanged with the run folder under its name
// (RENAME_EXCHANGE), once before the clean-up or in a loop while it runs, is
// never emptied: only the very folder the run made is, told by the identity
// recorded with it.
TEST_F(FileQueue, AFolderExchangedForTheRunFolderKeepsItsFiles) {
  namespace fs = std::filesystem;
  const std::string dir = fs::canonical(hbtest::make_temp_dir("exchanged")).string() + "/";
  const std::string run = dir + "~5ca1ab1e.tmp", other = dir + "other";
  const char* const names[] = {"a.dll", "b.dll", "c.dll", "d.dll"};
  const auto exchange = [&] {
    return ::renameat2(AT_FDCWD, run.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE) == 0;
  };
  const auto foreign = [&] { return fs::exists(run + "/foreign.mark") ? run : other; };
  fs::create_directories(other);
  for (const char* name : names) ASSERT_TRUE(hbtest::write_file(other + "/" + name, "foreign"));
  ASSERT_TRUE(hbtest::write_file(other + "/foreign.mark", ""));
  // The foreign folder back under its own name, and a run folder made
  // fresh with what a run left, recorded as the run records it.
  const auto set_up = [&] {
    if (foreign() == run) {
      if (fs::exists(other)) {
        ASSERT_TRUE(exchange());
      } else {
        fs::rename(run, other);
      }
    }
    fs::remove_all(run);
    fs::create_directories(run);
    for (const char* name : names) ASSERT_TRUE(hbtest::write_file(run + "/" + name, "left"));
    record_copy_run(run);
  };
  ASSERT_NO_FATAL_FAILURE(set_up());
  ASSERT_TRUE(exchange());
  remove_interrupted_copies();
  EXPECT_TRUE(has_error("Dropped " + run +
                        " from the interrupted copies: another folder than the run's stands there"))
      << errors();
  for (const char* name : names) {
    EXPECT_EQ(hbtest::read_file(run + "/" + name), "foreign") << name;
    EXPECT_EQ(hbtest::read_file(other + "/" + name), "left")
        << "the run's folder under another name";
  }
  EXPECT_EQ(recorded_copy_runs(), std::vector<std::string>{});
  for (int round = 0; round < 120; ++round) {
    ASSERT_NO_FATAL_FAILURE(set_up());
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
      while (!stop) exchange();
    });
    remove_interrupted_copies();
    stop = true;
    swapper.join();
    for (const char* name : names)
      ASSERT_EQ(hbtest::read_file(foreign() + "/" + name), "foreign")
          << name << " in round " << round;
  }
  // Unexchanged, the run's folder goes.
  ASSERT_NO_FATAL_FAILURE(set_up());
  remove_interrupted_copies();
  EXPECT_FALSE(fs::exists(run)) << errors();
  for (const char* name : names)
    EXPECT_EQ(hbtest::read_file(other + "/" + name), "foreign") << name;
}

// This thread alone runs as another user from now on (the process stays
// root): false when it cannot.
bool become_user(uid_t user) {
  return ::syscall(SYS_setresgid, user, user, user) == 0 &&
         ::syscall(SYS_setresuid, user, user, user) == 0;
}

// This thread alone loses the rights that pass over file modes, as a
// process of another user has none: false when they cannot be dropped.
bool drop_rights_over_modes() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  for (const int right : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
    data[right / 32].effective &= ~(1u << (right % 32));
  return ::syscall(SYS_capset, &header, data) == 0;
}

// The user who owns the folder a run folder lies in may put any folder of
// that folder under the run folder's name, one of root's it could not empty
// itself too: a root's clean-up leaves it whole. The run folder of another
// run there, in its place, goes: a folder of another user on the way is no
// bar. Only a root test run can own files for another user.
TEST_F(FileQueue, AFolderPutInTheRunsPlaceByItsParentsOwnerIsLeft) {
  namespace fs = std::filesystem;
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
  constexpr uid_t kUser = 65534;
  const std::string home = fs::canonical(hbtest::make_temp_dir("others")).string() + "/home";
  fs::create_directories(home);
  ASSERT_EQ(::chmod(home.c_str(), 0755), 0);
  ASSERT_EQ(::chown(home.c_str(), kUser, kUser), 0);
  const std::string root_owned = home + "/plugins", run = home + "/~0a0b0c0d.tmp",
                    kept_run = home + "/~0e0f0a0b.tmp";
  fs::create_directories(root_owned);
  ASSERT_TRUE(hbtest::write_file(root_owned + "/a.dll", "root's"));
  for (const std::string& folder : {run, kept_run}) {
    fs::create_directories(folder);
    ASSERT_TRUE(hbtest::write_file(folder + "/t.dll", "left"));
    record_copy_run(folder);
  }
  // The folder is reached through a descriptor: the user may not pass the
  // test's own folders on the way to it.
  const int folder = ::open(home.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  bool moved = false;
  std::thread user([&] {
    moved = become_user(kUser) && ::renameat(folder, "~0a0b0c0d.tmp", folder, "old") == 0 &&
            ::renameat(folder, "plugins", folder, "~0a0b0c0d.tmp") == 0;
  });
  user.join();
  ::close(folder);
  ASSERT_TRUE(moved) << "the folder's owner moves what it holds";
  ASSERT_NE(::access((run + "/a.dll").c_str(), F_OK), -1);
  remove_interrupted_copies();
  EXPECT_EQ(hbtest::read_file(run + "/a.dll"), "root's");
  EXPECT_TRUE(has_error("Dropped " + run +
                        " from the interrupted copies: another folder than the run's stands there"))
      << errors();
  EXPECT_FALSE(fs::exists(kept_run)) << errors();
}

// Names are removed as the folder holds them, UTF-8 or not; a folder on the
// way that may be passed but not listed (execute-only) is no bar.
TEST_F(FileQueue, WhatARunLeftGoesWhateverItsNamesAndTheFoldersOnTheWay) {
  namespace fs = std::filesystem;
  const std::string dir = fs::canonical(hbtest::make_temp_dir("names")).string();
  const struct {
    const char* name;
    std::string on_the_way;
    std::vector<std::string> left, parked;
  } cases[] = {
      {"names that are no UTF-8",
       "/plain",
       {"a\xff.dll", "\xe9t\xe9.dll", "c\xc3.dll"},
       {"b\xfe.dll"}},
      {"an execute-only folder on the way", "/passed", {"t.dll"}, {"p.dll"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string target = dir + c.on_the_way + "/target", run = target + "/~600dcafe.tmp";
    fs::create_directories(run);
    for (const std::string& name : c.left)
      ASSERT_TRUE(hbtest::write_file(run + "/" + name, "left"));
    for (const std::string& name : c.parked)
      ASSERT_TRUE(hbtest::write_file(target + "/" + name + "~600dcafe.tmp", "parked"));
    ASSERT_TRUE(hbtest::write_file(target + "/kept.dll", "installed"));
    record_copy_run(run);
    const bool execute_only = c.on_the_way == "/passed";
    if (execute_only) {
      ASSERT_EQ(::chmod((dir + c.on_the_way).c_str(), 0111), 0);
    }
    bool ran = false;
    std::thread cleaner([&] {
      ran = !execute_only || drop_rights_over_modes();
      if (ran) remove_interrupted_copies();
    });
    cleaner.join();
    ::chmod((dir + c.on_the_way).c_str(), 0755);
    ASSERT_TRUE(ran) << "the rights over file modes could not be dropped";
    EXPECT_FALSE(fs::exists(run)) << errors();
    for (const std::string& name : c.parked)
      EXPECT_FALSE(fs::exists(target + "/" + name + "~600dcafe.tmp")) << name;
    EXPECT_EQ(hbtest::read_file(target + "/kept.dll"), "installed");
    EXPECT_EQ(recorded_copy_runs(), std::vector<std::string>{});
  }
}

// A record an earlier version wrote names no identity of its folder: it
// cannot be told from another put under its name, so nothing is removed
// for it; it goes from the record with a trace line.
TEST_F(FileQueue, ARecordWithoutTheFoldersIdentityRemovesNothing) {
  namespace fs = std::filesystem;
  const std::string dir = fs::canonical(hbtest::make_temp_dir("old_record")).string() + "/";
  const std::string run = dir + "~00c0ffee.tmp";
  fs::create_directories(run);
  ASSERT_TRUE(hbtest::write_file(run + "/t.dll", "left"));
  ASSERT_TRUE(hbtest::write_file(dir + "p.dll~00c0ffee.tmp", "parked"));
  record_copy_run(run, true);
  remove_interrupted_copies();
  EXPECT_EQ(hbtest::read_file(run + "/t.dll"), "left");
  EXPECT_EQ(hbtest::read_file(dir + "p.dll~00c0ffee.tmp"), "parked");
  EXPECT_TRUE(has_error("Dropped " + run +
                        " from the interrupted copies: no identity of the run's folder was "
                        "recorded, nothing is removed"))
      << errors();
  EXPECT_EQ(recorded_copy_runs(), std::vector<std::string>{});
}

// A folder mounted over a recorded run folder's name is not emptied. Only
// a privileged test run can mount, in a mount namespace of its thread.
TEST_F(FileQueue, AFolderMountedOverARunFolderIsNotEmptied) {
  namespace fs = std::filesystem;
  const std::string foreign = hbtest::make_temp_dir("foreign") + "/";
  ASSERT_TRUE(hbtest::write_file(foreign + "a.dll", "foreign"));
  const std::string dir = fs::canonical(hbtest::make_temp_dir("mounted")).string() + "/";
  const std::string run = dir + "~0badf00d.tmp";
  fs::create_directories(run);
  record_copy_run(run);
  bool mounted = false;
  std::thread cleaner([&] {
    mounted = ::unshare(CLONE_NEWNS) == 0 &&
              ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
              ::mount(foreign.c_str(), run.c_str(), nullptr, MS_BIND, nullptr) == 0;
    if (mounted) remove_interrupted_copies();
  });
  cleaner.join();
  if (!mounted) GTEST_SKIP() << "no mount namespace for the test";
  EXPECT_EQ(hbtest::read_file(foreign + "a.dll"), "foreign");
  EXPECT_TRUE(has_error("Dropped " + run + " from the interrupted copies: a folder is mounted there"))
      << errors();
  EXPECT_EQ(recorded_copy_runs(), std::vector<std::string>{});
}

// The copy run's record goes before the restart's queue is committed: a
// run that starts while the commit is under way (after a kill in it) finds
// no record of the parked files that the restart's renames take.
TEST_F(FileQueue, TheRecordGoesBeforeTheRestartQueueIsCommitted) {
  namespace fs = std::filesystem;
  // A deletion queued for the restart that the commit cannot make: its
  // question comes while the commit runs, where the kill is taken to be.
  fs::create_directories(target_dir_ + "gone");
  ASSERT_TRUE(hbtest::write_file(target_dir_ + "gone/x.txt", "x"));
  {
    held_file x_holder(target_dir_ + "gone/x.txt", FILE_SHARE_READ);
    ASSERT_TRUE(x_holder.wait_ready());
    ASSERT_TRUE(queue_.delete_file((target_dir_ + "gone/x.txt").c_str()));
  }
  ASSERT_TRUE(has_error("[file_delete] delay delete " + target_dir_ + "gone/x.txt")) << errors();
  fs::remove_all(target_dir_ + "gone");
  ASSERT_TRUE(hbtest::write_file(target_dir_ + "gone", "a file now"));
  add_archive("comp.zip", {{"busy.dll", "new busy"}});
  ASSERT_TRUE(hbtest::write_file(target("busy.dll"), "old"));
  ASSERT_TRUE(set_write_time(target("busy.dll"), entry_time(zip_entry{"", "", 2001})));
  held_file holder(target("busy.dll"), FILE_SHARE_READ);
  ASSERT_TRUE(holder.wait_ready());
  int asked = 0;
  HbSetMessageBoxHandler(
      [](void* context, HWND, LPCSTR, LPCSTR, UINT) -> int {
        ++*static_cast<int*>(context);
        file_task_queue next_run;
        return IDIGNORE;
      },
      &asked);
  add({"busy.dll"});
  ASSERT_TRUE(queue_.check_files()) << errors();
  EXPECT_TRUE(queue_.copy_files()) << errors();
  HbSetMessageBoxHandler(nullptr, nullptr);
  EXPECT_EQ(asked, 1) << "only the deletion's question" << errors();
  EXPECT_TRUE(has_error("Add file " + target("busy.dll") + " to delay copy list")) << errors();
  HbRestartMachine();
  EXPECT_EQ(hbtest::read_file(target("busy.dll")), "new busy");
}

TEST_F(FileQueue, TheEngineOwnLibraryIsLeftForTheLauncher) {
  const std::string engine = target("qupdate.dll");
  ASSERT_TRUE(CopyFileA(ENGINE_STAND_IN, engine.c_str(), FALSE));
  ASSERT_TRUE(set_write_time(engine, entry_time(zip_entry{"", "", 2001})));
  const std::string installed = updtest::file_bytes(engine);
  HMODULE loaded = LoadLibraryA(engine.c_str());
  ASSERT_NE(loaded, nullptr);
  add_archive("comp.zip", {{"QUPDATE.DLL", "the next engine"}});
  add({"QUPDATE.DLL"});
  ASSERT_TRUE(queue_.check_files()) << errors();
  ASSERT_TRUE(queue_.copy_files()) << errors();
  EXPECT_TRUE(current_run().reload_needed);
  EXPECT_FALSE(current_run().restart_needed) << "nothing for the system's queue";
  EXPECT_EQ(updtest::file_bytes(engine), installed);
  EXPECT_EQ(hbtest::read_file(engine + "~"), "the next engine");
  FreeLibrary(loaded);
}

TEST_F(FileQueue, DisableFileCopyChecksButWritesAndDeletesNothing) {
  add_archive("comp.zip", {{"a.dll", "new"}});
  ASSERT_TRUE(hbtest::write_file(target("a.dll"), "old"));
  ASSERT_TRUE(set_write_time(target("a.dll"), entry_time(zip_entry{"", "", 2001})));
  current_run().debug.disable_file_copy = true;
  add({"a.dll"});
  ASSERT_TRUE(queue_.check_files());
  EXPECT_TRUE(queue_.copy_needed());
  ASSERT_TRUE(queue_.copy_files());
  EXPECT_TRUE(has_error("Copy Files disabled by debug flags")) << errors();
  EXPECT_EQ(hbtest::read_file(target("a.dll")), "old");
  EXPECT_TRUE(queue_.delete_file(target("a.dll").c_str()));
  EXPECT_TRUE(has_error("[file_delete] disabled by debug (" + target("a.dll") + ")")) << errors();
  EXPECT_TRUE(std::filesystem::exists(target("a.dll")));
}

TEST_F(FileQueue, DeletionsNowAndOfFilesInUseAtTheRestart) {
  ASSERT_TRUE(hbtest::write_file(target("free.txt"), "x"));
  ASSERT_TRUE(hbtest::write_file(target("busy.txt"), "x"));
  held_file holder(target("busy.txt"), FILE_SHARE_READ);
  ASSERT_TRUE(holder.wait_ready());
  EXPECT_TRUE(queue_.delete_file(target("free.txt").c_str()));
  EXPECT_FALSE(std::filesystem::exists(target("free.txt")));
  EXPECT_TRUE(queue_.delete_file(target("busy.txt").c_str()));
  EXPECT_TRUE(has_error("[file_delete] delay delete " + target("busy.txt"))) << errors();
  EXPECT_FALSE(queue_.delete_file(target("none/missing.txt").c_str()));
  // The queued deletion goes with the next copy run.
  add_archive("comp.zip", {{"a.txt", "a"}});
  add({"a.txt"});
  ASSERT_TRUE(queue_.check_files());
  ASSERT_TRUE(queue_.copy_files());
  EXPECT_TRUE(std::filesystem::exists(target("busy.txt")));
  HbRestartMachine();
  EXPECT_FALSE(std::filesystem::exists(target("busy.txt")));
}

TEST_F(FileQueue, AFileWithoutItsBackupIsNotReplaced) {
  add_archive("comp.zip", {{"huge.dat", "small"}, {"b.dat", "b"}});
  // Above what a backup record can hold: 5 GiB, sparse.
  HANDLE file = CreateFileA(target("huge.dat").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  LONG high = 5;
  SetFilePointer(file, 0, &high, FILE_BEGIN);
  ASSERT_TRUE(SetEndOfFile(file));
  CloseHandle(file);
  ASSERT_TRUE(set_write_time(target("huge.dat"), entry_time(zip_entry{"", "", 2001})));
  ASSERT_TRUE(backup_open());
  add({"huge.dat", "b.dat"});
  ASSERT_TRUE(queue_.check_files());
  EXPECT_FALSE(queue_.copy_files());
  EXPECT_TRUE(has_error("!Error backing up file " + target("huge.dat"))) << errors();
  EXPECT_EQ(std::filesystem::file_size(target("huge.dat")), 5ull << 32);
  EXPECT_EQ(hbtest::read_file(target("b.dat")), "b") << "the others are still copied";
  EXPECT_TRUE(backup_close());
}

TEST_F(FileQueue, CheckAndCopyNeedTheirTurn) {
  add_archive("comp.zip", {{"a.txt", "a"}});
  current_run().corporate_client = true;  // no box to answer
  EXPECT_FALSE(queue_.check_files());
  add({"a.txt"});
  EXPECT_FALSE(queue_.copy_files());
  EXPECT_TRUE(has_error("Have to call CheckFiles before Copy")) << errors();
  ASSERT_TRUE(queue_.check_files());
  ASSERT_TRUE(queue_.copy_files());
  EXPECT_FALSE(queue_.copy_files());
  EXPECT_TRUE(has_error("Have to call AddFileCopyTask before call Copy")) << errors();
}

}  // namespace
}  // namespace filestest
