// File queues: copies with each style bit, targets and deletions held by a
// second process left for the restart, a callback that skips and aborts,
// the default callback's error prompt and SetupPromptReboot's answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <windows.h>
#include <setupapi.h>
#include <hb_testing.h>
#include "hb_test.h"

namespace {

// Records every notification as text, answers as told (DOIT unless set),
// and lets the default callback do the rest when asked to.
struct recorder {
  std::vector<std::string> seen;
  // Used up in order, one for each copy or deletion begun, whatever its file.
  UINT start_answer[8] = {FILEOP_DOIT, FILEOP_DOIT, FILEOP_DOIT, FILEOP_DOIT,
                          FILEOP_DOIT, FILEOP_DOIT, FILEOP_DOIT, FILEOP_DOIT};
  int starts = 0;
  // Owned by the test, which must release it after the commit.
  PVOID default_context = nullptr;

  static UINT CALLBACK callback(PVOID ctx, UINT n, UINT_PTR p1, UINT_PTR p2) {
    auto* r = static_cast<recorder*>(ctx);
    // Holds a real pointer just for the file notifications; the queue and sub-queue cases below
    // read p1 as a number instead.
    auto* fp = reinterpret_cast<const FILEPATHS_A*>(p1);
    // Paths are cut to the file name so that the expected lists do not depend on the temporary
    // folder.
    auto name = [](const char* path) { return std::filesystem::path(path ? path : "").filename().string(); };
    switch (n) {
      case SPFILENOTIFY_STARTQUEUE: r->seen.push_back("start queue"); break;
      case SPFILENOTIFY_ENDQUEUE: r->seen.push_back(p1 ? "end queue" : "end queue failed"); break;
      // Gives the operation code and the number of items: "start 0 x6" is six copies, "start 2 x3"
      // three deletions.
      case SPFILENOTIFY_STARTSUBQUEUE: r->seen.push_back("start " + std::to_string(p1) + " x" + std::to_string(p2)); break;
      case SPFILENOTIFY_ENDSUBQUEUE: r->seen.push_back("end " + std::to_string(p1)); break;
      case SPFILENOTIFY_STARTCOPY: r->seen.push_back("copy " + name(fp->Source) + " > " + name(fp->Target)); break;
      case SPFILENOTIFY_ENDCOPY: r->seen.push_back("copied " + std::to_string(fp->Win32Error)); break;
      case SPFILENOTIFY_COPYERROR: r->seen.push_back("copy error " + std::to_string(fp->Win32Error)); break;
      case SPFILENOTIFY_STARTDELETE: r->seen.push_back("delete " + name(fp->Target)); break;
      case SPFILENOTIFY_ENDDELETE: r->seen.push_back("deleted " + std::to_string(fp->Win32Error)); break;
      case SPFILENOTIFY_FILEOPDELAYED: r->seen.push_back("delayed " + name(fp->Target)); break;
      default: r->seen.push_back("other " + std::to_string(n)); break;
    }
    // The bound keeps the index inside the eight answers; later starts fall through to the answers
    // below, which also mean "do it".
    if ((n == SPFILENOTIFY_STARTCOPY || n == SPFILENOTIFY_STARTDELETE) && r->starts < 8)
      return r->start_answer[r->starts++];
    if (r->default_context) return SetupDefaultQueueCallbackA(r->default_context, n, p1, p2);
    // The error notifications need their own answer because TRUE has the same value as
    // FILEOP_RETRY and would try a failed operation again and again.
    return n == SPFILENOTIFY_COPYERROR || n == SPFILENOTIFY_DELETEERROR ? FILEOP_SKIP : TRUE;
  }
};

// Holds a file open from a second process for as long as the object lives. A test must see
// wait_ready() succeed before it relies on the file being in use.
struct held_file {
  PROCESS_INFORMATION pi{};
  HANDLE ready = nullptr;
  explicit held_file(const std::string& path) {
    // The process id keeps test programs that run at the same time from sharing an event.
    std::string name = "setup-held-" + std::to_string(GetCurrentProcessId());
    // Created before the helper starts, so the name it is given already exists. It is a
    // manual-reset event, so once signalled it stays so.
    ready = CreateEventA(nullptr, TRUE, FALSE, name.c_str());
    std::string line = "\"" + hbtest::test_dir() + "/core_helper\" hold-file " + path + " " +
                       std::to_string(FILE_SHARE_READ) + " " + name;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    // CreateProcessA may write to its command line, hence the mutable data(). Handles are not
    // inherited; the helper is given the event's name instead.
    CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
  }
  // The time limit turns a helper that never gets going into a failed assertion instead of a test
  // that hangs.
  bool wait_ready() const { return WaitForSingleObject(ready, 30000) == WAIT_OBJECT_0; }
  ~held_file() {
    TerminateProcess(pi.hProcess, 1);
    // Termination is not immediate; waiting for it means the file is released by the time the
    // destructor returns.
    WaitForSingleObject(pi.hProcess, 30000);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    CloseHandle(ready);
  }
};

std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> out;
  for (auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
  // Directory iteration has no fixed order, so the names are sorted before they are compared.
  std::sort(out.begin(), out.end());
  return out;
}

// Puts all the rows through one commit, so immediate and delayed copies are checked side by side,
// then plays the restart and checks that every target has its new content.
TEST(FileQueue, CopiesWithEachStyleBit) {
  std::string src = hbtest::make_temp_dir("src"), dst = hbtest::make_temp_dir("dst");
  // source_left and delayed describe the state after the commit but before the restart.
  struct row {
    const char* file;
    DWORD style;
    bool target_exists;
    bool source_left;
    bool delayed;
  } rows[] = {
      {"plain.dll", 0, false, true, false},
      {"moved.dll", SP_COPY_DELETESOURCE, false, false, false},
      {"absolute.dll", SP_COPY_SOURCE_ABSOLUTE | SP_COPY_SOURCEPATH_ABSOLUTE, false, true, false},
      {"forced_new.dll", SP_COPY_FORCE_IN_USE, false, true, false},
      {"forced.dll", SP_COPY_FORCE_IN_USE, true, true, true},
      {"update.dll", 705, true, false, true},
  };
  HSPFILEQ q = SetupOpenFileQueue();
  ASSERT_NE(q, INVALID_HANDLE_VALUE);
  for (const row& r : rows) {
    ASSERT_TRUE(hbtest::write_file(src + "/" + r.file, std::string("new ") + r.file));
    if (r.target_exists) {
      ASSERT_TRUE(hbtest::write_file(dst + "/" + r.file, "old"));
    }
    // The root is ignored when the source path is absolute.
    ASSERT_TRUE(SetupQueueCopyA(q, "/nowhere", src.c_str(), r.file, "Quellor Update File", nullptr, dst.c_str(),
                                nullptr, r.style));
  }
  recorder rec;
  ASSERT_TRUE(SetupCommitFileQueueA(nullptr, q, recorder::callback, &rec));
  EXPECT_EQ(rec.seen.front(), "start queue");
  // The second entry already belongs to the copies, because the empty list of deletions sends no
  // notification.
  EXPECT_EQ(rec.seen[1], "start 0 x6");
  EXPECT_EQ(rec.seen.back(), "end queue");
  for (const row& r : rows) {
    std::string target = dst + "/" + r.file;
    // A delayed target must keep its old content until the restart, even though nothing holds it
    // here: the style bit alone puts it off.
    EXPECT_EQ(hbtest::read_file(target), r.delayed ? "old" : std::string("new ") + r.file) << r.file;
    // The last row is both moved and delayed: its source is gone before the target has changed, so
    // the new content must be in the temporary file.
    EXPECT_EQ(std::filesystem::exists(src + "/" + r.file), r.source_left) << r.file;
    // Each delayed file must be announced to the callback, and no other file may be.
    bool told = std::find(rec.seen.begin(), rec.seen.end(), std::string("delayed ") + r.file) != rec.seen.end();
    EXPECT_EQ(told, r.delayed) << r.file;
  }
  // Two of the six copies were put off, and one would be enough for this answer.
  EXPECT_EQ(SetupPromptReboot(q, nullptr, TRUE), SPFILEQ_FILE_IN_USE | SPFILEQ_REBOOT_RECOMMENDED);
  // Closed before the restart on purpose: the pending renames must not depend on the queue.
  SetupCloseFileQueue(q);
  HbRestartMachine();
  for (const row& r : rows)
    EXPECT_EQ(hbtest::read_file(dst + "/" + r.file), std::string("new ") + r.file) << r.file << " after the restart";
  std::vector<std::string> expected;
  for (const row& r : rows) expected.push_back(r.file);
  std::sort(expected.begin(), expected.end());
  // The temporary files stood in this same folder and were renamed onto their targets, so just the
  // six queued names may be there.
  EXPECT_EQ(names_in(dst), expected) << "no temporary copies left";
}

// Here no style bit asks for a delay; the copy must find out for itself that the target is in use.
TEST(FileQueue, ATargetHeldByASecondProcessIsReplacedAtTheRestart) {
  std::string dir = hbtest::make_temp_dir("held");
  std::string target = dir + "/hb_data.dll";
  ASSERT_TRUE(hbtest::write_file(target, "old"));
  ASSERT_TRUE(hbtest::write_file(dir + "/hb_data.dll~", "new"));
  held_file holder(target);
  ASSERT_TRUE(holder.wait_ready());
  // Shows that the file really is blocked, since otherwise the commit could replace it at once and
  // the test would prove nothing.
  HANDLE w = CreateFileA(target.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_EQ(w, INVALID_HANDLE_VALUE) << "the file is in use";

  HSPFILEQ q = SetupOpenFileQueue();
  // The root alone is the source folder, the path being null, and the target name differs from the
  // source name.
  ASSERT_TRUE(SetupQueueCopyA(q, dir.c_str(), nullptr, "hb_data.dll~", "Quellor Update File", nullptr, dir.c_str(),
                              "hb_data.dll", 0));
  recorder rec;
  // The copy's start is still answered by the recorder; the other notifications are passed on to
  // the default callback.
  rec.default_context = SetupInitDefaultQueueCallback(nullptr);
  ASSERT_TRUE(SetupCommitFileQueueA(nullptr, q, recorder::callback, &rec));
  SetupTermDefaultQueueCallback(rec.default_context);
  // The delay is told between the start and the end of the copy, and the end reports 0 because a
  // delayed copy is a success. No error notification comes first.
  EXPECT_EQ(rec.seen, (std::vector<std::string>{"start queue", "start 0 x1", "copy hb_data.dll~ > hb_data.dll",
                                                "delayed hb_data.dll", "copied 0", "end 0", "end queue"}));
  EXPECT_EQ(hbtest::read_file(target), "old");
  EXPECT_EQ(SetupPromptReboot(q, nullptr, TRUE), SPFILEQ_FILE_IN_USE | SPFILEQ_REBOOT_RECOMMENDED);
  SetupCloseFileQueue(q);
  // A person restarts the machine.
  hbtest::program_result r = hbtest::run_program({hbtest::out_dir() + "/hbmachine", "restart"}, hbtest::this_environment());
  // One copy leaves one pending rename. The restart is run by another program, so the operation
  // has to be known outside this process.
  EXPECT_EQ(r.output, "restarted: 1 pending file operation played\n");
  EXPECT_EQ(hbtest::read_file(target), "new");
}

// Covers a free file, one in use and one that does not exist, in a single commit.
TEST(FileQueue, DeletionsNowAndAtTheRestart) {
  std::string dir = hbtest::make_temp_dir("del");
  ASSERT_TRUE(hbtest::write_file(dir + "/free.txt", "x"));
  ASSERT_TRUE(hbtest::write_file(dir + "/busy.txt", "x"));
  held_file holder(dir + "/busy.txt");
  ASSERT_TRUE(holder.wait_ready());
  HSPFILEQ q = SetupOpenFileQueue();
  ASSERT_TRUE(SetupQueueDeleteA(q, dir.c_str(), "free.txt"));
  // The whole path may be given as the first part, with no second.
  ASSERT_TRUE(SetupQueueDeleteA(q, (dir + "/busy.txt").c_str(), nullptr));
  ASSERT_TRUE(SetupQueueDeleteA(q, dir.c_str(), "missing.txt"));
  recorder rec;
  ASSERT_TRUE(SetupCommitFileQueueA(nullptr, q, recorder::callback, &rec));
  // The three files come in the order they were queued, and all end with 0: deleted, put off, and
  // already gone.
  EXPECT_EQ(rec.seen, (std::vector<std::string>{"start queue", "start 2 x3", "delete free.txt", "deleted 0",
                                                "delete busy.txt", "delayed busy.txt", "deleted 0",
                                                "delete missing.txt", "deleted 0", "end 2", "end queue"}));
  EXPECT_FALSE(std::filesystem::exists(dir + "/free.txt"));
  // Put off means still there: the file goes at the restart and not before.
  EXPECT_TRUE(std::filesystem::exists(dir + "/busy.txt"));
  EXPECT_EQ(SetupPromptReboot(q, nullptr, TRUE), SPFILEQ_FILE_IN_USE | SPFILEQ_REBOOT_RECOMMENDED);
  SetupCloseFileQueue(q);
  HbRestartMachine();
  EXPECT_FALSE(std::filesystem::exists(dir + "/busy.txt"));

  HSPFILEQ nothing = SetupOpenFileQueue();
  // A queue with nothing delayed answers 0, as against -1 for a bad handle.
  EXPECT_EQ(SetupPromptReboot(nothing, nullptr, TRUE), 0);
  SetupCloseFileQueue(nothing);
}

TEST(FileQueue, ACallbackSkipsAndAborts) {
  std::string src = hbtest::make_temp_dir("src"), dst = hbtest::make_temp_dir("dst");
  for (const char* f : {"a", "b", "c"}) ASSERT_TRUE(hbtest::write_file(src + "/" + f, f));
  HSPFILEQ q = SetupOpenFileQueue();
  for (const char* f : {"a", "b", "c"}) ASSERT_TRUE(SetupQueueCopyA(q, src.c_str(), nullptr, f, nullptr, nullptr, dst.c_str(), nullptr, 0));
  recorder rec;
  // The answers are by position: "a" is skipped, "b" keeps the default and is copied, "c" aborts.
  rec.start_answer[0] = FILEOP_SKIP;
  rec.start_answer[2] = FILEOP_ABORT;
  // Cleared so that the error checked below can come only from the commit.
  SetLastError(0);
  EXPECT_FALSE(SetupCommitFileQueueA(nullptr, q, recorder::callback, &rec));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANCELLED));
  // The skipped "a" has no "copied" entry. After the abort at "c" neither its end nor that of the
  // sub-queue is sent, just the failed end of the queue.
  EXPECT_EQ(rec.seen, (std::vector<std::string>{"start queue", "start 0 x3", "copy a > a", "copy b > b", "copied 0",
                                                "copy c > c", "end queue failed"}));
  // An abort undoes nothing, so the copy of "b" stays.
  EXPECT_EQ(names_in(dst), (std::vector<std::string>{"b"}));
  SetupCloseFileQueue(q);
}

