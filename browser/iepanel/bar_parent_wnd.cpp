// The bar frame's watcher and the dialogs' keyboard hook.
#include "bar_parent_wnd.h"

#include <mutex>
#include <vector>

LRESULT bar_parent_wnd::process_message(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_WINDOWPOSCHANGING && side_bar_shown()) {
    auto* pos = reinterpret_cast<WINDOWPOS*>(lparam);
    RECT frame, bar, dialog;
    GetWindowRect(window, &frame);
    GetWindowRect(side_bar_, &bar);
    GetWindowRect(dialog_, &dialog);
    pos->cx = (frame.right - frame.left) + (bar.right - bar.left) - (dialog.right - dialog.left);
    return 0;
  }
  if (message == WM_NCHITTEST) {
    const LRESULT hit = win_impl::process_message(message, wparam, lparam);
    return hit == HTRIGHT && side_bar_shown() ? HTBORDER : hit;
  }
  return win_impl::process_message(message, wparam, lparam);
}

namespace {

struct hook_entry {
  HWND dialog;
  HHOOK hook;
  DWORD thread;
};

// One entry per dialog ever hooked; a destroyed dialog's entry is cleared.
std::mutex& hook_lock() {
  static std::mutex lock;
  return lock;
}
std::vector<hook_entry>& hook_entries() {
  static std::vector<hook_entry> entries;
  return entries;
}

LRESULT CALLBACK dialog_key_hook(int code, WPARAM wparam, LPARAM lparam) {
  const DWORD thread = GetCurrentThreadId();
  HHOOK own = nullptr;
  std::vector<HWND> dialogs;
  {
    std::lock_guard<std::mutex> hold(hook_lock());
    for (const hook_entry& entry : hook_entries()) {
      if (entry.thread != thread || !entry.hook) continue;
      own = entry.hook;
      dialogs.push_back(entry.dialog);
    }
  }
  auto* msg = reinterpret_cast<MSG*>(lparam);
  if (code >= 0 && wparam == PM_REMOVE && msg && msg->message >= 256 && msg->message <= 264) {
    // Only the dialogs of this thread: IsDialogMessage belongs to it.
    for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it) {
      // A dialog is offered only the keys of its own windows.
      const bool own = msg->hwnd == *it || IsChild(*it, msg->hwnd);
      if (!own || !IsWindow(*it) || !IsDialogMessageA(*it, msg)) continue;
      msg->message = WM_NULL;
      msg->wParam = 0;
      msg->lParam = 0;
      break;
    }
  }
  return CallNextHookEx(own, code, wparam, lparam);
}

}  // namespace

void hook_dialog_keys(HWND dialog) {
  const DWORD thread = GetCurrentThreadId();
  HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, dialog_key_hook, nullptr, thread);
  std::lock_guard<std::mutex> hold(hook_lock());
  hook_entries().push_back({dialog, hook, thread});
}

void unhook_dialog_keys(HWND dialog) {
  std::vector<HHOOK> hooks;
  {
    std::lock_guard<std::mutex> hold(hook_lock());
    for (hook_entry& entry : hook_entries()) {
      if (entry.dialog != dialog) continue;
      if (entry.hook) hooks.push_back(entry.hook);
      entry = {nullptr, nullptr, 0};
    }
  }
  for (HHOOK hook : hooks) UnhookWindowsHookEx(hook);
}
