// Image lists, list views and their header, toolbars. Part of <afxcmn.h>.
#pragma once

#include <commctrl.h>

class AFX_CLASS_EXPORT CImageList : public CObject {
  DECLARE_DYNAMIC(CImageList)
 public:
  CImageList();
  ~CImageList() override;  // destroys an attached list

  HIMAGELIST m_hImageList;

  // The object of a handle: a temporary one, freed when the thread is idle.
  static CImageList* PASCAL FromHandle(HIMAGELIST hImageList);
  // NULL also when called through a NULL object pointer.
  HIMAGELIST GetSafeHandle() const;
  operator HIMAGELIST() const { return m_hImageList; }
  BOOL Attach(HIMAGELIST hImageList);
  HIMAGELIST Detach();
  BOOL DeleteImageList();

  BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
  // The images of a bitmap resource, cx wide each and as high as the
  // bitmap; pixels of crMask become transparent.
  BOOL Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask);
  // Adds the bitmap's images; pixels of crMask become transparent. The index
  // of the first new image, or -1.
  int Add(CBitmap* pbmImage, COLORREF crMask);
  BOOL Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle);
};

class AFX_CLASS_EXPORT CHeaderCtrl : public CWnd {
  DECLARE_DYNAMIC(CHeaderCtrl)
 public:
  CHeaderCtrl() = default;
  int GetItemCount() const;
};

class AFX_CLASS_EXPORT CListCtrl : public CWnd {
  DECLARE_DYNAMIC(CListCtrl)
 public:
  CListCtrl() = default;
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  // Columns.
  int InsertColumn(int nCol, const LVCOLUMN* pColumn);
  int InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1,
                   int nSubItem = -1);
  BOOL DeleteColumn(int nCol);
  int GetColumnWidth(int nCol) const;
  BOOL SetColumnWidth(int nCol, int cx);
  CHeaderCtrl* GetHeaderCtrl() const;

  // Items and sub-items.
  int GetItemCount() const;
  int InsertItem(const LVITEM* pItem);
  int InsertItem(int nItem, LPCTSTR lpszItem);
  int InsertItem(int nItem, LPCTSTR lpszItem, int nImage);
  int InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, UINT nState, UINT nStateMask, int nImage,
                 LPARAM lParam);
  BOOL DeleteItem(int nItem);
  BOOL DeleteAllItems();
  BOOL GetItem(LVITEM* pItem) const;
  BOOL SetItem(const LVITEM* pItem);
  BOOL SetItem(int nItem, int nSubItem, UINT nMask, LPCTSTR lpszItem, int nImage, UINT nState, UINT nStateMask,
               LPARAM lParam);
  BOOL SetItemText(int nItem, int nSubItem, LPCTSTR lpszText);
  CString GetItemText(int nItem, int nSubItem) const;
  int GetItemText(int nItem, int nSubItem, LPTSTR lpszText, int nLen) const;
  DWORD_PTR GetItemData(int nItem) const;
  BOOL SetItemData(int nItem, DWORD_PTR dwData);
  UINT GetItemState(int nItem, UINT nMask) const;
  BOOL SetItemState(int nItem, UINT nState, UINT nMask);
  int GetNextItem(int nItem, int nFlags) const;

  // Selection mark, hit tests and rectangles.
  int GetSelectionMark() const;
  int SetSelectionMark(int iIndex);
  int SubItemHitTest(LPLVHITTESTINFO pInfo);
  BOOL GetSubItemRect(int iItem, int iSubItem, int nArea, CRect& ref) const;

  // Styles and images.
  DWORD GetExtendedStyle() const;
  DWORD SetExtendedStyle(DWORD dwNewStyle);  // the previous style
  CImageList* SetImageList(CImageList* pImageList, int nImageListType);
};

class AFX_CLASS_EXPORT CToolBarCtrl : public CWnd {
  DECLARE_DYNAMIC(CToolBarCtrl)
 public:
  CToolBarCtrl() = default;
  // The toolbar window, told the size of this platform's TBBUTTON record.
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  // The size of the images; only before the first bitmap is added.
  BOOL SetBitmapSize(CSize size);
  // Adds nNumButtons images of a bitmap resource (from the module that holds
  // it) or of a bitmap; the index of the first, or -1.
  int AddBitmap(int nNumButtons, UINT nBitmapID);
  int AddBitmap(int nNumButtons, CBitmap* pBitmap);
  BOOL AddButtons(int nNumButtons, LPTBBUTTON lpButtons);
  BOOL EnableButton(int nID, BOOL bEnable = TRUE);
};
