// Dialogs and data exchange with their controls. Part of <afxwin.h>.
#pragma once

// One exchange between a window's members and its controls. A validation
// that fails calls Fail(), which ends the exchange: UpdateData answers FALSE.
class AFX_CLASS_EXPORT CDataExchange {
 public:
  CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);

  BOOL m_bSaveAndValidate;  // TRUE: controls to members; FALSE: members to controls
  CWnd* m_pDlgWnd;

  // The control's window; a missing control fails the exchange.
  HWND PrepareCtrl(int nIDC);
  HWND PrepareEditCtrl(int nIDC);
  // Gives the last prepared control the focus (selecting an edit's text)
  // and throws the CUserException that UpdateData catches.
  [[noreturn]] void Fail();

  HWND m_hWndLastControl;
  BOOL m_bEditLastControl;
};

// Subclasses the control nIDC to rControl the first time.
AFX_API void AFXAPI DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
// The text of the control nIDC and value.
AFX_API void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, CString& value);

class AFX_CLASS_EXPORT CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)
 public:
  explicit CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);

  // Runs the dialog from its template (found by AfxFindResourceHandle) in
  // the platform's modal loop; the result of EndDialog, or -1 when the
  // template is missing or the dialog cannot be made.
  virtual INT_PTR DoModal();
  // A modeless dialog from the template (found by AfxFindResourceHandle),
  // owned by this object; DestroyWindow ends it.
  virtual BOOL Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
  virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  virtual BOOL OnInitDialog();  // UpdateData(FALSE); TRUE
  void EndDialog(int nResult);
  BOOL PreTranslateMessage(MSG* pMsg) override;

  LPCTSTR m_lpszTemplateName;
  UINT m_nIDHelp;
  CWnd* m_pParentWnd;

 protected:
  CDialog();  // the derived class sets m_lpszTemplateName
  virtual void OnOK();      // UpdateData(TRUE), then EndDialog(IDOK)
  virtual void OnCancel();  // EndDialog(IDCANCEL)
  afx_msg LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()
};
