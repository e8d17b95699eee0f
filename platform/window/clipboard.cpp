// The clipboard: one file per format in the runtime folder, so every
// process of the root sees the same data; an exclusive lock on a file there
// is the "open" clipboard, held by one thread of one process at a time.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "core/atomic_file.h"
#include "core/root.h"
#include "win/global.h"
#include "window/internal.h"

namespace hb::win {
namespace {

namespace fs = std::filesystem;

// Shares clipboard data between processes through files named by format number, with a file lock
// standing for the open clipboard. OpenClipboard takes the lock and notes the thread; closing,
// emptying, setting and getting then require that same thread. The state here belongs to this
// process alone and is guarded by m, while the data itself lives in the folder. Memory blocks
// outlive the call that brought them: lent ones go at the next fresh open, given ones when the
// clipboard is emptied.
struct clipboard_state {
  std::mutex m;
  int lock_fd = -1;     // held while open
  // Needed beside lock_fd because the file lock alone cannot tell which thread of this process
  // opened the clipboard.
  int32_t open_tid = 0;
  HWND open_window = nullptr;
  std::vector<HGLOBAL> given;  // blocks handed over by SetClipboardData
  std::vector<HGLOBAL> lent;   // blocks handed out by GetClipboardData
};
clipboard_state& clip() {
  static auto* c = new clipboard_state;
  return *c;
}

std::string folder() { return runtime_dir() + "/clipboard"; }
std::string format_path(UINT format) { return folder() + "/" + std::to_string(format); }

std::vector<UINT> formats() {
  std::vector<UINT> out;
  std::error_code ec;
  // With the error code form, a folder that does not exist yet yields an empty list and no
  // exception.
  for (auto& e : fs::directory_iterator(folder(), ec)) {
    std::string n = e.path().filename().string();
    // Only names made wholly of digits are formats; this leaves out the lock file, which shares
    // the folder.
    if (n.empty() || n.find_first_not_of("0123456789") != std::string::npos) continue;
    out.push_back(static_cast<UINT>(std::stoul(n)));
  }
  // Directory order is arbitrary, and EnumClipboardFormats relies on ascending numbers.
  std::sort(out.begin(), out.end());
  return out;
}

void free_blocks(std::vector<HGLOBAL>& blocks) {
  for (HGLOBAL h : blocks) GlobalFree(h);
  blocks.clear();
}

bool open_by_me(const clipboard_state& c) { return c.lock_fd >= 0 && c.open_tid == this_tid(); }

}  // namespace
}  // namespace hb::win

using namespace hb;
using namespace hb::win;

