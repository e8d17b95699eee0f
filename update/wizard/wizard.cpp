// CWizard: the sheet's page sets, its window's creation and destruction,
// the minimised caption and the Finish, Cancel and Settings buttons.
#include "update/wizard/wizard.h"

#include "base/trace_log.h"
#include "update/core/error_list.h"
#include "update/settings/run_state.h"
#include "update/wizard/page_base.h"
#include "update/wizard/wizard_ids.h"

namespace {

constexpr const char* kLogName = "qupdate.log";

HICON load_icon(int size) {
  return static_cast<HICON>(::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDI_WIZARD),
                                         IMAGE_ICON, size, size, 0));
}

HFONT make_bold_font() {
  LOGFONTA font{};
  ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  font.lfWeight = FW_BOLD;
  return ::CreateFontIndirectA(&font);
}

// The file the "View" LogoBitmap setting names; none when it is empty.
HBITMAP load_logo() {
  CWinApp* app = AfxGetApp();
  if (!app) return nullptr;
  CString path = app->GetProfileString("View", "LogoBitmap", "");
  if (path.IsEmpty()) return nullptr;
  return static_cast<HBITMAP>(::LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
}

}  // namespace

IMPLEMENT_DYNAMIC(CWizard, CHelpPropertySheet)

BEGIN_MESSAGE_MAP(CWizard, CHelpPropertySheet)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_MESSAGE(WM_WINDOWPOSCHANGING, OnWindowPosChanging)
ON_COMMAND(IDD_PROPSHEET_FINISH, OnFinish)
ON_COMMAND(IDCANCEL, OnCancelButton)
ON_COMMAND(IDC_SETTINGS_BUTTON, OnSettingsButton)
END_MESSAGE_MAP()

CWizard::CWizard() : CHelpPropertySheet(IDS_WIZARD_CAPTION) {
  SetWizardMode();
  bold_font_ = make_bold_font();
}

CWizard::~CWizard() {
  for (CPageBase* page : pages_) delete page;
  if (big_icon_) ::DestroyIcon(big_icon_);
  if (small_icon_) ::DestroyIcon(small_icon_);
  if (bold_font_) ::DeleteObject(bold_font_);
  delete_script_host();
}

void CWizard::add_page(CPageBase* page) {
  if (!page) return;
  pages_.push_back(page);
  AddPage(page);
}

void CWizard::add_update_pages() {
  for (UINT id : {IDD_PAGE_UPDATE_TYPE, IDD_PAGE_CUSTOM, IDD_PAGE_PROGRESS, IDD_PAGE_FINAL,
                  IDD_PAGE_RESTART, IDD_PAGE_ERROR}) {
    CPageBase* page = make_wizard_page(id);
    add_page(page);
    // A resumed update goes on with its progress.
    if (page && id == IDD_PAGE_PROGRESS && current_run().mode == 8)
      SetActivePage(GetPageCount() - 1);
  }
}

void CWizard::add_restore_pages() {
  for (UINT id : {IDD_PAGE_RESTORE, IDD_PAGE_FINAL, IDD_PAGE_RESTART, IDD_PAGE_ERROR})
    add_page(make_wizard_page(id));
}

int CWizard::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  int result = CHelpPropertySheet::OnCreate(lpCreateStruct);
  ModifyStyle(0, WS_MINIMIZEBOX, SWP_FRAMECHANGED);
  big_icon_ = load_icon(32);
  small_icon_ = load_icon(16);
  SetIcon(big_icon_, TRUE);
  SetIcon(small_icon_, FALSE);
  logo_ = load_logo();
  return result;
}

void CWizard::OnDestroy() {
  if (logo_) ::DeleteObject(logo_);
  logo_ = nullptr;
  if (CPropertyPage* page = GetActivePage()) page->OnCancel();
  CHelpPropertySheet::OnDestroy();
  if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this) app->m_pMainWnd = nullptr;
}

LRESULT CWizard::OnWindowPosChanging(WPARAM, LPARAM lParam) {
  auto* position = reinterpret_cast<WINDOWPOS*>(lParam);
  // Nobody sees an invisible run, whoever asks to show the sheet.
  if (position && current_run().invisible && (position->flags & SWP_SHOWWINDOW)) {
    position->flags &= ~SWP_SHOWWINDOW;
    position->flags |= SWP_HIDEWINDOW;
  }
  return Default();
}

void CWizard::OnSize(UINT nType, int cx, int cy) {
  CHelpPropertySheet::OnSize(nType, cx, cy);
  show_title();
}

void CWizard::show_title() {
  if (IsIconic() && !minimised_caption_.empty()) {
    SetWindowText(minimised_caption_.c_str());
    return;
  }
  CString title;
  title.LoadString(IDS_WIZARD_CAPTION);
  SetWindowText(title);
}

void CWizard::set_minimised_caption(const char* text) {
  minimised_caption_ = text ? text : "";
  if (m_hWnd && IsIconic()) show_title();
}

void CWizard::show_settings_button(bool show) {
  settings_hidden_ = !show;
  if (settings_button_) ::ShowWindow(settings_button_, show ? SW_SHOW : SW_HIDE);
}

void CWizard::OnFinish() {
  trace_log::write(kLogName, "[WIZARD_FINISH] CWizard::OnFinish called");
  CPropertyPage* page = GetActivePage();
  if (!page) {
    trace_log::write(kLogName, "[WIZARD_FINISH] No active page");
  } else if (!page->OnWizardFinish()) {
    trace_log::write(kLogName, "[WIZARD_FINISH] OnWizardFinish disable wizard closing");
    return;
  }
  EndDialog(IDOK);
}

void CWizard::OnCancelButton() {
  current_run().cancelled = true;
  // The active page stops its work while the sheet closes.
  EndDialog(IDOK);
}

void CWizard::OnSettingsButton() {
  if (CPropertyPage* page = GetActivePage())
    ::SendMessageA(page->m_hWnd, WM_COMMAND, IDC_SETTINGS_BUTTON, 0);
}

void CWizard::continue_after_description() {
  if (has_critical_error() && current_run().mode == 7) {
    trace_log::write(kLogName, "Can't get update.qus in check mode - check for new version fault");
    EndDialog(IDOK);
    return;
  }
  SetWizardButtons(PSWIZB_NEXT);
  PressButton(PSBTN_NEXT);
}

BOOL CWizard::PreTranslateMessage(MSG* pMsg) {
  // Enter is the default button's (Next or Finish), not the OK of a
  // settings sheet.
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN)
    return CPropertySheet::PreTranslateMessage(pMsg);
  return CHelpPropertySheet::PreTranslateMessage(pMsg);
}
