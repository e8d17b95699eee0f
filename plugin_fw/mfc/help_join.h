// The join of a class-library window class with the base library's
// win_impl, shared by the help dialog, page and sheet: every message reaches
// the win_impl dispatcher first, and what it leaves to the default goes on to
// the class library's procedure. Also the help set-up the three run when
// they open.
#pragma once

#include <afxcoll.h>
#include <afxwin.h>

#include "ui/dlg_impl.h"
#include "ui/win_impl.h"

// The help ids every standard button of the help dialogs carries.
constexpr DWORD kHelpIdOk = 0x808B0001;
constexpr DWORD kHelpIdCancel = 0x808B0002;
constexpr DWORD kHelpIdHelp = 0x808B0003;
constexpr DWORD kHelpIdApply = 0x808B0004;

// The sheet's OK button once renumbered, so the class library's own OK
// handling no longer runs.
constexpr int kSheetOkId = 4097;
constexpr int kApplyButtonId = 12321;
// Asked of every page before the sheet closes with OK: non-zero keeps it open.
constexpr UINT WM_HB_PAGE_QUERY_OK = WM_USER + 1001;

// The (control id, help id) pairs of a dialog's children, ending with (0, 0).
struct help_id_record {
  HWND owner = nullptr;
  CUIntArray ids;
};

// Gives each standard button present (OK or ok_id, Cancel, Help, Apply) its
// fixed help id and the context-help style.
void give_standard_help_ids(HWND dialog, int ok_id);
// The help set-up of a dialog, page or sheet once it is initialised: icons
// and row alignment for dialogs and pages (icon_template non-null), the
// standard buttons' help ids, the children's help-id list, and the debug
// mark "*" on every child text when the host settings ask for it.
void run_help_setup(HWND dialog, int ok_id, LPCSTR icon_template, help_id_record& record);
// Shift+F1 on its way to a dialog or sheet: asks it for context help.
void send_context_help_on_shift_f1(HWND dialog, const MSG* msg);

// MfcBase is CDialog, CPropertyPage or CPropertySheet.
template <class MfcBase>
class _mfc_help_join_t : public MfcBase, public win_impl {
 public:
  using MfcBase::MfcBase;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    window = this->m_hWnd;
    return process_message(message, wParam, lParam);  // the most derived dispatcher
  }

  // What the dispatcher leaves goes to the class library, not to a previous
  // procedure: the library keeps that one itself.
  LRESULT default_proc() override {
    return MfcBase::WindowProc(current.message, current.wParam, current.lParam);
  }
  LRESULT on_paint() override { return default_proc(); }
  LRESULT on_init_dialog() override { return default_proc(); }
  LRESULT on_nc_destroy() override {
    LRESULT result = default_proc();
    window = nullptr;
    return result;
  }
  LRESULT on_help(HELPINFO* info) override { return show_dialog_help(window, info); }

  help_id_record help_ids;
};
