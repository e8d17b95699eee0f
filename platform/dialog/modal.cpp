// The modal loop: the owner stays disabled until EndDialog; a test's
// handler may drive the dialog whenever the loop is idle, else the headless
// setting answers it.
#include <mutex>
#include <vector>

#include "dialog/dialog_internal.h"

namespace hb::dlg {
namespace {

struct driver {
  std::mutex m;
  HB_DIALOG_HANDLER handler = nullptr;
  void* ctx = nullptr;
};
driver& drv() {
  static auto* d = new driver;
  return *d;
}

std::vector<HWND>& modal_stack() {
  thread_local std::vector<HWND> s;
  return s;
}

bool queue_idle() {
  MSG m;
  return !PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);
}

bool ended(HWND dlg) {
  dialog_state* s = state_of(dlg);
  return !s || s->ended || !IsWindow(dlg);
}

}  // namespace

INT_PTR run_modal(HWND dlg, HWND owner) {
  modal_stack().push_back(dlg);
  int step = 0, headless_attempt = 0;
  bool driving = true, said = false;
  while (!ended(dlg)) {
    if (queue_idle()) {
      HB_DIALOG_HANDLER handler;
      void* ctx;
      {
        std::lock_guard<std::mutex> g(drv().m);
        handler = drv().handler;
        ctx = drv().ctx;
      }
      if (handler && driving) {
        driving = handler(ctx, dlg, step++) != FALSE;
        continue;
      }
      // On a display the person answers; else nobody sees it: it says what
      // it shows once, then the machine's setting answers it (or it waits).
      // A dialog that hid itself waits for nobody (a run that drives itself
      // unseen): the setting's answer is not for it.
      if (!handler && !HbPresenting() && IsWindowVisible(dlg)) {
        if (!said) say_dialog_opened(dlg);
        said = true;
        const bool box = state_of(dlg) && state_of(dlg)->message_box;
        if (answer_headless(dlg, box, headless_attempt)) {
          ++headless_attempt;
          continue;
        }
      }
    }
    MSG m;
    BOOL got = GetMessageA(&m, nullptr, 0, 0);
    if (got <= 0) {
      // WM_QUIT ends the loop and goes on to the caller's own loop.
      if (got == 0) PostQuitMessage(static_cast<int>(m.wParam));
      if (state_of(dlg)) state_of(dlg)->result = 0;
      break;
    }
    if (dialog_state* s = state_of(dlg); s && s->pre_translate && s->pre_translate(dlg, &m)) continue;
    if (!IsDialogMessageA(dlg, &m)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
  }
  modal_stack().pop_back();
  INT_PTR result = state_of(dlg) ? state_of(dlg)->result : 0;
  // The owner comes back before the dialog goes, so activation returns to it.
  if (owner) EnableWindow(owner, TRUE);
  if (IsWindow(dlg)) DestroyWindow(dlg);
  return result;
}

}  // namespace hb::dlg

using namespace hb::dlg;

BOOL EndDialog(HWND dialog, INT_PTR result) {
  dialog_state* s = state_of(dialog);
  if (!s) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  s->ended = true;
  s->result = result;
  ShowWindow(dialog, SW_HIDE);
  PostMessageA(dialog, WM_NULL, 0, 0);  // wakes the loop
  return TRUE;
}

void HbSetDialogHandler(HB_DIALOG_HANDLER handler, void* ctx) {
  std::lock_guard<std::mutex> g(drv().m);
  drv().handler = handler;
  drv().ctx = ctx;
}

HWND HbActiveModalDialog(void) { return modal_stack().empty() ? nullptr : modal_stack().back(); }
