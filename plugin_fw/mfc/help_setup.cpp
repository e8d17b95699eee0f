// The help set-up of the help dialogs, pages and sheets: the standard
// buttons' fixed help ids, the children's help-id list and the debug mark.
#include <string>
#include <vector>

#include "base/ini.h"
#include "base/module.h"
#include "plugin_fw/mfc/help_join.h"
#include "plugin_fw/util/framework_paths.h"
#include "ui/xpicon_ctrl.h"

namespace {

// Prepares the direct children of a dialog, page or sheet for context help. The standard buttons
// get their ids first, then every child's id is read back into the owner's record, and last the
// texts are marked if the host settings ask for it.
constexpr int kMaxDebugText = 10000;

void give_help_id(HWND button, DWORD help_id) {
  // GetDlgItem gives null for a button the dialog lacks, so callers need not check which ones
  // exist.
  if (!button) return;
  LONG ex_style = GetWindowLongA(button, GWL_EXSTYLE);
  if (!(ex_style & WS_EX_CONTEXTHELP))
    SetWindowLongA(button, GWL_EXSTYLE, ex_style | WS_EX_CONTEXTHELP);
  SetWindowContextHelpId(button, help_id);
}

// The list is taken before the caller works on the windows, and holds direct children only, not
// their own children.
std::vector<HWND> children_of(HWND dialog) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    children.push_back(child);
  return children;
}

void collect_help_ids(HWND dialog, help_id_record& record) {
  record.owner = dialog;
  // Clearing first lets the set-up run again on the same record without doubling the pairs.
  record.ids.RemoveAll();
  for (HWND child : children_of(dialog)) {
    DWORD help_id = GetWindowContextHelpId(child);
    int control_id = GetDlgCtrlID(child);
    // A child without a help id, or with no usable control id such as the -1 of static texts, is
    // left out. A zero pair must not get in, as it ends the list: a lone OK button gives 1,
    // 0x808B0001, 0, 0.
    if (help_id == 0 || help_id == static_cast<DWORD>(-1) || control_id == 0 || control_id == -1)
      continue;
    record.ids.Add(static_cast<UINT>(control_id));
    record.ids.Add(help_id);
  }
  record.ids.Add(0);
  record.ids.Add(0);
}

// The switch is written back in the spelling it was found in, so the file
// shows it to whoever wants to turn it on.
void mark_children_when_debugging(HWND dialog) {
  const char* ini = get_host_ini_path();
  if (!ini) return;
  bool on = ini_read_bool("Debug", "AddDebugSymbolToDlgControls", false, ini);
  ini_write_bool("Debug", "AddDebugSymbolToDlgControls", on, ini);
  if (!on) return;
  std::string text(kMaxDebugText, '\0');
  for (HWND child : children_of(dialog)) {
    // The limit includes the terminating zero, so at most 9998 characters are read; longer text is
    // cut when it is written back with its mark.
    int length = GetWindowTextA(child, text.data(), kMaxDebugText - 1);
    if (length <= 0) continue;
    SetWindowTextA(child, (std::string(text.data(), static_cast<size_t>(length)) + "*").c_str());
  }
}

}  // namespace

// ok_id is IDOK for dialogs and pages, but kSheetOkId for a sheet, whose button has been
// renumbered by then.
void give_standard_help_ids(HWND dialog, int ok_id) {
  give_help_id(GetDlgItem(dialog, ok_id), kHelpIdOk);
  give_help_id(GetDlgItem(dialog, IDCANCEL), kHelpIdCancel);
  give_help_id(GetDlgItem(dialog, IDHELP), kHelpIdHelp);
  give_help_id(GetDlgItem(dialog, kApplyButtonId), kHelpIdApply);
}

void run_help_setup(HWND dialog, int ok_id, LPCSTR icon_template, help_id_record& record) {
  if (icon_template) {
    xpicon_ctrl::attach_dialog_icons(dialog, AfxFindResourceHandle(icon_template, RT_DIALOG),
                                     icon_template, AfxGetInstanceHandle());
    align_dialog_rows(dialog);
  }
  give_standard_help_ids(dialog, ok_id);
  // This must follow the standard ids, since it reads them back from the windows.
  collect_help_ids(dialog, record);
  mark_children_when_debugging(dialog);
}
