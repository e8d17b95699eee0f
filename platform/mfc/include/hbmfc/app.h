// The application object of a module or a program: CWinThread and CWinApp.
// Part of <afxwin.h>.
#pragma once

class CWnd;

class AFX_CLASS_EXPORT CWinThread : public CCmdTarget {
  DECLARE_DYNAMIC(CWinThread)
 public:
  CWinThread();
  virtual BOOL InitInstance();
  // The code the program ends with: the wParam of the WM_QUIT that ended
  // Run (0 when none came).
  virtual int ExitInstance();
  // The message loop: every message until WM_QUIT, offered to the window
  // objects' PreTranslateMessage first; then ExitInstance().
  virtual int Run();
  virtual BOOL PreTranslateMessage(MSG* pMsg);

  // The main window. When it is destroyed the pointer is cleared, and a
  // program's loop (not a DLL's) is told to end.
  CWnd* m_pMainWnd;
  // The message Run handles.
  MSG m_msgCur;
};

// One static object per module or program. Its constructor registers it
// with the module's state. In a DLL the module's DllMain sets m_hInstance and
// a default m_pszAppName, then runs InitInstance (FALSE fails the load);
// unloading runs ExitInstance before the statics go. In a program
// (hb_mfc_program) AfxWinMain does the same and then runs the loop.
class AFX_CLASS_EXPORT CWinApp : public CWinThread {
  DECLARE_DYNAMIC(CWinApp)
 public:
  explicit CWinApp(LPCTSTR lpszAppName = nullptr) : CWinApp(lpszAppName, AfxGetStaticModuleState()) {}
  // Frees m_pszAppName, m_pszProfileName and m_pszRegistryKey with free().
  ~CWinApp() override;

  // The application's name (message-box titles). A replacement must come
  // from the C heap (malloc, strdup): the application frees it.
  LPCTSTR m_pszAppName;
  HINSTANCE m_hInstance;
  // A program's arguments, without the program's own name, and how its
  // main window is to be shown first. Empty and SW_SHOWDEFAULT in a DLL.
  LPTSTR m_lpCmdLine;
  int m_nCmdShow;
  // The settings file the profile functions read and write: a full path
  // from the C heap, which the application frees. NULL (the default): the
  // profile functions answer their defaults and write nothing.
  LPCTSTR m_pszProfileName;
  // Set by SetRegistryKey (from the C heap, freed by the application):
  // the profile functions then keep their settings under HKEY_CURRENT_USER
  // "Software\<key>\<m_pszProfileName>\<section>". NULL by default.
  LPCTSTR m_pszRegistryKey;

  BOOL InitInstance() override;
  int ExitInstance() override;

  // Moves the application's settings into the registry under the key (the
  // company's name, as a rule): m_pszProfileName becomes the application's
  // name.
  void SetRegistryKey(LPCTSTR lpszRegistryKey);

  // Settings in m_pszProfileName's sections.
  CString GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault = nullptr);
  UINT GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault);
  BOOL WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue);
  BOOL WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue);

 protected:
  CWinApp(LPCTSTR lpszAppName, AFX_MODULE_STATE* pModuleState);
};

// The current module state's application, instance and resources.
AFX_API CWinApp* AFXAPI AfxGetApp();
// The main window of the current module's application, else that of the
// application whose loop runs on this thread; NULL when neither has one.
AFX_API CWnd* AFXAPI AfxGetMainWnd();

// A program's start: the application built by the program's statics gets
// its instance and command line, runs InitInstance and then Run (or, when
// InitInstance answers FALSE, ExitInstance). The program's exit code.
AFX_API int AFXAPI AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow);

// A message box titled with the current application's name.
AFX_API int AFXAPI AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// The text is string nIDPrompt of the current resource handle.
AFX_API int AFXAPI AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = (UINT)-1);
