// _CRuleDescriptionCtrl's messages, its refill and check of the conditions,
// and the export that subclasses a dialog's list box into it.
#include "interfaces/hb_ctrls.h"
#include "rule_desc/rule_description_ctrl.h"
#include "ui/win_impl.h"

namespace {

// Turns a dialog's list box into the control and answers its private messages, which set or return
// the rule, refill the rows and check the conditions. The rows hold empty strings: only their
// number matters, as measuring and drawing look the entry up by item number. Reflected owner-draw
// messages are unpacked in OnReflected and passed on to the measuring and drawing code.
constexpr UINT kGetIncomplete = 1210;
constexpr UINT kGetRule = 1213;
constexpr UINT kRefill = 1214;
constexpr UINT kClearMarks = 1215;

bool owner_draw_message(UINT message) {
  return message == WM_MEASUREITEM || message == WM_DRAWITEM || message == WM_COMPAREITEM;
}

}  // namespace

_CRuleDescriptionCtrl::~_CRuleDescriptionCtrl() = default;

// MFC calls this last, after the window is gone. SubclassRuleDescriptionCtrl sets m_autoDelete
// once attaching has worked, so the object then frees itself.
void _CRuleDescriptionCtrl::PostNcDestroy() {
  if (m_autoDelete) delete this;
}

void _CRuleDescriptionCtrl::FreeRegions() {
  m_regions.clear();
}

// A rule with three entries gives four items, the heading first. The top index is read before
// ResetContent, which loses the scroll position.
void _CRuleDescriptionCtrl::Refill() {
  const int top = GetTopIndex();
  ResetContent();
  AddString("");
  SetCurSel(0);
  if (m_rule)
    for (RULE::position at = m_rule->first_position(); at; at = m_rule->next_position(at))
      AddString("");
  SetTopIndex(top);
}

// Returns 1 for complete, also when there is no rule, and 0 otherwise. Without force it checks
// again only while the rule is known to be incomplete. It sets marks but takes none off;
// OnLinkClick and ClearMarks do that.
LRESULT _CRuleDescriptionCtrl::CheckConditions(bool force) {
  if (!m_rule || (!force && !m_incomplete)) return 1;
  m_incomplete = 0;
  for (RULE::position at = m_rule->first_position(); at; at = m_rule->next_position(at)) {
    RULE_ENTRY* entry = m_rule->entry_at(at);
    if (entry && !entry->has_values()) {
      entry->marked = 1;
      m_incomplete = 1;
    }
  }
  Refill();
  return m_incomplete ? 0 : 1;
}

// Needs a rule: the caller tests m_rule first.
void _CRuleDescriptionCtrl::ClearMarks() {
  m_incomplete = 0;
  for (RULE::position at = m_rule->first_position(); at; at = m_rule->next_position(at))
    if (RULE_ENTRY* entry = m_rule->entry_at(at)) entry->marked = 0;
}

// The base library's parents reflect owner-draw messages as a record of
// the parent's message; a direct form names the message in wParam.
LRESULT _CRuleDescriptionCtrl::OnReflected(WPARAM wParam, LPARAM lParam) {
  UINT message = static_cast<UINT>(wParam);
  LPARAM record = lParam;
  if (!owner_draw_message(message)) {
    const MSG* reflected = reinterpret_cast<const MSG*>(lParam);
    if (!reflected) return 1;
    message = reflected->message;
    record = reflected->lParam;
    // In the record form a nonzero wParam is the address of an int, set to 1 for owner-draw
    // messages alone.
    if (owner_draw_message(message) && wParam) *reinterpret_cast<int*>(wParam) = 1;
  }
  if (!record) return 1;
  if (message == WM_MEASUREITEM)
    MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(record));
  else if (message == WM_DRAWITEM)
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(record));
  else if (message == WM_COMPAREITEM)
    return CompareItem(reinterpret_cast<LPCOMPAREITEMSTRUCT>(record));
  return 1;
}

LRESULT _CRuleDescriptionCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kGetIncomplete: return m_incomplete;
    case rule_ctrl::check_rule: return CheckConditions(wParam != 0);
    case rule_ctrl::set_rule:
      // The regions are keyed by the old rule's entry pointers, so they go before the new rule
      // comes in.
      FreeRegions();
      m_rule = reinterpret_cast<RULE*>(lParam);
      Refill();
      return 0;
    case kGetRule: return reinterpret_cast<LRESULT>(m_rule);
    case kRefill: Refill(); return 0;
    case kClearMarks:
      if (m_rule) {
        ClearMarks();
        Refill();
      }
      return 0;
    case WM_HB_REFLECT: return OnReflected(wParam, lParam);
    case WM_SETFOCUS: return 1;  // the list never takes the focus
    case WM_CREATE: {
      const LRESULT result = CListBox::WindowProc(message, wParam, lParam);
      CreateFonts();
      return result;
    }
    case WM_LBUTTONDOWN: {
      BOOL outside = TRUE;
      // The casts to short keep coordinates signed: a word of 65531 is read as -5.
      const CPoint point(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
      ItemFromPoint(point, outside);
      if (outside) return CListBox::WindowProc(message, wParam, lParam);
      OnLinkClick(point);
      return 0;
    }
    case WM_SETCURSOR:
      if (OnLinkCursor()) return 1;
      break;
    case WM_DESTROY: FreeRegions(); break;
    default: break;
  }
  return CListBox::WindowProc(message, wParam, lParam);
}

HB_EXPORT HWND SubclassRuleDescriptionCtrl(HWND dialog, int control_id) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  HWND box = ::GetDlgItem(dialog, control_id);
  if (!box) return nullptr;
  const LONG style = GetWindowLongA(box, GWL_STYLE);
  if (!(style & (LBS_OWNERDRAWFIXED | LBS_HASSTRINGS)) && (style & LBS_SORT))
    OutputDebugStringA(
        "Can't subclass LISTBOX control, it must have LBS_OWNERDRAWFIXED | LBS_HASSTRINGS and not "
        "have LBS_SORT "
        "styles");
  auto* control = new _CRuleDescriptionCtrl;
  if (!control->SubclassDlgItem(static_cast<UINT>(control_id), CWnd::FromHandle(dialog))) {
    delete control;
    return nullptr;
  }
  // The window existed before it was subclassed, so WM_CREATE does not reach this object and the
  // fonts are made here.
  control->CreateFonts();
  control->m_autoDelete = TRUE;
  return control->m_hWnd;
}
