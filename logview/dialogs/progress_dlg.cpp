// The progress window: the bar moves by whole percents, the queue is
// emptied at most every 100 ms, Esc cancels.
#include "dialogs/progress_dlg.h"

#include <commctrl.h>

#include "module/resource_ids.h"

namespace {

// Runs a long operation on the dialog's own thread. The first paint calls the worker, which calls
// begin, step and end back on the same object; step moves the bar and from time to time empties
// the message queue, so that the window can react before run returns. closing_allowed_ links those
// calls to OK and Cancel.
constexpr int kOperationText = 1005, kProgressBar = 1004;
constexpr DWORD kPumpEvery = 100;

}  // namespace

progress_dlg::progress_dlg() : dlg_impl(IDD_PROGRESS), last_pump_(GetTickCount()) {}

LRESULT progress_dlg::on_help(HELPINFO* info) { return show_dialog_help(window, info); }

LRESULT progress_dlg::on_init_dialog() {
  run_opening_steps();
  bar_ = GetDlgItem(window, kProgressBar);
  if (bar_) SendMessageA(bar_, PBM_SETRANGE32, low_, high_);
  SetDlgItemTextA(window, kOperationText, operation_.c_str());
  return 1;
}

LRESULT progress_dlg::on_paint() {
  const LRESULT result = dlg_impl::on_paint();
  if (!started_) {
    // Set before the worker runs: its steps pump messages, and a second paint would otherwise
    // start it again.
    started_ = true;
    if (worker_) worker_result_ = worker_->run(this, parameter_);
  }
  return result;
}

void progress_dlg::on_ok() {
  if (closing_allowed_) dlg_impl::on_ok();
}

void progress_dlg::on_cancel() {
  if (closing_allowed_) dlg_impl::on_cancel();
}

int progress_dlg::begin() {
  closing_allowed_ = false;
  return 1;
}

int progress_dlg::end() {
  // Must come before the message, which reaches on_ok before SendMessageA returns.
  closing_allowed_ = true;
  if (window) SendMessageA(window, WM_COMMAND, IDOK, 0);
  return 1;
}

int progress_dlg::step(int position) {
  if (!bar_) return 0;
  const long long width = static_cast<long long>(high_) - low_;
  // With a range of 1000 and 0 shown, 9 gives 900 / 1000 = 0 and is skipped, while 10 gives 1 and
  // moves the bar. A width of 0 is caught before the division.
  const bool moved = last_shown_ == -1 || width == 0 ||
                     (static_cast<long long>(position) - last_shown_) * 100 / width != 0;
  if (moved) {
    SendMessageA(bar_, PBM_SETPOS, position, 0);
    last_shown_ = position;
  }
  // The unsigned difference stays right when the tick count wraps round to 0.
  if (GetTickCount() - last_pump_ > kPumpEvery) {
    const bool go_on = pump();
    last_pump_ = GetTickCount();
    if (!go_on) return -1;
  }
  return 1;
}

bool progress_dlg::pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // TranslateMessage posts this WM_CHAR for the Esc key, so a later pass of the loop meets it.
    // What lies behind it stays queued.
    if (msg.message == WM_CHAR && msg.wParam == VK_ESCAPE) return false;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return true;
}
