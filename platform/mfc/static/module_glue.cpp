// The part of the class library each MFC module links into itself: the
// module's own state and the DllMain that starts and ends its application.
#include "mfc_internal.h"

AFX_MODULE_STATE* AFXAPI AfxGetStaticModuleState() {
  static AFX_MODULE_STATE state(TRUE);
  return &state;
}

extern "C" __attribute__((visibility("default"))) BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  return hb::mfc::module_dll_main(AfxGetStaticModuleState(), instance, reason);
}
