// The dialog class and its default procedure: the dialog procedure first,
// then the dialog manager's own handling.
#include <mutex>

#include "attach/attach.h"
#include "dialog/dialog_internal.h"

namespace hb::dlg {

const char kDialogClass[] = "#32770";

namespace {

// Messages whose dialog-procedure answer is the result itself rather than
// DWLP_MSGRESULT.
bool answers_directly(UINT msg) {
  switch (msg) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
    case WM_INITDIALOG:
      return true;
  }
  return false;
}

UINT dlg_code(HWND hwnd) { return hwnd ? static_cast<UINT>(SendMessageA(hwnd, WM_GETDLGCODE, 0, 0)) : 0; }

HWND default_button(HWND dlg) {
  LRESULT def = SendMessageA(dlg, DM_GETDEFID, 0, 0);
  return HIWORD(def) == DC_HASDEFID ? GetDlgItem(dlg, LOWORD(def)) : nullptr;
}

void set_push_style(HWND button, bool is_default) {
  if (!button) return;
  UINT code = dlg_code(button);
  if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) return;
  if (((code & DLGC_DEFPUSHBUTTON) != 0) == is_default) return;
  SendMessageA(button, BM_SETSTYLE, is_default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

HWND find_default_push(HWND dlg) {
  for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (dlg_code(c) & DLGC_DEFPUSHBUTTON) return c;
  return nullptr;
}

void context_help_click(HWND dlg, LPARAM lparam) {
  POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  POINT screen = p;
  ClientToScreen(dlg, &screen);
  // The innermost control: a property sheet's controls sit in its pages.
  HWND target = dlg;
  for (HWND c = GetWindow(target, GW_CHILD); c;) {
    RECT r;
    GetWindowRect(c, &r);
    if (IsWindowVisible(c) && PtInRect(&r, screen)) {
      target = c;
      c = GetWindow(c, GW_CHILD);
    } else {
      c = GetWindow(c, GW_HWNDNEXT);
    }
  }
  HELPINFO hi{};
  hi.cbSize = sizeof hi;
  hi.iContextType = HELPINFO_WINDOW;
  hi.iCtrlId = target == dlg ? 0 : GetDlgCtrlID(target);
  hi.hItemHandle = target;
  hi.dwContextId = GetWindowContextHelpId(target);
  hi.MousePos = screen;
  SendMessageA(target, WM_HELP, 0, reinterpret_cast<LPARAM>(&hi));
}

LRESULT default_processing(HWND dlg, UINT msg, WPARAM wparam, LPARAM lparam) {
  dialog_state* s = state_of(dlg);
  switch (msg) {
    case WM_ERASEBKGND: {
      HDC dc = reinterpret_cast<HDC>(wparam);
      auto brush = reinterpret_cast<HBRUSH>(SendMessageA(dlg, WM_CTLCOLORDLG, wparam, reinterpret_cast<LPARAM>(dlg)));
      if (!brush) brush = GetSysColorBrush(COLOR_3DFACE);
      RECT r;
      GetClientRect(dlg, &r);
      FillRect(dc, &r, brush);
      return 1;
    }
    case WM_GETFONT:
      return s ? reinterpret_cast<LRESULT>(s->font) : 0;
    case WM_SETFONT:
      if (s && wparam) s->font = reinterpret_cast<HFONT>(wparam);
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wparam) == WA_INACTIVE) {
        HWND f = GetFocus();
        if (s && f && IsChild(dlg, f)) s->saved_focus = f;
      } else {
        HWND target = s && s->saved_focus && IsWindow(s->saved_focus) ? s->saved_focus : nullptr;
        if (!target) target = GetNextDlgTabItem(dlg, nullptr, FALSE);
        if (target) set_dialog_focus(dlg, target);
      }
      return 0;
    case WM_SETFOCUS: {
      HWND target = s && s->saved_focus && IsWindow(s->saved_focus) ? s->saved_focus : nullptr;
      if (!target) target = GetNextDlgTabItem(dlg, nullptr, FALSE);
      if (target) set_dialog_focus(dlg, target);
      return 0;
    }
    case WM_CLOSE: {
      HWND cancel = GetDlgItem(dlg, IDCANCEL);
      if (cancel && !IsWindowEnabled(cancel)) {
        MessageBeep(0);
        return 0;
      }
      PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      return 0;
    }
    case WM_NEXTDLGCTL: {
      HWND target;
      if (LOWORD(lparam)) target = reinterpret_cast<HWND>(wparam);
      else target = GetNextDlgTabItem(dlg, GetFocus(), wparam != 0);
      if (target) set_dialog_focus(dlg, target);
      return 0;
    }
    case DM_GETDEFID: {
      int id = s ? s->def_id : 0;
      if (!id)
        if (HWND b = find_default_push(dlg)) id = GetDlgCtrlID(b);
      return id ? MAKELRESULT(id, DC_HASDEFID) : 0;
    }
    case DM_SETDEFID: {
      if (!s) return FALSE;
      HWND old = default_button(dlg);
      s->def_id = static_cast<int>(wparam);
      set_push_style(old, false);
      set_push_style(GetDlgItem(dlg, static_cast<int>(wparam)), true);
      return TRUE;
    }
    case DM_REPOSITION:
      return 0;
    case WM_SYSCOMMAND:
      if ((wparam & 0xFFF0) == SC_CONTEXTHELP) {
        if (s) s->context_help = true;
        SetCapture(dlg);
        return 0;
      }
      break;
    case WM_LBUTTONDOWN:
      if (s && s->context_help) {
        s->context_help = false;
        ReleaseCapture();
        context_help_click(dlg, lparam);
        return 0;
      }
      break;
    case WM_HELP: {
      auto* hi = reinterpret_cast<HELPINFO*>(lparam);
      if (hi && !hi->dwContextId && hi->iContextType == HELPINFO_WINDOW)
        hi->dwContextId = GetWindowContextHelpId(static_cast<HWND>(hi->hItemHandle));
      break;
    }
    case WM_NCDESTROY: {
      LRESULT r = DefWindowProcA(dlg, msg, wparam, lparam);
      drop_state(dlg);
      return r;
    }
  }
  return DefWindowProcA(dlg, msg, wparam, lparam);
}

}  // namespace

