// Drawing objects and device contexts. Part of <afxwin.h>.
#pragma once

class CWnd;

class AFX_CLASS_EXPORT CGdiObject : public CObject {
  DECLARE_DYNAMIC(CGdiObject)
 public:
  CGdiObject();
  ~CGdiObject() override;  // deletes an attached object

  HGDIOBJ m_hObject;

  // NULL also when called through a NULL object pointer.
  HGDIOBJ GetSafeHandle() const;
  operator HGDIOBJ() const { return m_hObject; }
  // The object of a handle: a temporary one, freed when the thread is idle.
  static CGdiObject* PASCAL FromHandle(HGDIOBJ hObject);
  BOOL Attach(HGDIOBJ hObject);
  HGDIOBJ Detach();
  BOOL DeleteObject();
};

class AFX_CLASS_EXPORT CPen : public CGdiObject {
  DECLARE_DYNAMIC(CPen)
 public:
  CPen() = default;
  CPen(int nPenStyle, int nWidth, COLORREF crColor);
  static CPen* PASCAL FromHandle(HPEN hPen);
  BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor);
  operator HPEN() const { return static_cast<HPEN>(m_hObject); }
};

class AFX_CLASS_EXPORT CBrush : public CGdiObject {
  DECLARE_DYNAMIC(CBrush)
 public:
  CBrush() = default;
  explicit CBrush(COLORREF crColor);
  static CBrush* PASCAL FromHandle(HBRUSH hBrush);
  BOOL CreateSolidBrush(COLORREF crColor);
  operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
};

class AFX_CLASS_EXPORT CFont : public CGdiObject {
  DECLARE_DYNAMIC(CFont)
 public:
  CFont() = default;
  static CFont* PASCAL FromHandle(HFONT hFont);
  BOOL CreateFontIndirect(const LOGFONT* lpLogFont);
  int GetLogFont(LOGFONT* pLogFont);
  operator HFONT() const { return static_cast<HFONT>(m_hObject); }
};

class AFX_CLASS_EXPORT CBitmap : public CGdiObject {
  DECLARE_DYNAMIC(CBitmap)
 public:
  CBitmap() = default;
  static CBitmap* PASCAL FromHandle(HBITMAP hBitmap);
  // From the module that holds the bitmap (AfxFindResourceHandle).
  BOOL LoadBitmap(LPCTSTR lpszResourceName);
  BOOL LoadBitmap(UINT nIDResource);
  operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
};

class AFX_CLASS_EXPORT CRgn : public CGdiObject {
  DECLARE_DYNAMIC(CRgn)
 public:
  CRgn() = default;
  static CRgn* PASCAL FromHandle(HRGN hRgn);
  BOOL CreateRectRgn(int x1, int y1, int x2, int y2);
  // This region becomes the combination of the two; the region type or ERROR.
  int CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode);
  BOOL PtInRegion(int x, int y) const;
  BOOL PtInRegion(POINT point) const;
  operator HRGN() const { return static_cast<HRGN>(m_hObject); }
};

class AFX_CLASS_EXPORT CDC : public CObject {
  DECLARE_DYNAMIC(CDC)
 public:
  CDC();
  ~CDC() override;  // deletes an attached device context

  HDC m_hDC;

  // The object of a handle: a temporary one, freed when the thread is idle.
  static CDC* PASCAL FromHandle(HDC hDC);
  // NULL also when called through a NULL object pointer.
  HDC GetSafeHdc() const;
  operator HDC() const { return m_hDC; }
  BOOL Attach(HDC hDC);
  HDC Detach();

  // Each returns the object it replaced (a temporary object), or NULL.
  CPen* SelectObject(CPen* pPen);
  CBrush* SelectObject(CBrush* pBrush);
  CFont* SelectObject(CFont* pFont);
  CBitmap* SelectObject(CBitmap* pBitmap);
  CGdiObject* SelectObject(CGdiObject* pObject);
  int SelectObject(CRgn* pRgn);  // the region type, as SelectClipRgn answers
  CGdiObject* SelectStockObject(int nIndex);

  COLORREF SetTextColor(COLORREF crColor);
  COLORREF GetTextColor() const;
  COLORREF SetBkColor(COLORREF crColor);
  COLORREF GetBkColor() const;
  int SetBkMode(int nBkMode);
  int GetBkMode() const;

  int DrawText(LPCTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat);
  int DrawText(const CString& str, LPRECT lpRect, UINT nFormat);
  CSize GetTextExtent(LPCTSTR lpszString, int nCount) const;
  CSize GetTextExtent(const CString& str) const;
  void FillRect(LPCRECT lpRect, CBrush* pBrush);
  // Fills with a colour; leaves that colour as the background colour.
  void FillSolidRect(LPCRECT lpRect, COLORREF clr);
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF clr);
  void FrameRect(LPCRECT lpRect, CBrush* pBrush);
  void DrawFocusRect(LPCRECT lpRect);
  int GetDeviceCaps(int nIndex) const;
};

// The device context of a WM_PAINT handler (BeginPaint/EndPaint).
class AFX_CLASS_EXPORT CPaintDC : public CDC {
  DECLARE_DYNAMIC(CPaintDC)
 public:
  explicit CPaintDC(CWnd* pWnd);
  ~CPaintDC() override;

  PAINTSTRUCT m_ps;

 protected:
  HWND m_hWnd;
};

// The client area's device context (GetDC/ReleaseDC); the screen's for NULL.
class AFX_CLASS_EXPORT CClientDC : public CDC {
  DECLARE_DYNAMIC(CClientDC)
 public:
  explicit CClientDC(CWnd* pWnd);
  ~CClientDC() override;

 protected:
  HWND m_hWnd;
};
