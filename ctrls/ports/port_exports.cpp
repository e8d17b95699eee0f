// The port chooser exports: one page as a dialog of its own, or the TCP and
// UDP pages in a sheet. The chooser stays in the caller's block until its
// Close export, as the texts returned point into it. These run on the base
// library's windows, outside the class library's module state.
#include "interfaces/hb_ctrls.h"
#include "ports/port_page.h"
#include "ports/port_sheet.h"

HB_EXPORT int ChoosePort(CHOOSE_PORT* block) {
  if (!block) return choose_result::cancelled;
  auto* page = new port_page(false);
  block->pPage = page;
  if (block->pszPorts) page->ports = block->pszPorts;
  page->tcp = (block->bUdp & 1) ? 0 : 1;
  if (block->pszCaption) page->caption = block->pszCaption;
  if (page->run_modal(block->hwndParent) != IDOK) return choose_result::cancelled;
  block->pszResult = page->ports.c_str();
  return choose_result::ok;
}

HB_EXPORT int ChoosePortClose(CHOOSE_PORT* block) {
  if (!block) return 0;
  delete static_cast<port_page*>(block->pPage);
  block->pPage = nullptr;
  return 0;
}

HB_EXPORT int ChoosePort2(CHOOSE_PORT2* block) {
  if (!block) return choose_result::cancelled;
  auto* sheet = new port_sheet;
  block->pSheet = sheet;
  if (block->pszTcpPorts) sheet->tcp_page.ports = block->pszTcpPorts;
  if (block->pszUdpPorts) sheet->udp_page.ports = block->pszUdpPorts;
  if (!sheet->prepare(block->pszCaption)) return choose_result::cancelled;
  // The sheet closes by OK only when every page it applied passed its check.
  if (sheet->run(block->hwndParent) != 1) return choose_result::cancelled;
  block->pszTcpResult = sheet->tcp_page.ports.c_str();
  block->pszUdpResult = sheet->udp_page.ports.c_str();
  return choose_result::ok;
}

HB_EXPORT int ChoosePort2Close(CHOOSE_PORT2* block) {
  if (!block) return 0;
  delete static_cast<port_sheet*>(block->pSheet);
  block->pSheet = nullptr;
  return 0;
}
