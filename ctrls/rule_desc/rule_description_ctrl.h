// _CRuleDescriptionCtrl: the rule description list of hb_log's filter
// editor and the host's rule editor. An owner-drawn list box shows each
// condition of a RULE as a sentence whose values are links; a click on a
// link lets the condition edit that value. Item 0 is a heading.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include <afxwin.h>

#include "interfaces/rule_entry.h"

class _CRuleDescriptionCtrl : public CListBox {
 public:
  _CRuleDescriptionCtrl() = default;
  ~_CRuleDescriptionCtrl() override;

  // Fonts from DEFAULT_GUI_FONT and the height of a line of text.
  void CreateFonts();

  void DrawItem(LPDRAWITEMSTRUCT item) override;
  void MeasureItem(LPMEASUREITEMSTRUCT item) override;
  int CompareItem(LPCOMPAREITEMSTRUCT item) override;

  RULE* m_rule = nullptr;
  BYTE m_incomplete = 0;
  BOOL m_autoDelete = FALSE;
  CFont m_fontBold, m_fontNormal, m_fontLink;
  int m_lineHeight = 0;
  // One region per value link of a condition (null for a link without
  // words), relative to the layout area's top-left corner.
  std::map<RULE_ENTRY*, std::vector<std::unique_ptr<CRgn>>> m_regions;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

 private:
  // Messages of the control.
  LRESULT OnReflected(WPARAM wParam, LPARAM lParam);
  LRESULT CheckConditions(bool force);
  void ClearMarks();
  void Refill();
  void FreeRegions();

  // Input.
  void OnLinkClick(CPoint point);
  bool OnLinkCursor();
  // The condition and its link index under a client point; false when the
  // point is on no link.
  bool LinkAt(CPoint point, int& item, RULE_ENTRY*& entry, int& link);

  // Layout, shared by measuring and drawing: the height of a condition's
  // text laid out in area.
  int LayoutCondition(CDC& dc, RULE_ENTRY* entry, const CRect& area, bool drawing);
  void LayoutRun(CDC& dc, const char* text, const CRect& area, CPoint& at, bool drawing,
                 CRgn* region);
  int MeasureHeading();
  // Where condition text wraps, and the layout area of an item.
  int WrapEdge() const;
  CRect LayoutArea(const RECT& item) const;
  void DrawHeading(CDC& dc, const DRAWITEMSTRUCT& item);
  // The condition of list item n (n >= 1), or null.
  RULE_ENTRY* ConditionOf(int item) const;
};
