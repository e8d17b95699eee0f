// list_ctrl_ex: the current cell's text to the clipboard.
#include <cstring>

#include "plugin_fw/ui/list_ctrl_ex.h"

namespace {

constexpr int kMaxCopiedText = 1024;

// Open for the scope: closed on every way out, so other programs can use
// the clipboard again.
class open_clipboard {
 public:
  explicit open_clipboard(HWND owner) : open_(OpenClipboard(owner) != 0) {}
  ~open_clipboard() {
    if (open_) CloseClipboard();
  }
  open_clipboard(const open_clipboard&) = delete;
  open_clipboard& operator=(const open_clipboard&) = delete;
  explicit operator bool() const { return open_; }

 private:
  bool open_;
};

}  // namespace

void list_ctrl_ex::copy_current_cell() {
  if (row == -1 || column == -1) return;
  char text[kMaxCopiedText] = {};
  LVITEMA item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  SendMessageA(window, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));

  open_clipboard clipboard(window);
  if (!clipboard) return;
  EmptyClipboard();
  size_t length = strnlen(text, sizeof text - 1);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, length + 1);
  if (!memory) return;
  if (void* bytes = GlobalLock(memory)) {
    std::memcpy(bytes, text, length + 1);
    GlobalUnlock(memory);
    // The clipboard owns the memory only once it took it.
    if (SetClipboardData(CF_TEXT, memory)) return;
  }
  GlobalFree(memory);
}
