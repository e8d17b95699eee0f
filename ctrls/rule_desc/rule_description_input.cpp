// _CRuleDescriptionCtrl's input: a click on a value link lets its condition
// edit the value; the hand cursor over links.
#include "module/ctrls_module.h"
#include "res/resource_ids.h"
#include "rule_desc/rule_description_ctrl.h"

// Finds which value link of which rule entry lies under a point, for both the click and the
// cursor, so the hand shows where a click would edit. The hit test depends on regions stored by an
// earlier measuring pass; an entry not yet measured has no link to hit. After an accepted edit the
// row is measured again, the parent is told and the conditions are checked.
bool _CRuleDescriptionCtrl::LinkAt(CPoint point, int& item, RULE_ENTRY*& entry, int& link) {
  if (!m_rule) return false;
  BOOL outside = TRUE;
  item = static_cast<int>(ItemFromPoint(point, outside));
  if (outside || item < 1) return false;
  entry = ConditionOf(item);
  if (!entry) return false;
  CRect box;
  GetItemRect(item, &box);
  const CRect area = LayoutArea(box);
  // Regions are stored relative to the layout area, so scrolling does not outdate them. For an
  // item at left 0, top 30, a click at (12, 35) tests (10, 5).
  const CPoint inside(point.x - area.left, point.y - area.top);
  auto found = m_regions.find(entry);
  if (found == m_regions.end()) return false;
  for (size_t i = 0; i < found->second.size(); ++i) {
    const CRgn* region = found->second[i].get();
    if (region && region->PtInRegion(inside)) {
      link = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

void _CRuleDescriptionCtrl::OnLinkClick(CPoint point) {
  int item = 0, link = 0;
  RULE_ENTRY* entry = nullptr;
  if (!LinkAt(point, item, entry, link)) return;
  // A refused edit leaves the mark and the rule's changed flag as they were.
  if (!entry->edit(::GetParent(m_hWnd), link)) return;
  entry->marked = 0;
  m_rule->set_changed(1);
  MEASUREITEMSTRUCT measure{};
  measure.CtlType = ODT_LISTBOX;
  measure.itemID = static_cast<UINT>(item);
  MeasureItem(&measure);
  SetItemHeight(item, measure.itemHeight);
  CRect client;
  GetClientRect(&client);
  SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
  Invalidate();
  ::SendMessageA(::GetParent(m_hWnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), rule_ctrl::changed),
                 reinterpret_cast<LPARAM>(m_hWnd));
  CheckConditions(false);
}

bool _CRuleDescriptionCtrl::OnLinkCursor() {
  CPoint point;
  GetCursorPos(&point);
  ScreenToClient(&point);
  int item = 0, link = 0;
  RULE_ENTRY* entry = nullptr;
  if (!LinkAt(point, item, entry, link)) return false;
  static HCURSOR hand =
      LoadCursorA(ctrls_instance(), MAKEINTRESOURCEA(IDC_HAND_LINK));  // loaded once
  SetCursor(hand);
  return true;
}
