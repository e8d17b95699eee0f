// Dialog boxes of the system: a win_impl attached to a dialog that the
// dialog manager made from a template of the module's resources.
#pragma once

#include "ui/win_impl.h"

class dlg_impl : public win_impl {
 public:
  explicit dlg_impl(int template_id);

  LRESULT on_paint() override;
  // Fills list and combo boxes from the dialog's RT_DLGINIT resource.
  LRESULT on_init_dialog() override;
  LRESULT on_command(WPARAM wparam) override;

  virtual void on_ok();
  virtual void on_cancel();
  virtual void end_dialog(int code);
  virtual BOOL is_dialog_message(MSG* msg);
  virtual BOOL translate_message(MSG* msg);

  // The dialog procedure: attaches the object given as creation parameter at
  // WM_INITDIALOG; 0 for every other message.
  static INT_PTR CALLBACK dialog_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

  // Modal run over the module's resource instance; the dialog's result.
  INT_PTR run_modal(HWND parent);
  // Modeless dialog; null when it cannot be made.
  HWND create_modeless(HWND parent);

  // The steps every dialog of the system runs when it opens, before its own
  // initialisation: alpha icon controls, row alignment, RT_DLGINIT lists.
  void run_opening_steps();
  // Sends the RT_DLGINIT texts of this dialog to their controls.
  void fill_from_dlginit();

  int template_id;
  int result = -2;
};

// Stretches or moves the rightmost control of each row so that it ends 10
// pixels before the client area's right edge.
void align_dialog_rows(HWND dialog);

// The WM_HELP handler of the system's dialogs: a text pop-up of the module's
// compiled help file, or with trace flag 8 a box naming the context id.
LRESULT show_dialog_help(HWND dialog, const HELPINFO* info);
