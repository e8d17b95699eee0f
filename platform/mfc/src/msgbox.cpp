// AfxMessageBox: message boxes titled with the current application's name.
#include "mfc_internal.h"

// Shows message boxes over the thread's active window, with null text shown as empty; the form
// taking a string id loads the text first.
int AFXAPI AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT) {
  hb::mfc::frame f;
  return ::MessageBoxA(::GetActiveWindow(), lpszText ? lpszText : "",
                       hb::mfc::app_name_of(AfxGetModuleState()), nType);
}

int AFXAPI AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
  CString text;
  text.LoadString(nIDPrompt);
  // A help id of -1 becomes the prompt's id.
  return AfxMessageBox(text, nType, nIDHelp == static_cast<UINT>(-1) ? nIDPrompt : nIDHelp);
}
