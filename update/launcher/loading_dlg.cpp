// CLoadingDlg: the splash's icon, its text and its picture when minimised.
#include "loading_dlg.h"

#include "res/resource_ids.h"

BEGIN_MESSAGE_MAP(CLoadingDlg, CDialog)
ON_WM_PAINT()
END_MESSAGE_MAP()

CLoadingDlg::CLoadingDlg() : CDialog(IDD_LOADING), m_hIcon(nullptr) {}

BOOL CLoadingDlg::Create() {
  m_hIcon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDR_MAINFRAME));
  return CDialog::Create(IDD_LOADING);
}

BOOL CLoadingDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);
  return TRUE;
}

void CLoadingDlg::SetText(UINT id) {
  CString text;
  text.LoadString(id);
  SetDlgItemText(IDC_LOADING_TEXT, text);
}

void CLoadingDlg::OnPaint() {
  if (!IsIconic()) {
    CDialog::OnPaint();
    return;
  }
  CPaintDC dc(this);
  SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
  RECT client{};
  GetClientRect(&client);
  const int x = (client.right - client.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
  const int y = (client.bottom - client.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
  DrawIcon(dc.GetSafeHdc(), x, y, m_hIcon);
}
