// A test module of the class library, built three times: A and B (each with
// its own application, resources and message-box title) and one whose
// start-up fails. Its exports are called from outside its module state.
#include <afxwin.h>

#include <stdexcept>
#include <string>

#include "module_ids.h"

namespace {

void trace(const char* what) {
  std::string line = std::string(MODULE_TAG) + ":" + what + ";";
  OutputDebugStringA(line.c_str());
}

class CTestApp : public CWinApp {
 public:
  CTestApp() { trace("construct"); }
  ~CTestApp() override { trace("destroy"); }

  BOOL InitInstance() override {
    trace("init");
#if defined(MODULE_FAILS)
    return FALSE;
#else
#if defined(MODULE_RENAMES)
    // A module gives its application a name of its own from the heap.
    if (m_pszAppName) {
      std::free(const_cast<char*>(m_pszAppName));
      m_pszAppName = strdup("Beta Heap Name");
    }
#endif
    return CWinApp::InitInstance();
#endif
  }

  int ExitInstance() override {
    trace("exit");
    return CWinApp::ExitInstance();
  }

 protected:
  afx_msg void OnUpdateEnable(CCmdUI* ui) {
    ui->Enable(TRUE);
    ui->SetCheck(1);
  }
  afx_msg void OnUpdateDisable(CCmdUI* ui) { ui->Enable(FALSE); }
  afx_msg void OnUpdateRename(CCmdUI* ui) { ui->SetText("Renamed"); }
  afx_msg void OnCommandOnly() {}

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
  ON_UPDATE_COMMAND_UI(ID_ENABLE, OnUpdateEnable)
  ON_UPDATE_COMMAND_UI(ID_DISABLE, OnUpdateDisable)
  ON_UPDATE_COMMAND_UI(ID_RENAME, OnUpdateRename)
  ON_COMMAND(ID_COMMAND_ONLY, OnCommandOnly)
END_MESSAGE_MAP()

CTestApp theApp;

// A window of the module: answers with what the current module state says.
class CProbeWnd : public CWnd {
 protected:
  afx_msg LRESULT OnInstance(WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(AfxGetInstanceHandle()); }
  afx_msg LRESULT OnBox(WPARAM, LPARAM) { return AfxMessageBox("From the window"); }
  void PostNcDestroy() override { delete this; }

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CProbeWnd, CWnd)
  ON_MESSAGE(WM_APP, OnInstance)
  ON_MESSAGE(WM_APP + 1, OnBox)
END_MESSAGE_MAP()

// Brings every item of a menu up to date through the application's update
// handlers, submenus included.
void update_items(CMenu* menu, BOOL disable_if_no_handler) {
  CCmdUI state;
  state.m_pMenu = menu;
  state.m_nIndexMax = menu->GetMenuItemCount();
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
    state.m_nID = menu->GetMenuItemID(static_cast<int>(state.m_nIndex));
    state.m_pSubMenu = nullptr;
    if (state.m_nID == static_cast<UINT>(-1)) {
      state.m_pSubMenu = menu->GetSubMenu(static_cast<int>(state.m_nIndex));
      update_items(state.m_pSubMenu, disable_if_no_handler);
      continue;
    }
    if (state.m_nID != 0) state.DoUpdate(AfxGetApp(), disable_if_no_handler);
  }
}

}  // namespace

HB_EXPORT AFX_MODULE_STATE* module_state() { return AfxGetStaticModuleState(); }

HB_EXPORT LPCTSTR module_app_name() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return AfxGetApp() ? AfxGetApp()->m_pszAppName : nullptr;
}

HB_EXPORT int module_string_box(UINT id) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return AfxMessageBox(id);
}

HB_EXPORT HWND module_create_probe(HWND parent) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  auto* probe = new CProbeWnd;
  if (!probe->CreateEx(0, nullptr, "probe", WS_CHILD | WS_VISIBLE, CRect(0, 0, 20, 20), CWnd::FromHandle(parent), 1))
    return nullptr;
  return probe->m_hWnd;
}

// Leaves the module's state by an exception: 0 a standard one, 1 the
// library's own.
HB_EXPORT void module_throw(int kind) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (kind == 0) throw std::runtime_error("thrown under the module's state");
  AfxThrowUserException();
}

HB_EXPORT INT_PTR module_run_dialog(HWND parent) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CDialog dialog(IDD_MODULE, CWnd::FromHandle(parent));
  return dialog.DoModal();
}

HB_EXPORT void module_update_menu(HMENU menu, BOOL disable_if_no_handler) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  update_items(CMenu::FromHandle(menu), disable_if_no_handler);
}
