// The property sheet's dialog procedure, its page keys and PropertySheetA,
// which runs the sheet as a modal dialog.
#include <map>
#include <mutex>

#include "commctrl/propsheet.h"

namespace hb::cc::sheet {
namespace {

struct sheet_table {
  std::mutex m;
  std::map<HWND, sheet_state*> sheets;
};
sheet_table& table() {
  static auto* t = new sheet_table;
  return *t;
}

INT_PTR answer(HWND hwnd, LONG_PTR value) {
  SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, value);
  return TRUE;
}

void init(HWND hwnd, sheet_state* s) {
  {
    std::lock_guard<std::mutex> g(table().m);
    table().sheets[hwnd] = s;
  }
  s->hwnd = hwnd;
  SetWindowTextA(hwnd, s->caption.c_str());
  build(*s);
  hb::dlg::state_of(hwnd)->pre_translate = sheet_keys;
  if ((s->header.dwFlags & PSH_USECALLBACK) && s->header.pfnCallback)
    s->header.pfnCallback(hwnd, PSCB_INITIALIZED, 0);
  int start = static_cast<int>(s->header.nStartPage);
  if (!switch_to(*s, start, 1) && s->current < 0 && s->pages[static_cast<size_t>(start)].hwnd)
    show_page(*s, start);
}

void on_command(sheet_state& s, int id) {
  switch (id) {
    case IDOK:
      if (!s.wizard) press_ok(s);
      break;
    case IDCANCEL: press_cancel(s); break;
    case IDD_PROPSHEET_APPLY: apply(s, false); break;
    case IDHELP:
      if (s.current >= 0) notify_page(s, s.pages[static_cast<size_t>(s.current)].hwnd, PSN_HELP);
      break;
    case IDD_PROPSHEET_BACK: wizard_step(s, PSN_WIZBACK, -1); break;
    case IDD_PROPSHEET_NEXT: wizard_step(s, PSN_WIZNEXT, 1); break;
    case IDD_PROPSHEET_FINISH: wizard_finish(s); break;
  }
}

// A click on a tab: the current page may keep its place before the tab moves.
INT_PTR on_tab_notify(sheet_state& s, const NMHDR* hdr) {
  if (hdr->code == TCN_SELCHANGING) {
    bool keep = s.current >= 0 &&
                notify_page(s, s.pages[static_cast<size_t>(s.current)].hwnd, PSN_KILLACTIVE) != 0;
    return answer(s.hwnd, keep);
  }
  if (hdr->code == TCN_SELCHANGE) switch_to(s, TabCtrl_GetCurSel(s.tab), 0, false);
  return TRUE;
}

void press_button(sheet_state& s, WPARAM which) {
  static const int ids[] = {IDD_PROPSHEET_BACK, IDD_PROPSHEET_NEXT, IDD_PROPSHEET_FINISH, IDOK,
                            IDD_PROPSHEET_APPLY, IDCANCEL, IDHELP};
  if (which >= sizeof ids / sizeof ids[0]) return;
  HWND b = GetDlgItem(s.hwnd, ids[which]);
  // As the button's own click: a window that subclasses the sheet sees the
  // command first.
  if (b && IsWindowEnabled(b))
    SendMessageA(s.hwnd, WM_COMMAND, MAKEWPARAM(ids[which], BN_CLICKED), reinterpret_cast<LPARAM>(b));
}

INT_PTR on_sheet_message(sheet_state& s, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case PSM_SETCURSEL: return answer(s.hwnd, switch_to(s, static_cast<int>(wparam), 0));
    case PSM_CHANGED:
      s.changed.insert(reinterpret_cast<HWND>(wparam));
      update_apply(s);
      return answer(s.hwnd, TRUE);
    case PSM_UNCHANGED:
      s.changed.erase(reinterpret_cast<HWND>(wparam));
      update_apply(s);
      return answer(s.hwnd, 0);
    case PSM_SETWIZBUTTONS:
      s.wizard_buttons = static_cast<DWORD>(lparam);
      if (s.wizard) show_wizard_buttons(s);
      return answer(s.hwnd, 0);
    case PSM_PRESSBUTTON: press_button(s, wparam); return answer(s.hwnd, 0);
    case PSM_GETTABCONTROL: return answer(s.hwnd, reinterpret_cast<LONG_PTR>(s.tab));
    case PSM_GETCURRENTPAGEHWND:
      return answer(s.hwnd, s.current < 0 ? 0 : reinterpret_cast<LONG_PTR>(s.pages[static_cast<size_t>(s.current)].hwnd));
  }
  return FALSE;
}

}  // namespace