void set_dialog_focus(HWND dlg, HWND control) {
  UINT code = dlg_code(control);
  if (code & DLGC_HASSETSEL) SendMessageA(control, EM_SETSEL, 0, -1);
  // A push button that takes the focus is the default one meanwhile.
  HWND old_focus = GetFocus();
  UINT old_code = old_focus && IsChild(dlg, old_focus) ? dlg_code(old_focus) : 0;
  HWND def = default_button(dlg);
  if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
    if (def && def != control) set_push_style(def, false);
    if (old_focus != control && (old_code & DLGC_DEFPUSHBUTTON)) set_push_style(old_focus, false);
    set_push_style(control, true);
  } else {
    if (old_focus && (old_code & DLGC_DEFPUSHBUTTON) && old_focus != def) set_push_style(old_focus, false);
    set_push_style(def, true);
  }
  SetFocus(control);
  if (dialog_state* s = state_of(dlg)) s->saved_focus = control;
}

void register_dialog_class() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS | CS_SAVEBITS;
    wc.lpfnWndProc = DefDlgProcA;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = kDialogClass;
    RegisterClassExA(&wc);
  });
}

}  // namespace hb::dlg

using namespace hb::dlg;

LRESULT DefDlgProcA(HWND dlg, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_NCCREATE) {
    // The dialog manager's state and procedure from the first message on.
    if (pending_dialog* p = pending(); p && p->state && !state_of(dlg)) {
      attach_state(dlg, p->state);
      SetWindowLongPtrA(dlg, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(p->proc));
    }
  }
  auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrA(dlg, DWLP_DLGPROC));
  if (proc) {
    SetWindowLongPtrA(dlg, DWLP_MSGRESULT, 0);
    INT_PTR r = proc(dlg, msg, wparam, lparam);
    if (r) {
      if (answers_directly(msg)) return r;
      return IsWindow(dlg) ? GetWindowLongPtrA(dlg, DWLP_MSGRESULT) : 0;
    }
  }
  if (!IsWindow(dlg)) return 0;
  return default_processing(dlg, msg, wparam, lparam);
}

namespace hb {

// The dialog class exists for every module from the start.
void dialog_attach() { dlg::register_dialog_class(); }

}  // namespace hb
