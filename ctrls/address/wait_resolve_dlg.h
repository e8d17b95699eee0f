// wait_resolve_dlg: "Resolving IP address. Please wait..." while a thread
// of its own looks a host name up; the address chooser places what it finds.
#pragma once

#include <memory>
#include <string>

#include "ui/dlg_impl.h"

class CAddressDlg;
struct lookup_state;

class wait_resolve_dlg : public dlg_impl {
 public:
  wait_resolve_dlg(CAddressDlg* owner, std::string name, bool modify);
  ~wait_resolve_dlg() override;

  LRESULT process_message(UINT message, WPARAM wparam, LPARAM lparam) override;
  LRESULT on_init_dialog() override;
  void on_cancel() override;

 private:
  void on_result();

  CAddressDlg* owner_;
  bool modify_;
  // Shared with the thread, which may outlive the dialog after a cancel.
  std::shared_ptr<lookup_state> state_;
};

// The threads of look-ups still running when hb_ctrls goes are waited for,
// so that none runs on in an unloaded module.
void join_lookup_threads();
