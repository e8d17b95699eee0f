// The filter editor driven by script: switch a field on, choose an address, OK.
#include "filter_editor_script.h"

#include <commctrl.h>

#include <string>

#include "interfaces/hb_cmn_ids.h"
#include "module/resource_ids.h"

namespace logtest {
namespace {

void press(HWND dialog, int id) {
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// The row of a field: its caption is the row's second column.
int row_of(HWND list, const char* caption) {
  const int rows = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  for (int row = 0; row < rows; ++row) {
    char text[128] = {};
    LVITEMA item{};
    item.iSubItem = 1;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
    if (std::string(text) == caption) return row;
  }
  return 0;
}

}  // namespace

bool filter_editor_script::act(HWND d, bool confirm) {
  char caption[64] = {};
  GetWindowTextA(d, caption, sizeof caption);
  if (std::string(caption) == "Choose address") {
    SetDlgItemTextA(d, IDC_HB_CMN_ADDRESSES, "10.0.0.0/255.0.0.0");
    press(d, IDOK);
    chosen_ = true;
    return true;
  }
  if (!confirm) {
    press(d, IDCANCEL);
    return false;
  }
  if (!switched_) {
    HWND list = GetDlgItem(d, IDC_FILTER_FIELDS);
    LVITEMA state{};
    state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(list, LVM_SETITEMSTATE, field_ ? row_of(list, field_) : 0, reinterpret_cast<LPARAM>(&state));
    PostMessageA(list, WM_CHAR, ' ', 0);
    switched_ = true;
    return true;
  }
  if (!clicked_) {
    PostMessageA(GetDlgItem(d, IDC_FILTER_RULE), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 2));
    clicked_ = true;
    return true;
  }
  if (!chosen_) return true;
  // A second idle call means OK was refused: give up.
  press(d, pressed_ ? IDCANCEL : IDOK);
  const bool again = !pressed_;
  pressed_ = true;
  return again;
}

}  // namespace logtest
