// The application object of a module: CWinThread and CWinApp. Part of
// <afxwin.h>.
#pragma once

class AFX_CLASS_EXPORT CWinThread : public CCmdTarget {
  DECLARE_DYNAMIC(CWinThread)
 public:
  CWinThread() = default;
  virtual BOOL InitInstance();
  virtual int ExitInstance();
};

// One static object per module. Its constructor registers it with the
// module's state; the module's DllMain sets m_hInstance and a default
// m_pszAppName, then runs InitInstance (FALSE fails the load); unloading
// runs ExitInstance before the statics go.
class AFX_CLASS_EXPORT CWinApp : public CWinThread {
  DECLARE_DYNAMIC(CWinApp)
 public:
  explicit CWinApp(LPCTSTR lpszAppName = nullptr) : CWinApp(lpszAppName, AfxGetStaticModuleState()) {}
  // Frees m_pszAppName with free().
  ~CWinApp() override;

  // The application's name (message-box titles). A replacement must come
  // from the C heap (malloc, strdup): the application frees it.
  LPCTSTR m_pszAppName;
  HINSTANCE m_hInstance;

  BOOL InitInstance() override;
  int ExitInstance() override;

 protected:
  CWinApp(LPCTSTR lpszAppName, AFX_MODULE_STATE* pModuleState);
};

// The current module state's application, instance and resources.
AFX_API CWinApp* AFXAPI AfxGetApp();

// A message box titled with the current application's name.
AFX_API int AFXAPI AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// The text is string nIDPrompt of the current resource handle.
AFX_API int AFXAPI AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = (UINT)-1);
