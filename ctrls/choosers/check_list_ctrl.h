// CCheckListCtrl: a report list view whose chosen columns show check boxes
// (states 0 unchecked, 1 checked, 2 not available), kept as the sub-items'
// image indexes. Used by the ICMP and IP protocol choosers.
#pragma once

#include <afxcmn.h>
#include <afxwin.h>

#include <vector>

class CCheckListCtrl : public CListCtrl {
 public:
  CCheckListCtrl() = default;

  CImageList m_images;
  std::vector<int> m_checkColumns;  // list-view column indexes, in the order added

  // Builds the images and the list view's styles; called at WM_CREATE and
  // after taking a dialog's list view over.
  void InitStateImages();
  // Appends a centred 40-pixel check column; its position among the check columns.
  int AddCheckColumn(LPCTSTR text);
  void SetCheck(int item, int check_column, int state);
  int GetCheck(int item, int check_column) const;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 private:
  void on_click(LPARAM point);
  void on_space();
  void draw_checks(const NMLVCUSTOMDRAW* draw);
  int check_of_column(int item, int column) const;
};
