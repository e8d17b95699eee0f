// run_uninstall: the wizard, then the hand-over to the uninstall program.
#include <memory>

#include "install_log.h"
#include "remover_context.h"
#include "remover_pages.h"

int run_uninstall(const remover_context& context) {
  CRemoverSheet sheet;
  CFreebackPage feedback(context);
  CRemoveConfigPage config(context);
  if (context.feedback_page)
    sheet.AddPage(&feedback);
  else
    config.m_first = true;
  sheet.AddPage(&config);
  sheet.SetWizardMode();
  CWinApp* app = AfxGetApp();
  if (app) app->m_pMainWnd = &sheet;
  const auto result = static_cast<int>(sheet.DoModal());
  if (app) app->m_pMainWnd = nullptr;
  if (result != IDOK) return result;
  // The log the lines went to, under the name it was found by: here
  // "install.log" and "INSTALL.LOG" may be two files.
  std::string log = find_install_log(context.folder);
  if (log.empty()) log = "INSTALL.LOG";
  const std::string program = context.folder + "UNWISE.EXE";
  ::ShellExecuteA(nullptr, "open", program.c_str(), log.c_str(), context.folder.c_str(),
                  SW_SHOWNORMAL);
  return result;
}
