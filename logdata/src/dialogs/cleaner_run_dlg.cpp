// The question before a cleaner run, modeless, and the cleaner's hold on it.
#include "dialogs/cleanup_dialogs.h"
#include "resource_ids.h"
#include <windows.h>

// Asks the user before a cleaner run and reports the answer to the cleaner. The dialog and its
// handle point at each other, and whichever is destroyed first clears the other's pointer. Every
// ending goes through end_dialog, which passes on the code and whether settings were changed.
cleaner_run_dlg::cleaner_run_dlg(db_cleaner* owner) : dlg_impl(IDD_CLEANER_RUN), cleaner(owner) {}

cleaner_run_dlg::~cleaner_run_dlg() {
  if (handle) handle->dialog = nullptr;
  if (window) close();
}

cleaner_run_handle::~cleaner_run_handle() {
  if (!dialog) return;
  dialog->handle = nullptr;
  if (dialog->window) dialog->close();  // the framework frees it when its last message returns
  else delete dialog;
}

std::unique_ptr<cleaner_run_dialog> open_cleaner_run_dialog(db_cleaner& cleaner, HWND parent) {
  auto* dialog = new cleaner_run_dlg(&cleaner);
  if (!dialog->create_modeless(parent)) {
    delete dialog;
    return nullptr;
  }
  // Set only once the window exists; when creation fails the dialog is deleted by hand above.
  dialog->delete_after_destroy = 1;
  ShowWindow(dialog->window, SW_SHOW);
  auto handle = std::make_unique<cleaner_run_handle>(dialog);
  dialog->handle = handle.get();
  return handle;
}

LRESULT cleaner_run_dlg::on_init_dialog() {
  run_opening_steps();
  return 1;
}

LRESULT cleaner_run_dlg::on_command(WPARAM wparam) {
  if (LOWORD(wparam) != IDC_OPTIONS) return dlg_impl::on_command(wparam);
  cleaner_options_dlg options;
  options_dialog = &options;
  const bool ok = options.run_modal(window) == IDOK;
  options_dialog = nullptr;
  // A cancelled options dialog still counts as a change when its table dialog was confirmed.
  settings_changed = ok ? 1 : options.customized;
  return 1;
}

LRESULT cleaner_run_dlg::on_lbutton_down(POINT* pt) {
  // Control and a press on the icon: the cleaner's report, for support.
  if (GetKeyState(VK_CONTROL) < 0) {
    if (HWND icon = GetDlgItem(window, IDC_RUN_ICON)) {
      RECT r = {};
      GetWindowRect(icon, &r);
      // GetWindowRect gives screen coordinates while the press is in client coordinates; the
      // rectangle is converted as two points.
      MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
      if (pt->x >= r.left && pt->x < r.right && pt->y >= r.top && pt->y < r.bottom && cleaner)
        cleaner->show_report(window);
    }
  }
  return default_proc();
}

void cleaner_run_dlg::end_dialog(int code) {
  if (options_dialog && options_dialog->window) options_dialog->end_dialog(IDCANCEL);
  result = code;
  // The object may be freed along with its window, so the cleaner is told first and DestroyWindow
  // comes last, on a local copy of the handle.
  HWND closing = window;
  EndDialog(closing, code);
  if (cleaner) cleaner->on_run_dialog_closed(code, settings_changed != 0);
  DestroyWindow(closing);
}

void cleaner_run_dlg::close() {
  if (options_dialog && options_dialog->window) options_dialog->end_dialog(IDCANCEL);
  // Closing from code reports a cancel without changed settings.
  settings_changed = 0;
  end_dialog(IDCANCEL);
}
