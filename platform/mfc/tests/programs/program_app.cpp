// A test program made with hb_mfc_program. Its application prints what it
// was started with; "end N" makes InitInstance give up and the program end
// with N, "loop N" runs the message loop until the main window posts
// WM_QUIT with N.
#include <afxwin.h>

#include <cstdio>

namespace {

class CMainProbe : public CWnd {
 protected:
  afx_msg LRESULT OnQuitLater(WPARAM wParam, LPARAM) {
    std::printf("main=%s\n", AfxGetMainWnd() == this ? "this" : "other");
    ::PostQuitMessage(static_cast<int>(wParam));
    return 0;
  }
  void PostNcDestroy() override { delete this; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CMainProbe, CWnd)
ON_MESSAGE(WM_APP, OnQuitLater)
END_MESSAGE_MAP()

class CProgramApp : public CWinApp {
 public:
  CProgramApp() : CWinApp("Program Probe") {}

  BOOL InitInstance() override {
    std::printf("cmdline=[%s]\n", m_lpCmdLine);
    std::printf("app=%s name=%s instance=%s\n", AfxGetApp() == this ? "this" : "other",
                m_pszAppName, m_hInstance == ::GetModuleHandleA(nullptr) ? "program" : "other");
    int code = 0;
    if (std::sscanf(m_lpCmdLine, "end %d", &code) == 1) {
      code_ = code;
      return FALSE;
    }
    if (std::sscanf(m_lpCmdLine, "loop %d", &code) == 1) {
      auto* main = new CMainProbe;
      if (!main->CreateEx(0, nullptr, "Program Probe", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0))
        return FALSE;
      m_pMainWnd = main;
      main->PostMessage(WM_APP, static_cast<WPARAM>(code));
      return TRUE;
    }
    return FALSE;
  }

  int ExitInstance() override {
    if (m_pMainWnd) m_pMainWnd->DestroyWindow();
    int code = code_ >= 0 ? code_ : CWinApp::ExitInstance();
    std::printf("exit=%d\n", code);
    std::fflush(stdout);
    return code;
  }

 private:
  int code_ = -1;
};

CProgramApp theApp;

}  // namespace
