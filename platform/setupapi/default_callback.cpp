// The default queue callback, with its error prompt, and SetupPromptReboot.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "core/last_error.h"
#include "setupapi/file_queue.h"

namespace {

// Answers a queue commit's notifications on behalf of callers that have no callback of their own,
// and asks the user about a restart afterwards. The context made by SetupInitDefaultQueueCallback
// carries just the owner window; it is passed to the commit, comes back with each notification,
// and must be released with SetupTermDefaultQueueCallback once the commit is over.
// SetupPromptReboot does not use it: it works from the delayed flag that commits leave in the
// queue.
struct default_context {
  HWND owner = nullptr;
};

// The error prompt: Abort, Retry or Ignore, the last the default so that
// nobody's answer skips rather than loops.
UINT ask_about_error(const default_context* ctx, const FILEPATHS_A* fp, bool copy) {
  // Zeroed so that an error code without a system message gives an empty reason instead of stray
  // bytes.
  char reason[256] = {};
  // IGNORE_INSERTS is needed because some system messages contain %1 and no arguments are passed
  // for them.
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, fp->Win32Error, 0, reason,
                 sizeof reason, nullptr);
  std::string text = std::string(copy ? "An error occurred copying the file " : "An error occurred deleting the file ") +
                     (fp->Target ? fp->Target : "") + ":\n" + reason;
  int answer = MessageBoxA(ctx ? ctx->owner : nullptr, text.c_str(), copy ? "Copy Error" : "Delete Error",
                           MB_ABORTRETRYIGNORE | MB_ICONERROR | MB_DEFBUTTON3);
  // Everything but Abort and Retry is a skip, including the 0 that MessageBoxA returns when it
  // cannot show the box.
  return answer == IDABORT ? FILEOP_ABORT : answer == IDRETRY ? FILEOP_RETRY : FILEOP_SKIP;
}

}  // namespace

using namespace hb;
using namespace hb::setup;

PVOID WINAPI SetupInitDefaultQueueCallback(HWND OwnerWindow) {
  // The nothrow form turns a lack of memory into a null result and an error code, so no exception
  // crosses the API boundary.
  auto* ctx = new (std::nothrow) default_context;
  if (!ctx) return fail(ERROR_NOT_ENOUGH_MEMORY, nullptr);
  ctx->owner = OwnerWindow;
  return ctx;
}

void WINAPI SetupTermDefaultQueueCallback(PVOID Context) { delete static_cast<default_context*>(Context); }

// Param1 is a FILEPATHS_A pointer for the file notifications, but a window or an operation code
// for the queue ones, so fp is read just in the error cases.
UINT WINAPI SetupDefaultQueueCallbackA(PVOID Context, UINT Notification, UINT_PTR Param1, UINT_PTR) {
  auto* ctx = static_cast<const default_context*>(Context);
  auto* fp = reinterpret_cast<const FILEPATHS_A*>(Param1);
  switch (Notification) {
    case SPFILENOTIFY_STARTQUEUE:
    // Must not be 0, which the commit takes as a request to stop.
    case SPFILENOTIFY_STARTSUBQUEUE: return TRUE;
    case SPFILENOTIFY_STARTCOPY:
    case SPFILENOTIFY_STARTDELETE:
    case SPFILENOTIFY_STARTRENAME: return FILEOP_DOIT;
    case SPFILENOTIFY_COPYERROR: return ask_about_error(ctx, fp, true);
    case SPFILENOTIFY_DELETEERROR:
    case SPFILENOTIFY_RENAMEERROR: return ask_about_error(ctx, fp, false);
    // Reached by the end and delayed notifications, whose answers the commit ignores.
    default: return 0;
  }
}

INT WINAPI SetupPromptReboot(HSPFILEQ FileQueue, HWND Owner, BOOL ScanOnly) {
  auto q = queue_of(FileQueue);
  if (!q) return -1;
  // The flag stays set after a commit, so this can be asked at any time until the queue is closed.
  INT found = q->delayed ? SPFILEQ_FILE_IN_USE | SPFILEQ_REBOOT_RECOMMENDED : 0;
  if (ScanOnly || !found) return found;
  int answer = MessageBoxA(Owner, "To finish setting up, you must restart your computer.\n\nRestart now?",
                           "System Settings Change", MB_YESNO | MB_ICONQUESTION);
  // The in-progress bit is added only when the restart was both agreed to and accepted; a No still
  // returns the two bits that recommend it.
  if (answer == IDYES && ExitWindowsEx(EWX_REBOOT, 0)) found |= SPFILEQ_REBOOT_IN_PROGRESS;
  return found;
}
