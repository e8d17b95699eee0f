// The address chooser exports: the dialog stays in the caller's block until
// ChooseAddressClose, as the records returned live in it.
#include "address/address_dlg.h"

HB_EXPORT int ChooseAddress(CHOOSE_ADDRESS* block) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!block) return choose_result::cancelled;
  auto* dialog = new CAddressDlg(CWnd::FromHandle(block->hwndParent));
  for (int i = 0; block->ppInitial && i < block->nInitial; ++i)
    if (block->ppInitial[i]) dialog->m_entries.push_back(copy_entry(*block->ppInitial[i]));
  if (block->pszCaption) dialog->m_caption = block->pszCaption;
  block->pDialog = dialog;
  if (dialog->DoModal() != IDOK) return choose_result::cancelled;
  block->ppResult = dialog->m_entries.data();
  block->nResult = static_cast<int>(dialog->m_entries.size());
  return choose_result::ok;
}

HB_EXPORT int ChooseAddressClose(CHOOSE_ADDRESS* block) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!block) return 0;
  // Cleared, so that a second Close on the same block frees nothing twice.
  delete static_cast<CAddressDlg*>(block->pDialog);
  block->pDialog = nullptr;
  return 0;
}
