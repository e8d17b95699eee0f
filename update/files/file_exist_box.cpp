// The file-exists question and the answer remembered for the process.
#include "update/files/file_exist_box.h"

#include <cstdio>

#include "base/module.h"
#include "update/files/file_task_queue.h"
#include "update/files/files_internal.h"

LRESULT CFileExistMessageBox::on_init_dialog() {
  run_opening_steps();
  char format[512] = {};
  const auto* module = get_module();
  LoadStringA(module ? module->resource_instance : nullptr, kQuestionString, format, sizeof format);
  char text[1024];
  snprintf(text, sizeof text, format, entry_name_.c_str());
  SetDlgItemTextA(window, IDC_TEXT, text);
  return TRUE;
}

LRESULT CFileExistMessageBox::on_command(WPARAM wparam) {
  switch (LOWORD(wparam)) {
    case IDC_OVERWRITE: end_dialog(10); return 1;
    case IDC_SKIP: end_dialog(11); return 1;
    case IDC_OVERWRITE_ALL: end_dialog(20); return 1;
    case IDC_SKIP_ALL: end_dialog(21); return 1;
    default: return dlg_impl::on_command(wparam);
  }
}

int& file_exist_answer() {
  static int answer = 0;
  return answer;
}

int ask_file_exists(HWND parent, const std::string& entry_name) {
  int& answer = file_exist_answer();
  if (answer < 20) {
    CFileExistMessageBox box(entry_name);
    answer = static_cast<int>(box.run_modal(parent));
  }
  return answer;
}
