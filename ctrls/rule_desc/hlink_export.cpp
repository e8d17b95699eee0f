// The export that turns a button of the host into a link with hb_ctrls' hand cursor.
#include "hlink_button.h"
#include "interfaces/hb_ctrls.h"
#include "res/resource_ids.h"

HB_EXPORT BOOL SubclassHiperlinkButton(HWND button) {
  auto* link = new hlink_button(
      0, LoadCursorA(GetModuleHandleA(hb_ctrls_module_name), MAKEINTRESOURCEA(IDC_HAND_LINK)));
  if (!link->attach(button, false)) delete link;
  return TRUE;
}
