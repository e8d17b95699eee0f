// A program's start and end: AfxWinMain with its application, the
// command line after the program's name, the thread's application and the
// end of its main window.
#include "handle_maps.h"

namespace hb::mfc {

LPSTR skip_program_name(LPSTR line) {
  static char empty[] = "";
  if (!line) return empty;
  if (*line == '"') {
    ++line;
    while (*line && *line != '"') ++line;
    if (*line == '"') ++line;
  } else {
    while (*line && *line != ' ' && *line != '\t') ++line;
  }
  while (*line == ' ' || *line == '\t') ++line;
  return line;
}

void forget_thread_application(CWinThread* app) {
  thread_state& t = this_thread();
  if (t.application == app) t.application = nullptr;
}

void main_window_gone(CWnd* wnd) {
  AFX_MODULE_STATE* state = wnd->m_pModuleState;
  CWinApp* own = state ? state->m_pCurrentWinApp : nullptr;
  CWinThread* running = this_thread().application;
  for (CWinThread* app : {static_cast<CWinThread*>(own), running}) {
    if (!app || app->m_pMainWnd != wnd) continue;
    app->m_pMainWnd = nullptr;
    // A DLL's main window ends nothing: the loop belongs to the program.
    if (app->m_pModuleState && !app->m_pModuleState->m_bDLL) ::PostQuitMessage(0);
  }
}

}  // namespace hb::mfc

using namespace hb::mfc;

int AFXAPI AfxWinMain(HINSTANCE hInstance, HINSTANCE, LPTSTR lpCmdLine, int nCmdShow) {
  AFX_MODULE_STATE* state = AfxGetModuleState();
  CWinApp* app = state->m_pCurrentWinApp;
  if (!app) return -1;  // the program built no application
  state->m_hCurrentInstanceHandle = state->m_hCurrentResourceHandle = hInstance;
  app->m_hInstance = hInstance;
  app->m_lpCmdLine = lpCmdLine ? lpCmdLine : const_cast<LPTSTR>("");
  app->m_nCmdShow = nCmdShow;
  if (!app->m_pszAppName) app->m_pszAppName = default_app_name(hInstance);
  state->m_lpszCurrentAppName = app->m_pszAppName;
  thread_state& t = this_thread();
  t.application = app;
  int code = -1;
  try {
    if (app->InitInstance()) {
      code = app->Run();
    } else {
      // A window left by a start-up that gave up goes before the end.
      if (app->m_pMainWnd) app->m_pMainWnd->DestroyWindow();
      code = app->ExitInstance();
    }
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
    code = -1;
  }
  state->m_lpszCurrentAppName = app->m_pszAppName;
  if (t.application == app) t.application = nullptr;
  return code;
}
