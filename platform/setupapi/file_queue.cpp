// Opening and closing file queues and queueing their operations.
#include "setupapi/file_queue.h"

#include "core/last_error.h"
#include "core/path.h"

namespace hb::setup {

// Keeps file queues behind handles and checks what is put in them. Each entry point first turns
// its handle into a shared pointer with queue_of, which sets ERROR_INVALID_HANDLE and returns null
// for a handle that is no queue. Queueing just builds full paths, checks their length and appends
// to the queue's lists; no file is looked at before the commit.
std::shared_ptr<file_queue> queue_of(HSPFILEQ handle) {
  auto q = handle_get_as<file_queue>(handle);
  if (!q) return fail(ERROR_INVALID_HANDLE, nullptr);
  return q;
}

std::string join_path(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  bool a_sep = a.back() == '/' || a.back() == '\\';
  bool b_sep = b.front() == '/' || b.front() == '\\';
  // "dir/" and "/a" give "dir/a": one of the two separators is dropped.
  if (a_sep && b_sep) return a + b.substr(1);
  // The separator the first part uses: POSIX paths stay POSIX.
  char sep = a.find('/') != std::string::npos ? '/' : '\\';
  // "/tmp/x" and "a" give "/tmp/x/a"; a first part without any '/', such as "C:\x", is joined with
  // a backslash.
  return a_sep || b_sep ? a + b : a + sep + b;
}

}  // namespace hb::setup

using namespace hb;
using namespace hb::setup;

namespace {

// Optional arguments may be null, and a std::string cannot be built from a null pointer.
std::string text(PCSTR s) { return s ? s : ""; }

// Goes by the form of the path alone: "/x", "\x" and "C:\x" count, "x/y" and an empty path do not.
bool absolute(const std::string& p) { return !p.empty() && (p[0] == '/' || p[0] == '\\' || (p.size() > 1 && p[1] == ':')); }

}  // namespace

HSPFILEQ WINAPI SetupOpenFileQueue(void) {
  HANDLE h = handle_add(std::make_shared<file_queue>());
  // Failure is INVALID_HANDLE_VALUE and not null, so callers must compare with that.
  if (!h) return fail(ERROR_NOT_ENOUGH_MEMORY, INVALID_HANDLE_VALUE);
  return h;
}

BOOL WINAPI SetupCloseFileQueue(HSPFILEQ QueueHandle) {
  // Checked first so that a handle of another kind is refused and not removed.
  if (!queue_of(QueueHandle)) return FALSE;
  handle_remove(QueueHandle);
  return TRUE;
}

// The three unnamed parameters are accepted and ignored.
BOOL WINAPI SetupQueueCopyA(HSPFILEQ QueueHandle, PCSTR SourceRootPath, PCSTR SourcePath, PCSTR SourceFilename,
                            PCSTR, PCSTR, PCSTR TargetDirectory, PCSTR TargetFilename, DWORD CopyStyle) {
  auto q = queue_of(QueueHandle);
  if (!q) return FALSE;
  if (!SourceFilename || !*SourceFilename || !TargetDirectory || !*TargetDirectory)
    return fail(ERROR_INVALID_PARAMETER, FALSE);
  // An absolute source path replaces the root: root "/nowhere" with path "/tmp/src" gives
  // "/tmp/src". The style bits play no part in this choice.
  std::string folder = absolute(text(SourcePath)) ? text(SourcePath) : join_path(text(SourceRootPath), text(SourcePath));
  queued_copy c;
  c.source = join_path(folder, SourceFilename);
  // Without a target name the file keeps its source name.
  c.target = join_path(TargetDirectory, TargetFilename && *TargetFilename ? TargetFilename : SourceFilename);
  c.style = CopyStyle;
  // MAX_PATH counts the closing zero, so with its value of 260 the longest path accepted has 259
  // characters.
  if (c.source.size() >= MAX_PATH || c.target.size() >= MAX_PATH) return fail(ERROR_FILENAME_EXCED_RANGE, FALSE);
  q->copies.push_back(std::move(c));
  return TRUE;
}

BOOL WINAPI SetupQueueDeleteA(HSPFILEQ QueueHandle, PCSTR PathPart1, PCSTR PathPart2) {
  auto q = queue_of(QueueHandle);
  if (!q) return FALSE;
  if (!PathPart1 || !*PathPart1) return fail(ERROR_INVALID_PARAMETER, FALSE);
  // The first part may be the whole path; a null second part becomes empty and join_path leaves it
  // out.
  std::string path = join_path(PathPart1, text(PathPart2));
  if (path.size() >= MAX_PATH) return fail(ERROR_FILENAME_EXCED_RANGE, FALSE);
  q->deletes.push_back(path);
  return TRUE;
}
