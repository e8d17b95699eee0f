// The application object: registered with its module's state when it is
// built, started and ended by the module's DllMain.
#include "mfc_internal.h"

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BOOL CWinThread::InitInstance() { return FALSE; }

int CWinThread::ExitInstance() { return 0; }

CWinApp::CWinApp(LPCTSTR lpszAppName, AFX_MODULE_STATE* pModuleState)
    : m_pszAppName(lpszAppName ? strdup(lpszAppName) : nullptr), m_hInstance(nullptr) {
  m_pModuleState = pModuleState;
  pModuleState->m_pCurrentWinApp = this;
}

CWinApp::~CWinApp() {
  if (m_pModuleState->m_pCurrentWinApp == this) {
    m_pModuleState->m_pCurrentWinApp = nullptr;
    m_pModuleState->m_lpszCurrentAppName = nullptr;
  }
  std::free(const_cast<char*>(m_pszAppName));
  m_pszAppName = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return 0; }
