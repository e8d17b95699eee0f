// The application object: registered with its module's state when it is
// built, started and ended by the module's DllMain or the program's
// AfxWinMain; its message loop and main window.
#include "handle_maps.h"

using namespace hb::mfc;

// Runs a thread's message loop and holds the application's registration. The loop offers each
// fetched message to PreTranslateMessage before dispatching it, and its exit code comes from the
// message left in m_msgCur. A CWinApp enters itself in its module state when built and withdraws
// when destroyed, so AfxGetMainWnd can find it in between.
IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

CWinThread::CWinThread() : m_pMainWnd(nullptr), m_msgCur{} {}

BOOL CWinThread::InitInstance() {
  return FALSE;
}

int CWinThread::ExitInstance() {
  // After PostQuitMessage(3) the loop ends with WM_QUIT in m_msgCur and the result is 3; if no
  // loop ran, the zeroed m_msgCur gives 0.
  return static_cast<int>(m_msgCur.message == WM_QUIT ? m_msgCur.wParam : 0);
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg) {
  return pre_translate_for_loop(pMsg);
}

int CWinThread::Run() {
  ensure_thread_hook();
  for (;;) {
    BOOL got = ::GetMessageA(&m_msgCur, nullptr, 0, 0);
    if (got == 0) break;
    if (got < 0) continue;  // nothing was taken
    if (!PreTranslateMessage(&m_msgCur)) {
      ::TranslateMessage(&m_msgCur);
      ::DispatchMessageA(&m_msgCur);
    }
  }
  return ExitInstance();
}

CWinApp::CWinApp(LPCTSTR lpszAppName, AFX_MODULE_STATE* pModuleState)
    : m_pszAppName(lpszAppName ? strdup(lpszAppName) : nullptr),
      m_hInstance(nullptr),
      m_lpCmdLine(const_cast<LPTSTR>("")),
      m_nCmdShow(SW_SHOWDEFAULT),
      m_pszProfileName(nullptr),
      m_pszRegistryKey(nullptr) {
  m_pModuleState = pModuleState;
  pModuleState->m_pCurrentWinApp = this;
}

CWinApp::~CWinApp() {
  // A newer application may have taken the module's slot; its registration must survive this
  // destructor.
  if (m_pModuleState->m_pCurrentWinApp == this) {
    m_pModuleState->m_pCurrentWinApp = nullptr;
    m_pModuleState->m_lpszCurrentAppName = nullptr;
  }
  forget_thread_application(this);
  // The strings are released with free, so whatever is assigned to these members must come from
  // malloc or strdup.
  std::free(const_cast<char*>(m_pszAppName));
  m_pszAppName = nullptr;
  std::free(const_cast<char*>(m_pszProfileName));
  m_pszProfileName = nullptr;
  std::free(const_cast<char*>(m_pszRegistryKey));
  m_pszRegistryKey = nullptr;
}

BOOL CWinApp::InitInstance() {
  return TRUE;
}

int CWinApp::ExitInstance() {
  return CWinThread::ExitInstance();
}

CWnd* AFXAPI AfxGetMainWnd() {
  if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd) return app->m_pMainWnd;
  CWinThread* running = this_thread().application;
  return running ? running->m_pMainWnd : nullptr;
}
