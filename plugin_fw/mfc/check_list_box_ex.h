// CCheckListBoxEx: an owner-drawn list box with an 11 x 11 check image in
// front of each item (bitmaps 167 checked, 168 unchecked, 169 no check of
// the module's resources). A changed check reaches the parent as WM_COMMAND
// with code 40. Used by the plug-ins' and hb_ctrls' dialogs.
#pragma once

#include <afxcmn.h>
#include <afxcoll.h>
#include <afxwin.h>

constexpr UINT kCheckBitmapChecked = 167;
constexpr UINT kCheckBitmapUnchecked = 168;
constexpr UINT kCheckBitmapNone = 169;
constexpr WORD CLBN_CHECKCHANGE_EX = 40;

// One item's state, made the first time a valid item is asked about; the
// item's list-box data points to it. Kept until the control goes.
struct check_item_record {
  BYTE check_enabled = 1;
  BYTE checked = 1;
  void* user_data = nullptr;
};

class CCheckListBoxEx : public CListBox {
  DECLARE_DYNAMIC(CCheckListBoxEx)
 public:
  CCheckListBoxEx() = default;
  ~CCheckListBoxEx() override;

  // Subclasses the dialog's list box, then loads the check images.
  BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
  void EnableCheck(int nIndex, BOOL bEnable);
  BOOL IsCheckEnabled(int nIndex);
  void SetCheck(int nIndex, BOOL bChecked);
  BOOL GetCheck(int nIndex);
  check_item_record* SetUserData(int nIndex, void* pData);
  void* GetUserData(int nIndex);

  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

  // Selection and focus are drawn also while another window has the focus.
  bool show_selection_without_focus = false;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg void OnEnable(BOOL bEnable);
  DECLARE_MESSAGE_MAP()

 private:
  check_item_record* record_of(int index);
  void load_check_images();
  void repaint_item(int index);
  void toggle_and_notify(int index);
  int image_for(const check_item_record* record, bool item_enabled) const;

  CPtrArray records_;  // check_item_record*, owned
  CImageList images_;
  int checked_image_ = -1;
  int unchecked_image_ = -1;
  int no_check_image_ = -1;
};