sheet_state* state_of(HWND sheet) {
  std::lock_guard<std::mutex> g(table().m);
  auto it = table().sheets.find(sheet);
  return it == table().sheets.end() ? nullptr : it->second;
}

INT_PTR CALLBACK sheet_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_INITDIALOG) {
    init(hwnd, reinterpret_cast<sheet_state*>(lparam));
    return FALSE;  // the first page has the focus already
  }
  sheet_state* s = state_of(hwnd);
  if (!s) return FALSE;
  switch (msg) {
    case WM_COMMAND:
      if (HIWORD(wparam) == BN_CLICKED) on_command(*s, LOWORD(wparam));
      return TRUE;
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<const NMHDR*>(lparam);
      if (hdr && s->tab && hdr->hwndFrom == s->tab) return on_tab_notify(*s, hdr);
      return FALSE;
    }
    case WM_DESTROY: {
      std::lock_guard<std::mutex> g(table().m);
      table().sheets.erase(hwnd);
      return FALSE;
    }
  }
  return on_sheet_message(*s, msg, wparam, lparam);
}

// Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+Page Down and Ctrl+Page Up turn the pages.
bool sheet_keys(HWND hwnd, MSG* msg) {
  if (msg->message != WM_KEYDOWN || !(GetKeyState(VK_CONTROL) & 0x8000)) return false;
  if (msg->hwnd != hwnd && !IsChild(hwnd, msg->hwnd)) return false;
  sheet_state* s = state_of(hwnd);
  if (!s || s->wizard || s->current < 0) return false;
  int step;
  if (msg->wParam == VK_TAB) step = (GetKeyState(VK_SHIFT) & 0x8000) ? -1 : 1;
  else if (msg->wParam == VK_NEXT) step = 1;
  else if (msg->wParam == VK_PRIOR) step = -1;
  else return false;
  int count = static_cast<int>(s->pages.size());
  switch_to(*s, (s->current + step + count) % count, 0);
  return true;
}

}  // namespace hb::cc::sheet

using namespace hb::cc::sheet;

INT_PTR PropertySheetA(LPCPROPSHEETHEADERA header) {
  sheet_state s;
  if (!header || !load(*header, &s)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  std::vector<unsigned char> bytes = sheet_template(s);
  if ((s.header.dwFlags & PSH_USECALLBACK) && s.header.pfnCallback)
    s.header.pfnCallback(nullptr, PSCB_PRECREATE, reinterpret_cast<LPARAM>(bytes.data()));
  hb::dlg::dialog_template t;
  if (!hb::dlg::parse_template(bytes.data(), &t)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  t.style |= WS_VISIBLE;
  HWND owner = s.header.hwndParent;
  HWND top_owner = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
  bool disabled_owner = top_owner && IsWindowEnabled(top_owner);
  if (disabled_owner) EnableWindow(top_owner, FALSE);
  HWND dlg = hb::dlg::create_from_template(s.header.hInstance, t, owner, sheet_proc, reinterpret_cast<LPARAM>(&s),
                                           true);
  if (!dlg) {
    if (disabled_owner) EnableWindow(top_owner, TRUE);
    return -1;
  }
  return hb::dlg::run_modal(dlg, disabled_owner ? top_owner : nullptr);
}
