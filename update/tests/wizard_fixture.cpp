// The wizard tests' fixture: application, settings file, trace file and the
// driven modal run.
#include "wizard_fixture.h"

#include <hb_input.h>
#include <hb_test.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "base/module.h"
#include "base/trace_log.h"
#include "update/core/error_list.h"
#include "update/parser/global_parser.h"
#include "update/settings/engine_settings.h"
#include "update/settings/run_state.h"
#include "update/wizard/page_history.h"

namespace wizardtest {
namespace {

// The application of the process's own module state, which the wizard's
// AfxGetApp finds.
class wizard_test_app : public CWinApp {
 public:
  wizard_test_app() : CWinApp(nullptr, AfxGetModuleState()) {}
};
wizard_test_app the_app;

}  // namespace

CWinApp& test_app() { return the_app; }

void wizard_test::SetUp() {
  transfer_test::SetUp();
  get_module()->init(GetModuleHandleA(nullptr));
  HbTestReset(HB_RESET_MESSAGE_BOXES | HB_RESET_INPUT);
  std::free(const_cast<char*>(the_app.m_pszProfileName));
  the_app.m_pszProfileName = strdup(settings().settings_path.c_str());
  settings().wizard_spacing = 11;
  settings().stable = true;
  current_run().description_name = "update2.qus";
  // The debugger output is the process's own; the trace file's folder is
  // shared by the test programs that run at once.
  trace_log::set_flags(trace_log::flag_debugger);
  HbTestReset(HB_RESET_DEBUG_OUTPUT);
  history_clear();
  global_parser().clear();
}

void wizard_test::TearDown() {
  trace_log::set_flags(trace_log::default_flags);
  clear_errors();
  transfer_test::TearDown();
}

INT_PTR wizard_test::run(CWizard& sheet, const std::function<bool(HWND dialog)>& act) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  bool driving = true;
  hbtest::modal_script script([&](HWND dialog, int) {
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "the wizard did not end";
      EndDialog(dialog, -2);
      if (dialog != sheet.m_hWnd) sheet.EndDialog(-2);
      return false;
    }
    // Once the test has done its part the sheet goes on by itself.
    if (driving && dialog == sheet.m_hWnd) driving = act(dialog);
    else if (dialog != sheet.m_hWnd) return act(dialog);
    return true;
  });
  the_app.m_pMainWnd = &sheet;
  INT_PTR result = sheet.DoModal();
  the_app.m_pMainWnd = nullptr;
  return result;
}

UINT wizard_test::page_id(const CWizard& sheet) {
  CPropertyPage* page = sheet.GetActivePage();
  return page ? static_cast<UINT>(reinterpret_cast<UINT_PTR>(page->m_psp.pszTemplate)) : 0;
}

std::string wizard_test::critical_errors() {
  std::string text;
  for (const error_entry& e : error_entries())
    if (e.critical) text += e.text + "\n";
  return text;
}

std::string wizard_test::log() const { return HbDebugOutput(); }

std::string wizard_test::ini(const char* section, const char* key) const {
  char value[512] = {};
  GetPrivateProfileStringA(section, key, "<none>", value, sizeof value,
                           settings().settings_path.c_str());
  return value;
}

void wizard_test::set_ini(const char* section, const char* key, const char* value) const {
  WritePrivateProfileStringA(section, key, value, settings().settings_path.c_str());
}

}  // namespace wizardtest
