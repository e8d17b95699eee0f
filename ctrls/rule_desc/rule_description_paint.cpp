// _CRuleDescriptionCtrl's drawing: the heading, and each condition in plain
// text with blue (red while marked) underlined links.
#include <string>

#include "module/ctrls_module.h"
#include "res/resource_ids.h"
#include "rule_desc/rule_description_ctrl.h"

namespace {

// Paints one list item into the device context that came with the owner-draw message. DrawItem
// clears the background, then hands item 0 to DrawHeading and the others to LayoutCondition in its
// drawing mode. Both may change fonts and colours freely, because DrawItem saves the context's
// state before and restores it after.
constexpr int kItemMargin = 2;

}  // namespace

void _CRuleDescriptionCtrl::DrawHeading(CDC& dc, const DRAWITEMSTRUCT& item) {
  CRect area(item.rcItem);
  area.DeflateRect(kItemMargin, 0);
  dc.SetTextColor(GetSysColor((item.itemState & ODS_DISABLED) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
  if (!m_rule) {
    const std::string text = ctrls_text(IDS_NO_RULE);
    dc.DrawText(text.c_str(), static_cast<int>(text.size()), &area,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    return;
  }
  if (!m_incomplete && m_rule->is_rule_on()) return;
  const std::string text = ctrls_text(m_incomplete ? IDS_RULE_INCOMPLETE : IDS_RULE_OFF);
  dc.SelectObject(&m_fontBold);
  dc.DrawText(text.c_str(), static_cast<int>(text.size()), &area, DT_WORDBREAK);
}

void _CRuleDescriptionCtrl::DrawItem(LPDRAWITEMSTRUCT item) {
  // An owner-draw list box without items sends an itemID of -1, which has no row to paint.
  if (!item || static_cast<int>(item->itemID) < 0) return;
  CDC dc;
  dc.Attach(item->hDC);
  const int saved = SaveDC(item->hDC);
  dc.FillSolidRect(&item->rcItem, GetSysColor(COLOR_WINDOW));
  dc.SetBkMode(TRANSPARENT);
  if (item->itemID == 0) {
    DrawHeading(dc, *item);
  } else if (RULE_ENTRY* entry = ConditionOf(static_cast<int>(item->itemID))) {
    LayoutCondition(dc, entry, LayoutArea(item->rcItem), true);
  }
  RestoreDC(item->hDC, saved);
  // The context belongs to the sender; without Detach the CDC destructor would delete it.
  dc.Detach();
}

// The items are not sorted: every comparison is equal.
int _CRuleDescriptionCtrl::CompareItem(LPCOMPAREITEMSTRUCT) {
  return 0;
}
