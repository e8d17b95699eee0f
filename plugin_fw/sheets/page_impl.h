// page_impl: the base of the plug-ins' property pages on the base library's
// dialog class; the sheet's notifications become virtual steps. Used with
// property_sheet_impl by attachguard's and the other plug-ins' sheets.
#pragma once

#include <commctrl.h>
#include <windows.h>

#include "ui/dlg_impl.h"

class page_impl : public dlg_impl {
 public:
  explicit page_impl(int template_id) : dlg_impl(template_id) {}

  // WM_NOTIFY answers are also the page's DWL_MSGRESULT, as sheets read them.
  LRESULT process_message(UINT message, WPARAM wparam, LPARAM lparam) override;
  // Plays the template's RT_DLGINIT lists.
  LRESULT on_init_dialog() override;
  LRESULT on_notify(int control_id, NMHDR* header) override;
  // The OK step of a page is its Apply.
  void on_ok() override { on_apply(); }

  // Apply: by default the page has nothing left to apply (PSM_UNCHANGED).
  virtual void on_apply();
  // Non-zero answers go back to the sheet; 0 lets the notification go on.
  virtual int on_wizard_next() { return 0; }
  virtual int on_wizard_back() { return 0; }
  virtual int on_wizard_finish() { return 0; }
  virtual int on_set_active() { return 0; }
  virtual int on_kill_active() { return 0; }

  // Tells the sheet whether the page has changes to apply (Apply enabled).
  void set_modified(bool changed);
};

// The pages' dialog procedure: attaches the page object that the page
// record's lParam names at WM_INITDIALOG; 0 for every other message.
INT_PTR CALLBACK page_dialog_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
