// The chooser exports whose dialogs are still to come (columns, view
// settings): each takes its block
// under hb_ctrls' module state and answers as cancelled until then.
#include <afxwin.h>

#include "interfaces/hb_ctrls.h"
#include "module/ctrls_module.h"

HB_EXPORT int ChooseColumns(CHOOSE_COLUMNS* block) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!block) return choose_result::cancelled;
  look_up_host_runtime();
  return choose_result::cancelled;
}

// 1 after OK, else 0.
HB_EXPORT int ChooseAdvancedSettings(CHOOSE_ADVANCED* block) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!block) return 0;
  look_up_host_runtime();
  return 0;
}
