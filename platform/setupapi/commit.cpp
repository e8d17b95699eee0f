// Committing a file queue: deletions, then copies, each told to the
// callback; what is in use is left for the restart.
#include <cstring>

#include "core/last_error.h"
#include "setupapi/file_queue.h"

namespace hb::setup {
namespace {

// Plays a queue's operations by asking the caller's callback at each step. SetupCommitFileQueueA
// builds one commit_run per commit, calls run() and then empties both lists. run() sends the
// deletions and then the copies through sub_queue, which hands each item to delete_one or
// copy_one. A false from any step means the whole commit ends, while a failure that is passed over
// still returns true. What is in use is handed to MoveFileExA for the restart and marked in the
// queue's delayed flag, which outlives the commit.
class commit_run {
 public:
  commit_run(file_queue& q, PSP_FILE_CALLBACK_A cb, PVOID ctx) : q_(q), cb_(cb), ctx_(ctx) {}

  bool run(HWND owner) {
    // An answer of 0 here ends the commit before any file is touched, and no ENDQUEUE is sent for
    // it.
    if (!notify(SPFILENOTIFY_STARTQUEUE, reinterpret_cast<UINT_PTR>(owner), 0)) return aborted();
    // The && matters: an abort among the deletions means no copy is started.
    bool ok = run_deletes() && run_copies();
    notify(SPFILENOTIFY_ENDQUEUE, ok ? TRUE : FALSE, 0);
    return ok;
  }
  DWORD error() const { return error_; }

 private:
  UINT notify(UINT n, UINT_PTR p1, UINT_PTR p2) { return cb_(ctx_, n, p1, p2); }
  bool aborted() {
    // An error stored by ask() is kept, so an abort after a failed copy reports that failure; an
    // abort from a start notification has none and becomes ERROR_CANCELLED.
    if (!error_) error_ = ERROR_CANCELLED;
    return false;
  }
  static bool in_use(DWORD e) {
    return e == ERROR_SHARING_VIOLATION || e == ERROR_ACCESS_DENIED || e == ERROR_LOCK_VIOLATION;
  }
  static std::string folder_of(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    // "/tmp/x/a.dll" gives "/tmp/x"; a bare "a.dll" gives ".", the current folder.
    return slash == std::string::npos ? "." : path.substr(0, slash);
  }

  void delayed(FILEPATHS_A& fp) {
    q_.delayed = true;
    // Work left for the restart counts as success, so the failure that led here must not show in
    // the notifications that follow.
    fp.Win32Error = 0;
    notify(SPFILENOTIFY_FILEOPDELAYED, reinterpret_cast<UINT_PTR>(&fp), 0);
  }

  // Asks the callback about a failure: true to try again, else the
  // operation is passed over (abort set when the whole commit ends). A
  // callback that always answers "retry" to a lasting failure would hold
  // the commit for ever: after kMaxRetries the operation is passed over.
  bool ask(UINT notification, FILEPATHS_A& fp, bool& abort, int& retries) {
    char new_path[MAX_PATH] = {};
    UINT answer = notify(notification, reinterpret_cast<UINT_PTR>(&fp),
                         notification == SPFILENOTIFY_COPYERROR ? reinterpret_cast<UINT_PTR>(new_path) : 0);
    abort = answer == FILEOP_ABORT;
    // Stored before the caller runs aborted(), which fills in ERROR_CANCELLED where no error is
    // set.
    if (abort) error_ = fp.Win32Error;
    // With a limit of 100, the first 100 retry answers return true and the 101st returns false, so
    // a lasting failure is reported 101 times. On that last one abort stays false and the commit
    // goes on.
    return answer == FILEOP_RETRY && ++retries <= kMaxRetries;
  }
  static constexpr int kMaxRetries = 100;

