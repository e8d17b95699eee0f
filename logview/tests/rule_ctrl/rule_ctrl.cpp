// A stand-in of hb_ctrls' rule description control for the filter
// editor's tests: an owner-drawn list box subclassed into a control that
// keeps the rule of message 1212 and lists one line per entry (its plain
// text, the value in brackets, "!" while marked), marks entries without
// values on message 1211 (wparam 1), and on a click edits the entry under
// the mouse and reports 1199 to its parent.
#include <map>
#include <string>

#include <windows.h>

#include "interfaces/rule_entry.h"

namespace {

// State of one subclassed list box. The rule is borrowed from whoever sent set_rule and is not
// freed here, so it must outlive its use by the box.
struct control {
  WNDPROC old = nullptr;
  RULE* rule = nullptr;
  bool marks = false;
};
// References into a std::map survive insertions, so a handler can keep its control& while the
// messages it sends re-enter control_proc.
std::map<HWND, control> controls;

// Relies on show adding one line per entry in rule order. A line past the last entry gives null,
// which click ignores.
RULE_ENTRY* entry_at_line(RULE* rule, int line) {
  int i = 0;
  for (RULE::position at = rule->first_position(); at; at = rule->next_position(at), ++i)
    if (i == line) return rule->entry_at(at);
  return nullptr;
}

void show(HWND box, const control& c) {
  SendMessageA(box, LB_RESETCONTENT, 0, 0);
  if (!c.rule) return;
  for (RULE::position at = c.rule->first_position(); at; at = c.rule->next_position(at)) {
    RULE_ENTRY* e = c.rule->entry_at(at);
    std::string line = e->get_description_line(0) ? e->get_description_line(0) : "";
    line += std::string("[") + e->get_description(0) + "]";
    if (e->marked) line += "!";
    SendMessageA(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  }
}

// Returns 1 when no entry is marked and 0 otherwise. Only wparam 1 examines the entries again;
// other values answer from the last such pass.
LRESULT check(HWND box, control& c, WPARAM full) {
  if (!c.rule) return 1;
  if (full == 1) {
    c.marks = false;
    for (RULE::position at = c.rule->first_position(); at; at = c.rule->next_position(at)) {
      RULE_ENTRY* e = c.rule->entry_at(at);
      e->marked = e->has_values() ? 0 : 1;
      c.marks = c.marks || e->marked;
    }
    show(box, c);
  }
  return c.marks ? 0 : 1;
}

void click(HWND box, control& c, LPARAM point) {
  if (!c.rule) return;
  const int height = static_cast<int>(SendMessageA(box, LB_GETITEMHEIGHT, 0, 0));
  const int top = static_cast<int>(SendMessageA(box, LB_GETTOPINDEX, 0, 0));
  const int y = static_cast<short>(HIWORD(point));
  // With items 16 high, top index 3 and y = 40, the line is 3 + 40 / 16 = 5. The height test keeps
  // a failed query from being used as a divisor.
  RULE_ENTRY* e = entry_at_line(c.rule, top + (height > 0 ? y / height : 0));
  // An edit that returns false leaves the mark, the changed flag and the lines as they were, and
  // the parent hears nothing.
  if (!e || !e->edit(GetParent(box), 0)) return;
  e->marked = 0;
  c.rule->set_changed(1);
  // The lines are refreshed before the parent is told, so its handler finds the list up to date.
  show(box, c);
  const int id = GetDlgCtrlID(box);
  SendMessageA(GetParent(box), WM_COMMAND, MAKEWPARAM(id, rule_ctrl::changed),
               reinterpret_cast<LPARAM>(box));
}

LRESULT CALLBACK control_proc(HWND box, UINT message, WPARAM wparam, LPARAM lparam) {
  control& c = controls[box];
  // Copied out because WM_NCDESTROY erases the entry c refers to, while the call at the end still
  // needs the procedure.
  const WNDPROC old = c.old;
  switch (message) {
    case rule_ctrl::set_rule:
      c.rule = reinterpret_cast<RULE*>(lparam);
      show(box, c);
      return 0;
    case rule_ctrl::check_rule:
      return check(box, c, wparam);
    case WM_LBUTTONDOWN:
      click(box, c, lparam);
      // The click is not passed on, so the list box does no selection of its own.
      return 0;
    case WM_NCDESTROY:
      // The old procedure goes back before the entry is erased; a later message reaching
      // control_proc would create a new entry with a null procedure.
      SetWindowLongPtrA(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
      controls.erase(box);
      break;
    default: break;
  }
  return CallWindowProcA(old, box, message, wparam, lparam);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) HWND SubclassRuleDescriptionCtrl(HWND dialog,
                                                                                   int id) {
  HWND box = GetDlgItem(dialog, id);
  if (!box) return nullptr;
  const LONG style = GetWindowLongA(box, GWL_STYLE);
  const bool variable = style & LBS_OWNERDRAWVARIABLE;
  const bool fixed = (style & LBS_OWNERDRAWFIXED) && (style & LBS_HASSTRINGS);
  // A sorted box would place lines in another order than the rule's entries, and a click would
  // edit the wrong one. A refused box stays unsubclassed.
  if ((!variable && !fixed) || (style & LBS_SORT)) return nullptr;
  control& c = controls[box];
  c.old = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(control_proc)));
  return box;
}
