// The wizard's tests: the test program's application over the test's
// settings file, the trace file, the update server of the transfers'
// fixture, and a modal run of a sheet driven whenever its loop is idle.
#pragma once

#include <functional>
#include <string>

#include <afxwin.h>

#include "transfer_fixture.h"
#include "update/wizard/wizard.h"

namespace wizardtest {

CWinApp& test_app();

class wizard_test : public transfertest::transfer_test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Runs the sheet as the application's main window. act gets the dialog
  // whose modal loop is idle (the sheet or one it opened) and returns
  // false once it has ended what it drives; a sheet left open for a minute
  // fails the test and ends.
  INT_PTR run(CWizard& sheet, const std::function<bool(HWND dialog)>& act);
  // The active page's dialog id; 0 without one.
  static UINT page_id(const CWizard& sheet);
  // What was traced since the test began.
  std::string log() const;
  // The error list's critical entries, one a line.
  static std::string critical_errors();
  std::string ini(const char* section, const char* key) const;
  void set_ini(const char* section, const char* key, const char* value) const;
};

}  // namespace wizardtest