  bool delete_one(const std::string& path) {
    FILEPATHS_A fp{path.c_str(), nullptr, 0, 0};
    UINT start = notify(SPFILENOTIFY_STARTDELETE, reinterpret_cast<UINT_PTR>(&fp), FILEOP_DELETE);
    if (start == FILEOP_ABORT) return aborted();
    // A skipped deletion sends no ENDDELETE, since it was never begun.
    if (start == FILEOP_SKIP) return true;
    bool abort = false;
    int retries = 0;
    for (;;) {
      // A file that is already gone is what the deletion wanted, so it counts as done and the
      // callback is not asked.
      if (DeleteFileA(path.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND) break;
      fp.Win32Error = GetLastError();
      // With a null new name, MoveFileExA registers a deletion for the restart. If that fails too,
      // the callback is asked about the DeleteFileA error saved above.
      if (in_use(fp.Win32Error) && MoveFileExA(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) {
        delayed(fp);
        break;
      }
      if (!ask(SPFILENOTIFY_DELETEERROR, fp, abort, retries)) {
        if (abort) return aborted();
        break;
      }
    }
    notify(SPFILENOTIFY_ENDDELETE, reinterpret_cast<UINT_PTR>(&fp), 0);
    return true;
  }

  // The copy written beside the target under a temporary name, renamed
  // onto it at the restart.
  bool copy_for_restart(const queued_copy& c) {
    char temp[MAX_PATH];
    // The temporary file goes in the target's own folder because a delayed rename cannot move a
    // file to another volume. Passing 0 makes the call create the file, so the copy below must be
    // allowed to overwrite.
    if (!GetTempFileNameA(folder_of(c.target).c_str(), "SET", 0, temp)) return false;
    if (!CopyFileA(c.source.c_str(), temp, FALSE) ||
        !MoveFileExA(temp, c.target.c_str(), MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING)) {
      // DeleteFileA may change the last error, so the real cause is saved and put back for
      // copy_one to report.
      DWORD e = GetLastError();
      DeleteFileA(temp);
      SetLastError(e);
      return false;
    }
    return true;
  }

  bool copy_one(const queued_copy& c) {
    FILEPATHS_A fp{c.target.c_str(), c.source.c_str(), 0, 0};
    UINT start = notify(SPFILENOTIFY_STARTCOPY, reinterpret_cast<UINT_PTR>(&fp), FILEOP_COPY);
    if (start == FILEOP_ABORT) return aborted();
    if (start == FILEOP_SKIP) return true;
    bool abort = false;
    int retries = 0;
    for (;;) {
      // Looked up again on each try, since the target may have come or gone while the callback was
      // deciding.
      bool exists = GetFileAttributesA(c.target.c_str()) != INVALID_FILE_ATTRIBUTES;
      // With this style bit an existing target is treated as in use without trying to overwrite
      // it; a target that does not exist is copied at once.
      bool later = exists && (c.style & SP_COPY_FORCE_IN_USE);
      bool done = false;
      if (!later) {
        done = CopyFileA(c.source.c_str(), c.target.c_str(), FALSE);
        // Waiting for the restart helps only when an existing target is what blocks the copy and
        // there is a source to read. in_use() must look at the last error before
        // GetFileAttributesA can change it.
        later = !done && exists && in_use(GetLastError()) && GetFileAttributesA(c.source.c_str()) != INVALID_FILE_ATTRIBUTES;
      }
      if (later && copy_for_restart(c)) {
        delayed(fp);
        done = true;
      }
      if (done) {
        fp.Win32Error = 0;
        // This is right for a delayed copy as well: the temporary file already holds the bytes, so
        // the restart does not need the source.
        if (c.style & SP_COPY_DELETESOURCE) delete_source(c.source);
        break;
      }
      // When the copy for the restart was tried and failed, this is its error and not that of the
      // direct copy.
      fp.Win32Error = GetLastError();
      if (!ask(SPFILENOTIFY_COPYERROR, fp, abort, retries)) {
        if (abort) return aborted();
        break;
      }
    }
    notify(SPFILENOTIFY_ENDCOPY, reinterpret_cast<UINT_PTR>(&fp), 0);
    return true;
  }

  // A source that cannot be removed does not undo the copy or ask the callback. If it is in use,
  // its deletion is left for the restart and the queue is marked, without a FILEOPDELAYED
  // notification.
  void delete_source(const std::string& source) {
    if (!DeleteFileA(source.c_str()) && in_use(GetLastError()) &&
        MoveFileExA(source.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT))
      q_.delayed = true;
  }

  // The step is a member function pointer, so deletions and copies share one frame of
  // notifications. An empty list sends none at all, and an aborted one sends no ENDSUBQUEUE.
  template <class List, class Step>
  bool sub_queue(UINT op, const List& list, Step step) {
    if (list.empty()) return true;
    if (!notify(SPFILENOTIFY_STARTSUBQUEUE, op, list.size())) return aborted();
    for (auto& item : list)
      if (!(this->*step)(item)) return false;
    notify(SPFILENOTIFY_ENDSUBQUEUE, op, 0);
    return true;
  }
  bool run_deletes() { return sub_queue(FILEOP_DELETE, q_.deletes, &commit_run::delete_one); }
  bool run_copies() { return sub_queue(FILEOP_COPY, q_.copies, &commit_run::copy_one); }

  // A reference, so the caller must keep the queue alive for the whole run; SetupCommitFileQueueA
  // does so with its shared pointer.
  file_queue& q_;
  PSP_FILE_CALLBACK_A cb_;
  PVOID ctx_;
  DWORD error_ = 0;
};

}  // namespace
}  // namespace hb::setup

using namespace hb;
using namespace hb::setup;

BOOL WINAPI SetupCommitFileQueueA(HWND Owner, HSPFILEQ QueueHandle, PSP_FILE_CALLBACK_A MsgHandler, PVOID Context) {
  auto q = queue_of(QueueHandle);
  if (!q) return FALSE;
  // Refused before the run, so the queued operations are still there for another commit.
  if (!MsgHandler) return fail(ERROR_INVALID_PARAMETER, FALSE);
  commit_run run(*q, MsgHandler, Context);
  bool ok = run.run(Owner);
  // A queue's operations are done once, whatever the outcome.
  q->copies.clear();
  // The delayed flag is left alone here, because SetupPromptReboot reads it after the commit.
  q->deletes.clear();
  if (!ok) return fail(run.error() ? run.error() : ERROR_CANCELLED, FALSE);
  // A commit that succeeds may have met errors on the way, such as a missing file to delete, so
  // the last error is reset.
  set_last_error(ERROR_SUCCESS);
  return TRUE;
}
