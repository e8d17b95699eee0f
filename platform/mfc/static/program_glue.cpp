// The part of the class library each MFC program links into itself: the
// program's own module state, which stands for the process's, and its entry.
#include "mfc_internal.h"

AFX_MODULE_STATE* AFXAPI AfxGetStaticModuleState() {
  static AFX_MODULE_STATE state(FALSE);
  static const bool registered = (hb::mfc::use_program_state(&state), true);
  (void)registered;
  return &state;
}

extern "C" int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine,
                              int nCmdShow) {
  return AfxWinMain(hInstance, hPrevInstance, lpCmdLine, nCmdShow);
}

int main() {
  AfxGetStaticModuleState();  // also when the program made no application
  STARTUPINFOA startup = {};
  GetStartupInfoA(&startup);
  int show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : SW_SHOWDEFAULT;
  return WinMain(GetModuleHandleA(nullptr), nullptr, hb::mfc::skip_program_name(GetCommandLineA()),
                 show);
}