BOOL OpenClipboard(HWND owner) {
  auto& c = clip();
  std::lock_guard<std::mutex> g(c.m);
  // Opening again from the same thread only replaces the owner window. Opens are not counted, so
  // one CloseClipboard ends them all.
  if (c.lock_fd >= 0) {
    if (c.open_tid != this_tid()) return fail(ERROR_ACCESS_DENIED, FALSE);
    c.open_window = owner;
    return TRUE;
  }
  if (!prepare_root_folder(folder(), 0700).empty()) return fail(ERROR_ACCESS_DENIED, FALSE);
  // O_CLOEXEC keeps a program started meanwhile from inheriting the descriptor and with it the
  // lock; O_NOFOLLOW refuses a symbolic link in place of the lock file.
  int fd = ::open((folder() + "/lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return fail(ERROR_ACCESS_DENIED, FALSE);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {  // another process has it open
    ::close(fd);
    return fail(ERROR_ACCESS_DENIED, FALSE);
  }
  c.lock_fd = fd;
  c.open_tid = this_tid();
  c.open_window = owner;
  // Blocks from the previous session stay readable after CloseClipboard and are released only now.
  free_blocks(c.lent);
  return TRUE;
}

BOOL CloseClipboard(void) {
  auto& c = clip();
  std::lock_guard<std::mutex> g(c.m);
  if (!open_by_me(c)) return fail(ERROR_CLIPBOARD_NOT_OPEN, FALSE);
  ::flock(c.lock_fd, LOCK_UN);
  ::close(c.lock_fd);
  c.lock_fd = -1;
  c.open_tid = 0;
  c.open_window = nullptr;
  return TRUE;
}

BOOL EmptyClipboard(void) {
  auto& c = clip();
  std::lock_guard<std::mutex> g(c.m);
  if (!open_by_me(c)) return fail(ERROR_CLIPBOARD_NOT_OPEN, FALSE);
  // The lock file survives, as formats() does not list it. Removing it would let another process
  // create and lock a new one while this lock is still held.
  for (UINT f : formats()) ::unlink(format_path(f).c_str());
  free_blocks(c.given);
  return TRUE;
}

// The bytes are copied to the format's file, and the block joins the given list only after a
// successful write. On failure it remains the caller's.
HANDLE SetClipboardData(UINT format, HANDLE data) {
  auto& c = clip();
  std::lock_guard<std::mutex> g(c.m);
  if (!open_by_me(c)) return fail(ERROR_CLIPBOARD_NOT_OPEN, nullptr);
  if (!data || !format) return fail(ERROR_INVALID_PARAMETER, nullptr);  // no delayed rendering
  SIZE_T size = GlobalSize(data);
  const void* bytes = GlobalLock(data);
  if (!bytes && size) return fail(ERROR_INVALID_HANDLE, nullptr);
  file_identity written;
  const int e = replace_file(format_path(format), std::string(static_cast<const char*>(bytes), size), {}, written,
                             links::refuse);
  // Unlocked before the result is tested, so both outcomes release it.
  GlobalUnlock(data);
  if (e != 0) return fail(ERROR_WRITE_FAULT, nullptr);
  c.given.push_back(data);
  return data;
}

HANDLE GetClipboardData(UINT format) {
  auto& c = clip();
  std::lock_guard<std::mutex> g(c.m);
  if (!open_by_me(c)) return fail(ERROR_CLIPBOARD_NOT_OPEN, nullptr);
  std::string bytes;
  file_identity id;
  if (read_whole_file(format_path(format), bytes, id, links::refuse) != 0) return nullptr;
  // At least one byte, since a movable allocation of size zero gives a block without memory to
  // lock.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size() ? bytes.size() : 1);
  if (!h) return nullptr;
  if (void* p = GlobalLock(h)) {
    std::memcpy(p, bytes.data(), bytes.size());
    GlobalUnlock(h);
  }
  // The clipboard keeps ownership of the block; the caller must not free it.
  c.lent.push_back(h);
  return h;
}

// Works without opening the clipboard; format 0 is never available.
BOOL IsClipboardFormatAvailable(UINT format) {
  std::error_code ec;
  return format && fs::exists(format_path(format), ec) ? TRUE : FALSE;
}

int CountClipboardFormats(void) { return static_cast<int>(formats().size()); }

UINT EnumClipboardFormats(UINT format) {
  if (!open_by_me(clip())) return fail(ERROR_CLIPBOARD_NOT_OPEN, 0);
  // Returns the next larger number: with formats 1 and 13 stored, 0 gives 1, 1 gives 13, and 13
  // gives 0.
  for (UINT f : formats())
    if (f > format) return f;
  set_last_error(ERROR_SUCCESS);  // the end of the list, not a failure
  return 0;
}

HWND GetOpenClipboardWindow(void) {
  auto& c = clip();
  std::lock_guard<std::mutex> g(c.m);
  // Knows only this process's state, so a clipboard opened elsewhere gives null.
  return c.lock_fd >= 0 ? c.open_window : nullptr;
}

// Formats and window messages share one table of names, as on the platform.
UINT RegisterClipboardFormatA(LPCSTR name) { return RegisterWindowMessageA(name); }
