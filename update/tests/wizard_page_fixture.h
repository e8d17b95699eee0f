// The pages' tests: the application over a settings file of the test's own,
// and a wizard of given pages driven step by step as a person would (each
// step's input is handled before the next step runs).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <afxwin.h>
#include <prsht.h>
#include <windows.h>

#include "base/module.h"
#include "hb_input.h"
#include "hb_test.h"
#include "hb_testing.h"
#include "update/core/error_list.h"
#include "update/settings/engine_settings.h"
#include "update/wizard/page_base.h"
#include "update/wizard/page_history.h"
#include "update/wizard/wizard.h"

namespace pagetest {

// The test program's application, over a module state of its own that the
// fixture makes current, so that the pages find it.
class CPagesApp : public CWinApp {
 public:
  CPagesApp() : CWinApp(nullptr, &state) {}
  static inline AFX_MODULE_STATE state{FALSE};
};

using step = std::function<void(HWND sheet, HWND page)>;

class WizardPage : public ::testing::Test {
 protected:
  void SetUp() override {
    get_module()->init(GetModuleHandleA(nullptr));
    CPagesApp::state.m_hCurrentInstanceHandle = CPagesApp::state.m_hCurrentResourceHandle =
        GetModuleHandleA(nullptr);
    clear_errors();
    history_clear();
    ini_path = hbtest::make_temp_dir("pages") + "/update.ini";
    std::free(const_cast<char*>(app.m_pszProfileName));
    app.m_pszProfileName = strdup(ini_path.c_str());
    settings().settings_path = ini_path;
  }
  void TearDown() override {
    clear_errors();
    history_clear();
  }

  // Runs a wizard of the pages (it owns them) from the page at start; each
  // step runs at an idle moment of its modal loop, the last one ends it.
  void run(const std::vector<CPageBase*>& pages, int start, std::vector<step> steps) {
    CWizard sheet;
    for (CPageBase* page : pages) sheet.add_page(page);
    sheet.SetActivePage(start);
    size_t next = 0;
    hbtest::modal_script script([&](HWND dialog, int) {
      HWND page = reinterpret_cast<HWND>(SendMessageA(dialog, PSM_GETCURRENTPAGEHWND, 0, 0));
      if (next < steps.size()) steps[next++](dialog, page);
      if (next < steps.size()) return true;
      SendMessageA(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
      return false;
    });
    sheet.DoModal();
    EXPECT_EQ(next, steps.size()) << "every step ran";
  }

  std::string ini(const char* section, const char* key) {
    char value[512] = {};
    GetPrivateProfileStringA(section, key, "<none>", value, sizeof value, ini_path.c_str());
    return value;
  }

  AFX_MAINTAIN_STATE2 own_state{&CPagesApp::state};
  CPagesApp app;
  std::string ini_path;
};

}  // namespace pagetest