// A callback that answers 1 to everything asks for a retry of every error:
// a lasting one is passed over after a bounded number of tries, never held
// for ever.
TEST(FileQueue, ACallbackAlwaysAnsweringOneEnds) {
  std::string dst = hbtest::make_temp_dir("dst");
  HSPFILEQ q = SetupOpenFileQueue();
  // The source does not exist, so each try fails in the same way.
  ASSERT_TRUE(SetupQueueCopyA(q, dst.c_str(), nullptr, "missing.dll", nullptr, nullptr, dst.c_str(), "t.dll", 0));
  struct counts {
    int errors = 0;
    UINT end_error = 0;
  } seen;
  // The lambda captures nothing, which lets it convert to a plain callback pointer; its counts
  // travel through the context.
  auto always_one = [](PVOID ctx, UINT n, UINT_PTR p1, UINT_PTR) -> UINT {
    auto* c = static_cast<counts*>(ctx);
    if (n == SPFILENOTIFY_COPYERROR) ++c->errors;
    if (n == SPFILENOTIFY_ENDCOPY) c->end_error = reinterpret_cast<const FILEPATHS_A*>(p1)->Win32Error;
    return 1;
  };
  // An operation passed over does not fail the commit, though its file was not copied.
  EXPECT_TRUE(SetupCommitFileQueueA(nullptr, q, always_one, &seen));
  // The first failure and the 100 retries allowed after it make 101 questions.
  EXPECT_EQ(seen.errors, 101);
  // The end notification still carries the error, which is how a callback learns that the copy was
  // passed over.
  EXPECT_EQ(seen.end_error, static_cast<UINT>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(std::filesystem::exists(dst + "/t.dll"));
  SetupCloseFileQueue(q);
}

// Stands in for the user: each message box is written down as "caption: text" and answered with
// the chosen button.
struct prompt_log {
  std::vector<std::string> boxes;
  int answer = IDIGNORE;
  static int handler(void* ctx, HWND, LPCSTR text, LPCSTR caption, UINT) {
    auto* log = static_cast<prompt_log*>(ctx);
    log->boxes.push_back(std::string(caption) + ": " + text);
    return log->answer;
  }
};

TEST(FileQueue, TheDefaultCallbackAsksAboutAnError) {
  std::string dst = hbtest::make_temp_dir("dst");
  const struct {
    int answer;
    BOOL committed;
    // Ignore lets the commit succeed without the file; Abort fails it with the error of the copy
    // itself.
    DWORD error;
  } rows[] = {{IDIGNORE, TRUE, 0}, {IDABORT, FALSE, ERROR_FILE_NOT_FOUND}};
  for (auto& r : rows) {
    prompt_log log;
    log.answer = r.answer;
    // The handler is given the address of this row's log, so it is taken off again before the log
    // goes out of scope.
    HbSetMessageBoxHandler(prompt_log::handler, &log);
    HSPFILEQ q = SetupOpenFileQueue();
    ASSERT_TRUE(SetupQueueCopyA(q, dst.c_str(), nullptr, "missing.dll", nullptr, nullptr, dst.c_str(), "t.dll", 0));
    PVOID ctx = SetupInitDefaultQueueCallback(nullptr);
    EXPECT_EQ(SetupCommitFileQueueA(nullptr, q, SetupDefaultQueueCallbackA, ctx), r.committed);
    if (!r.committed) {
      // ERROR_CANCELLED here would mean that the abort had hidden the real cause.
      EXPECT_EQ(GetLastError(), r.error);
    }
    SetupTermDefaultQueueCallback(ctx);
    SetupCloseFileQueue(q);
    HbSetMessageBoxHandler(nullptr, nullptr);
    // Neither answer asks for a retry, so exactly one box is shown.
    ASSERT_EQ(log.boxes.size(), 1u);
    // rfind with position 0 tests for a prefix; the system's text for the error follows and is not
    // compared.
    EXPECT_EQ(log.boxes[0].rfind("Copy Error: An error occurred copying the file " + dst + "/t.dll", 0), 0u)
        << log.boxes[0];
  }
}

// Runs the full question: a deletion is put off, the user says Yes, and the request for a restart
// must have been made.
TEST(FileQueue, PromptRebootAsksAndRequestsTheRestart) {
  std::string dir = hbtest::make_temp_dir("prompt");
  ASSERT_TRUE(hbtest::write_file(dir + "/busy.txt", "x"));
  held_file holder(dir + "/busy.txt");
  ASSERT_TRUE(holder.wait_ready());
  HSPFILEQ q = SetupOpenFileQueue();
  ASSERT_TRUE(SetupQueueDeleteA(q, dir.c_str(), "busy.txt"));
  recorder rec;
  ASSERT_TRUE(SetupCommitFileQueueA(nullptr, q, recorder::callback, &rec));
  prompt_log log;
  log.answer = IDYES;
  HbSetMessageBoxHandler(prompt_log::handler, &log);
  // ScanOnly is FALSE, so the box is shown; Yes adds the in-progress bit to the two that the
  // delayed deletion gives.
  EXPECT_EQ(SetupPromptReboot(q, nullptr, FALSE),
            SPFILEQ_FILE_IN_USE | SPFILEQ_REBOOT_RECOMMENDED | SPFILEQ_REBOOT_IN_PROGRESS);
  HbSetMessageBoxHandler(nullptr, nullptr);
  EXPECT_EQ(log.boxes.size(), 1u);
  UINT flags = 0;
  ASSERT_EQ(HbExitWindowsRequest(0, &flags, nullptr), 1);
  // The flags read back must be the ones SetupPromptReboot gave to ExitWindowsEx.
  EXPECT_EQ(flags, UINT(EWX_REBOOT));
  SetupCloseFileQueue(q);
}

}  // namespace
