// CWnd: a window object. Its window procedure runs its message map under
// the module state of the module that created or subclassed it. Part of
// <afxwin.h>.
#pragma once

class CDataExchange;
class CFont;
class CRgn;
struct CCreateContext;  // document/view creation: not part of this library
namespace hb::mfc {
struct wnd_access;
}  // namespace hb::mfc

// Flags of m_nFlags.
#define WF_MODALLOOP 0x0008
#define WF_CONTINUEMODAL 0x0010
// RunModalLoop flags.
#define MLF_NOIDLEMSG 0x0001
#define MLF_NOKICKIDLE 0x0002
#define MLF_SHOWONIDLE 0x0004

class AFX_CLASS_EXPORT CWnd : public CCmdTarget {
  DECLARE_DYNAMIC(CWnd)
 public:
  CWnd();
  // A window still attached is destroyed with its object.
  ~CWnd() override;

  HWND m_hWnd;

  // NULL also when called through a NULL object pointer.
  HWND GetSafeHwnd() const;
  operator HWND() const { return m_hWnd; }

  // Handles and objects.
  // The object of a window: the permanent one when there is one, else a
  // temporary one, freed when the thread is idle (see README).
  static CWnd* PASCAL FromHandle(HWND hWnd);
  static CWnd* PASCAL FromHandlePermanent(HWND hWnd);
  BOOL Attach(HWND hWndNew);
  HWND Detach();
  // Takes the window over: its messages go through this object's map, and
  // Default() hands them to the procedure it had before.
  BOOL SubclassWindow(HWND hWnd);
  BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
  HWND UnsubclassWindow();

  // Creation and destruction.
  virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                      CWnd* pParentWnd, UINT nID, CCreateContext* pContext = nullptr);
  BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam = nullptr);
  BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
  // A modeless dialog from an in-memory template, owned by this object from
  // its first message on; hInst NULL means the current resource handle.
  BOOL CreateDlgIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd, HINSTANCE hInst);
  virtual BOOL DestroyWindow();

  // Messages.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // The message being handled, to the procedure the window had before.
  LRESULT Default();
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  // The message a parent reflected to this child (WM_DRAWITEM, WM_MEASUREITEM,
  // WM_COMPAREITEM, WM_NOTIFY); TRUE when the child handled it.
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // Reflects the message being handled to the child window's object.
  static BOOL PASCAL ReflectLastMsg(HWND hWndChild, LRESULT* pResult = nullptr);

  // Modal loops.
  int RunModalLoop(DWORD dwFlags = 0);
  virtual BOOL ContinueModal();
  virtual void EndModalLoop(int nResult);

  // Data exchange with the controls (see CDataExchange).
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

  // Items.
  CWnd* GetDlgItem(int nID) const;
  int GetDlgCtrlID() const;
  void SetDlgItemText(int nID, LPCTSTR lpszString);
  int GetDlgItemText(int nID, LPTSTR lpStr, int nMaxCount) const;
  int GetDlgItemText(int nID, CString& rString) const;
  void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE);
  UINT GetDlgItemInt(int nID, BOOL* lpTrans = nullptr, BOOL bSigned = TRUE) const;
  LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  CWnd* GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const;
  CWnd* GetParent() const;
  CWnd* GetWindow(UINT nCmd) const;

  // Texts.
  void SetWindowText(LPCTSTR lpszString);
  int GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const;
  void GetWindowText(CString& rString) const;
  int GetWindowTextLength() const;

  // Showing and enabling.
  BOOL ShowWindow(int nCmdShow);
  BOOL IsWindowVisible() const;
  BOOL EnableWindow(BOOL bEnable = TRUE);
  BOOL IsWindowEnabled() const;

  // Icons and the minimised state.
  // The previous icon of that size.
  HICON SetIcon(HICON hIcon, BOOL bBigIcon);
  HICON GetIcon(BOOL bBigIcon) const;
  BOOL IsIconic() const;

  // Styles.
  DWORD GetStyle() const;
  DWORD GetExStyle() const;
  // TRUE when the style changed; nFlags (SWP_) also lets the frame follow.
  BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
  BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);

  // Rectangles, coordinates and moving.
  void GetClientRect(LPRECT lpRect) const;
  void GetWindowRect(LPRECT lpRect) const;
  void ScreenToClient(LPPOINT lpPoint) const;
  void ScreenToClient(LPRECT lpRect) const;
  void ClientToScreen(LPPOINT lpPoint) const;
  void ClientToScreen(LPRECT lpRect) const;
  // Centres a child on its parent's client area, a popup on its owner (or
  // pAlternateOwner), else on the work area, which the popup then stays on.
  void CenterWindow(CWnd* pAlternateOwner = nullptr);
  void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
  void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
  BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);

  // Painting.
  void Invalidate(BOOL bErase = TRUE);
  void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
  void UpdateWindow();
  BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, CRgn* prgnUpdate = nullptr,
                    UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);

  // Focus and fonts.
  CWnd* SetFocus();
  static CWnd* PASCAL GetFocus();
  void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
  CFont* GetFont() const;

  // Message boxes (caption NULL: "Error"), sending and posting.
  int MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption = nullptr, UINT nType = MB_OK);
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

  // Radio and check buttons.
  void CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
  // The id of the checked button of the range, or 0.
  int GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton);
  void CheckDlgButton(int nIDButton, UINT nCheck);
  UINT IsDlgButtonChecked(int nIDButton) const;

  // Help ids.
  BOOL SetWindowContextHelpId(DWORD dwContextHelpId);
  DWORD GetWindowContextHelpId() const;

  UINT m_nFlags;
  int m_nModalResult;

 protected:
  // What happens to the object once its window is gone: nothing here; an
  // object that lives on the heap for its window deletes itself.
  virtual void PostNcDestroy();
  virtual void DoDataExchange(CDataExchange* pDX);
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // Hands the message being handled to this child's OnChildNotify.
  BOOL SendChildNotifyLastMsg(LRESULT* pResult = nullptr);

  // Default handlers of the map entries: each passes the message on.
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnDestroy();
  afx_msg void OnNcDestroy();  // detaches the object, then PostNcDestroy()
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnEnable(BOOL bEnable);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg BOOL OnHelpInfo(HELPINFO* pHelpInfo);

  // The window procedure the window had before this object took it over.
  WNDPROC m_pfnSuper;

 private:
  friend struct hb::mfc::wnd_access;
};

// The window procedure of every CWnd object.
AFX_API LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
