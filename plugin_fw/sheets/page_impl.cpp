// page_impl: attaching pages, their notifications and Apply.
#include "plugin_fw/sheets/page_impl.h"

// Binds a property page's dialog window to its page object and turns the sheet's notifications
// into virtual calls. At WM_INITDIALOG the procedure finds the object through the page record's
// lParam, attaches it and hands it that first message itself. Answers to notifications pass back
// through process_message, which also stores them on the window for the sheet to read.
INT_PTR CALLBACK page_dialog_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_INITDIALOG) return 0;
  auto* record = reinterpret_cast<const PROPSHEETPAGEA*>(lparam);
  auto* page = record ? reinterpret_cast<page_impl*>(record->lParam) : nullptr;
  if (!page || !page->attach(hwnd, true)) return 0;
  return page->process_message(message, wparam, lparam);
}

LRESULT page_impl::process_message(UINT message, WPARAM wparam, LPARAM lparam) {
  // Taken before the base call, so the answer is stored on the window that got the message even if
  // the member changes meanwhile.
  HWND self = window;
  LRESULT result = dlg_impl::process_message(message, wparam, lparam);
  if (message == WM_NOTIFY && result != 0 && self) SetWindowLongPtrA(self, DWLP_MSGRESULT, result);
  return result;
}

LRESULT page_impl::on_init_dialog() {
  return dlg_impl::on_init_dialog();
}

LRESULT page_impl::on_notify(int control_id, NMHDR* header) {
  if (!header) return reflect_to_child();
  // Leaves answer at 0, so the notification still goes on to reflect_to_child after on_apply.
  if (header->code == PSN_APPLY && control_id == 0) on_apply();
  int answer = 0;
  switch (header->code) {
    case PSN_WIZFINISH: answer = on_wizard_finish(); break;
    case PSN_WIZNEXT: answer = on_wizard_next(); break;
    case PSN_WIZBACK: answer = on_wizard_back(); break;
    case PSN_KILLACTIVE: answer = on_kill_active(); break;
    case PSN_SETACTIVE: answer = on_set_active(); break;
    default: break;
  }
  if (answer != 0) return answer;
  return reflect_to_child();
}

void page_impl::on_apply() {
  set_modified(false);
}

void page_impl::set_modified(bool changed) {
  if (!window) return;
  SendMessageA(GetParent(window), changed ? PSM_CHANGED : PSM_UNCHANGED,
               reinterpret_cast<WPARAM>(window), 0);
}
