// The protocol, IP protocol, direction and ICMP chooser exports: each fills
// its dialog from the caller's block and writes the choice back.
#include <cstring>

#include "choosers/small_choosers.h"

// Runs the choosers modally for a caller: input goes from the block into the dialog's members, and
// the choice comes back the same way. Each export first switches to this module's MFC state, so
// that the dialog templates are found here. Most dialogs live on the stack, but the IP protocol
// one stays on the heap until ChooseIPProtocolsClose, as its result array belongs to it.
HB_EXPORT int ChooseProtocol(CHOOSE_PROTOCOL* block) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!block) return choose_result::cancelled;
  CProtDlg dialog(CWnd::FromHandle(block->hwndParent));
  dialog.m_protocol = block->nProtocol;
  dialog.m_tcpUdpOnly = (block->fFlags & 1) ? TRUE : FALSE;
  const int result = static_cast<int>(dialog.DoModal());
  block->nProtocol = dialog.m_protocol;
  return result;
}

HB_EXPORT int ChooseIPProtocols(CHOOSE_IP_PROTOCOLS* block) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!block) return choose_result::cancelled;
  auto* dialog = new CProtocolsDlg(CWnd::FromHandle(block->hwndParent));
  // Kept whatever the dialog returns, so a cancelled call needs its Close too.
  block->pDialog = dialog;
  if (block->pInitial && block->nInitial > 0)
    dialog->m_protocols.assign(block->pInitial, block->pInitial + block->nInitial);
  // Must be set before DoModal, as OnInitDialog takes the caption and flags from it.
  dialog->m_block = block;
  const int result = static_cast<int>(dialog->DoModal());
  // Points into the dialog's vector, so the caller must be done with it before Close. With nResult
  // 0 there is nothing to read.
  block->pResult = dialog->m_protocols.data();
  block->nResult = static_cast<int>(dialog->m_protocols.size());
  return result;
}

HB_EXPORT int ChooseIPProtocolsClose(CHOOSE_IP_PROTOCOLS* block) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!block) return 0;
  // Cleared, so that a second Close on the same block frees nothing twice.
  delete static_cast<CProtocolsDlg*>(block->pDialog);
  block->pDialog = nullptr;
  return 0;
}

HB_EXPORT int ChooseDirection(CHOOSE_DIRECTION* block) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!block) return choose_result::cancelled;
  CDestDlg dialog(CWnd::FromHandle(block->hwndParent));
  dialog.m_inbound = block->bInbound != 0;
  dialog.m_outbound = block->bOutbound != 0;
  const int result = static_cast<int>(dialog.DoModal());
  // Written after Cancel too, with the direction passed in; any nonzero input comes back as 1.
  block->bInbound = dialog.m_inbound ? 1 : 0;
  block->bOutbound = dialog.m_outbound ? 1 : 0;
  return result;
}

HB_EXPORT int ChooseICMPTypes(CHOOSE_ICMP_TYPES* block) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!block) return choose_result::cancelled;
  CIcmpDlg dialog(CWnd::FromHandle(block->hwndParent));
  std::memcpy(dialog.m_types, block->abTypes, sizeof dialog.m_types);
  std::memcpy(dialog.m_defaults, block->abDefaults, sizeof dialog.m_defaults);
  dialog.m_hideDefault = (block->fFlags & 1) ? TRUE : FALSE;
  const int result = static_cast<int>(dialog.DoModal());
  // Copied on OK only, because restoring the defaults may have changed the dialog's table before a
  // Cancel.
  if (result == choose_result::ok) std::memcpy(block->abTypes, dialog.m_types, sizeof block->abTypes);
  return result;
}
