// CRemoveConfigPage: the configuration folders marked for the uninstall
// program, and the end of the wizard.
#include "base/trace_log.h"
#include "install_log.h"
#include "removable_folder.h"
#include "remover_pages.h"
#include "res/resource_ids.h"

CRemoveConfigPage::CRemoveConfigPage(const remover_context& context)
    : CPropertyPage(IDD_REMOVE_CONFIG), context_(context) {}

BOOL CRemoveConfigPage::OnSetActive() {
  show_wizard_buttons(dynamic_cast<CPropertySheet*>(GetParent()), !m_first);
  return CPropertyPage::OnSetActive();
}

LRESULT CRemoveConfigPage::OnWizardNext() {
  std::string lines;
  if (IsDlgButtonChecked(IDC_REMOVE_CONFIG) == BST_CHECKED) {
    for (const std::string* path : {&context_.hbst_ui_path, &context_.qupdate_path}) {
      if (path->empty()) continue;
      const std::string folder = folder_of(*path);
      // The uninstall program removes the folder whole: only the
      // installation's own folder or one inside it is named, as the file
      // system resolves it.
      const std::string removable = removable_folder(folder, context_.folder);
      if (!removable.empty())
        lines += "File Tree: " + removable + "\r\n";
      else
        trace_log::write(nullptr, "[-] remover: configuration folder \"%s\" refused",
                         folder.c_str());
    }
  }
  const mark_result marked =
      lines.empty() ? mark_result::marked : mark_file_trees(context_.folder, lines);
  if (marked == mark_result::not_a_file)
    trace_log::write(nullptr, "[-] remover: the installer's log in %s is no file: left alone",
                     context_.folder.c_str());
  else if (marked == mark_result::failed)
    trace_log::write(nullptr, "[-] remover: can't write the installer's log in %s",
                     context_.folder.c_str());
  if (auto* sheet = dynamic_cast<CPropertySheet*>(GetParent())) sheet->EndDialog(IDOK);
  return -1;
}
