// The column chooser and view settings exports; both first look for the
// host runtime, which the settings tell of their changes.
#include "columns/column_dialogs.h"
#include "interfaces/hb_ctrls.h"
#include "module/ctrls_module.h"

HB_EXPORT int ChooseColumns(CHOOSE_COLUMNS* block) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!block) return choose_result::cancelled;
  look_up_host_runtime();
  CWnd* parent = CWnd::FromHandle(block->hwndParent);
  const bool three_lists = block->cbSize >= HB_CTRLS_COVERS(CHOOSE_COLUMNS, fFlags) && (block->fFlags & 1);
  if (three_lists) {
    CColumnsDlg dialog(parent, block->pColumns);
    return static_cast<int>(dialog.DoModal());
  }
  CColumnsNewDlg dialog(parent, block->pColumns);
  return static_cast<int>(dialog.DoModal());
}

// 1 after OK, else 0.
HB_EXPORT int ChooseAdvancedSettings(CHOOSE_ADVANCED* block) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!block) return 0;
  look_up_host_runtime();
  CColumnsAdvancedDlg dialog(CWnd::FromHandle(block->hwndParent));
  return dialog.DoModal() == IDOK ? 1 : 0;
}
