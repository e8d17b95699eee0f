// new_file_type_dlg: a new file type typed in, shown with the registry's description and icon.
#include "attachguard_ids.h"
#include "base/module.h"
#include "file_type_info.h"
#include "module_text.h"
#include "property_dlg.h"

namespace {

constexpr int kTypeSize = 260;

}  // namespace

new_file_type_dlg::new_file_type_dlg() : dlg_impl(IDD_NEW_FILE_TYPE) {}

new_file_type_dlg::~new_file_type_dlg() {
  if (icon) DestroyIcon(icon);
}

LRESULT new_file_type_dlg::on_init_dialog() {
  SetDlgItemTextA(window, IDC_NEW_TYPE, file_type.c_str());
  ShowWindow(GetDlgItem(window, IDC_NEW_TYPE_HIDDEN), SW_HIDE);
  refresh();
  return dlg_impl::on_init_dialog();
}

LRESULT new_file_type_dlg::on_command(WPARAM wparam) {
  if (LOWORD(wparam) == IDC_NEW_TYPE && HIWORD(wparam) == EN_CHANGE) {
    refresh();
    return 1;
  }
  return dlg_impl::on_command(wparam);
}

void new_file_type_dlg::refresh() {
  if (icon) DestroyIcon(icon);
  icon = nullptr;
  char text[kTypeSize] = {};
  GetDlgItemTextA(window, IDC_NEW_TYPE, text, sizeof text);
  if (text[0] == '.') {
    // Setting the text again comes back here with the dot gone.
    SetDlgItemTextA(window, IDC_NEW_TYPE, text + 1);
    return;
  }
  file_type = text;
  HWND ok = GetDlgItem(window, IDOK);
  if (file_type.empty()) {
    EnableWindow(ok, FALSE);
    SendDlgItemMessageA(window, IDC_NEW_TYPE_ICON, STM_SETICON, 0, 0);
    description = module_text(IDS_NO_EXTENSION);
    SetDlgItemTextA(window, IDC_NEW_DESCRIPTION, description.c_str());
    return;
  }
  auto* probe = new rule_file;
  safe_mbsnbcpy(probe->file_type, text, rule_file::file_type_size);
  // Only a type a file name can end with makes a rule.
  EnableWindow(ok, probe->is_usable() && file_type.size() < rule_file::file_type_size ? TRUE : FALSE);
  probe->release();
  char found[kFileTypeDescriptionSize] = {};
  get_file_type_info(get_module()->resource_instance, text, found, &icon, nullptr);
  description = found;
  SetDlgItemTextA(window, IDC_NEW_DESCRIPTION, found);
  SendDlgItemMessageA(window, IDC_NEW_TYPE_ICON, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
}
