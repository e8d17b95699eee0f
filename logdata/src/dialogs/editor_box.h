// The in-place editor of a table_list cell: an edit control over the cell
// that commits its text to the list once, on Enter, Up, Down or losing the
// focus, and cancels on Escape.
#pragma once

#include "ui/win_impl.h"

class editor_box : public win_impl {
 public:
  LRESULT on_get_dlg_code(MSG* msg) override;
  LRESULT on_key_down(UINT vkey) override;
  LRESULT on_kill_focus(HWND receiving) override;
  LRESULT on_nc_destroy() override;

  // Sends the commit message to the parent with the text (keep) or null;
  // true when the parent took the value unchanged.
  bool commit(bool keep);

 private:
  void finish(bool keep);
  bool done_ = false;  // one commit or cancel per edit
};
