// The edit control's window procedure: creation and teardown, the window
// messages and the EM_ messages, each handed to the part that serves it.
#include "controls/edit.h"

namespace hb::ctl {
namespace edit {
namespace {

void on_nc_create(HWND hwnd, const CREATESTRUCTA* cs) {
  auto* s = attach<edit_state>(hwnd);
  s->hwnd = hwnd;
  if (style_of(hwnd) & ES_PASSWORD) s->password = '*';
  if (multiline(*s)) s->limit = 0x7FFFFFFE;
  if (cs && cs->lpszName) s->text = cs->lpszName;
}

LRESULT dlg_code(const edit_state& s, const MSG* m) {
  LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
  if (multiline(s) && (style_of(s.hwnd) & ES_WANTRETURN) && m && m->message == WM_KEYDOWN && m->wParam == VK_RETURN)
    code |= DLGC_WANTMESSAGE;
  return code;
}

// EM_ messages of lines, scrolling and the formatting rectangle.
LRESULT line_message(edit_state& s, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case EM_GETLINECOUNT: return multiline(s) ? static_cast<LRESULT>(line_starts(s.text).size()) : 1;
    case EM_LINEINDEX: return line_index(s, wparam_int(wp));
    case EM_LINEFROMCHAR:
      return line_of(s.text, wparam_int(wp) < 0 ? s.caret : std::min(s.text.size(), static_cast<size_t>(wp)));
    case EM_LINELENGTH: return line_length(s, wp);
    case EM_GETLINE: return get_line(s, wparam_int(wp), lparam_as<char>(lp));
    case EM_GETFIRSTVISIBLELINE: return s.first_line;
    case EM_SCROLLCARET:
      scroll_to_caret(s);
      InvalidateRect(s.hwnd, nullptr, TRUE);
      return TRUE;
    case EM_GETRECT:
      if (lp) {
        GetClientRect(s.hwnd, lparam_as<RECT>(lp));
        InflateRect(lparam_as<RECT>(lp), -kMargin, 0);
      }
      return 0;
    case EM_SETMARGINS: return 0;
  }
  return DefWindowProcA(s.hwnd, msg, wp, lp);
}

// EM_ messages of the selection, the limit, the flags and undo; the rest
// go on to line_message.
LRESULT em(edit_state& s, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case EM_GETSEL: {
      auto a = static_cast<DWORD>(sel_min(s)), b = static_cast<DWORD>(sel_max(s));
      if (wp) *wparam_as<DWORD>(wp) = a;
      if (lp) *lparam_as<DWORD>(lp) = b;
      return MAKELRESULT(std::min<DWORD>(a, 0xFFFF), std::min<DWORD>(b, 0xFFFF));
    }
    case EM_SETSEL:
      set_sel(s, wparam_int(wp), lparam_int(lp));
      return 0;
    case EM_REPLACESEL:
      replace_selection(s, lp ? lparam_as<const char>(lp) : "", wp != 0, true);
      scroll_to_caret(s);
      return 0;
    case EM_LIMITTEXT:
      s.limit = wp ? static_cast<size_t>(wp) : (multiline(s) ? 0xFFFFFFFFu : 0x7FFFFFFEu);
      return 0;
    case EM_GETLIMITTEXT: return static_cast<LRESULT>(s.limit);
    case EM_SETREADONLY: {
      DWORD style = style_of(s.hwnd);
      SetWindowLongA(s.hwnd, GWL_STYLE, static_cast<LONG>(wp ? style | ES_READONLY : style & ~ES_READONLY));
      InvalidateRect(s.hwnd, nullptr, TRUE);
      return TRUE;
    }
    case EM_GETMODIFY: return s.modified;
    case EM_SETMODIFY:
      s.modified = wp != 0;
      return 0;
    case EM_SETPASSWORDCHAR:
      s.password = static_cast<char>(wp);
      InvalidateRect(s.hwnd, nullptr, TRUE);
      return 0;
    case EM_GETPASSWORDCHAR: return static_cast<unsigned char>(s.password);
    case EM_CANUNDO: return s.can_undo;
    case EM_UNDO: return undo(s);
    case EM_EMPTYUNDOBUFFER:
      s.can_undo = false;
      return 0;
  }
  return line_message(s, msg, wp, lp);
}

// Window messages; the rest go on to the EM_ messages.
LRESULT dispatch(edit_state& s, UINT msg, WPARAM wp, LPARAM lp) {
  HWND hwnd = s.hwnd;
  switch (msg) {
    case WM_GETDLGCODE: return dlg_code(s, lparam_as<const MSG>(lp));
    case WM_SETFONT:
      s.font = wparam_font(wp);
      if (lparam_redraw(lp)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s.font);
    case WM_SETTEXT:
      set_text(s, lparam_as<const char>(lp));
      return TRUE;
    case WM_GETTEXT: return answer_get_text(s.text, wp, lp);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(s.text.size());
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      s.focused = msg == WM_SETFOCUS;
      InvalidateRect(hwnd, nullptr, TRUE);
      notify(hwnd, s.focused ? EN_SETFOCUS : EN_KILLFOCUS);
      return 0;
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_KEYDOWN:
      if (on_key_down(s, wp)) return 0;
      return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_CHAR:
      on_char(s, static_cast<UINT>(wp));
      return 0;
    case WM_LBUTTONDOWN:
      on_button_down(s, wp, lparam_point(lp));
      return 0;
    case WM_MOUSEMOVE:
      on_mouse_move(s, lparam_point(lp));
      return 0;
    case WM_LBUTTONUP:
      on_button_up(s);
      return 0;
    case WM_LBUTTONDBLCLK:
      on_double_click(s, lparam_point(lp));
      return 0;
    case WM_UNDO: return undo(s);
    case WM_COPY:
      copy_selection(s);
      return 0;
    case WM_CUT:
      cut(s);
      return 0;
    case WM_PASTE:
      paste(s);
      return 0;
    case WM_CLEAR:
      clear(s);
      return 0;
    case WM_ERASEBKGND:
    case WM_PAINT: return paint_message(hwnd, msg, paint);
  }
  return em(s, msg, wp, lp);
}

}  // namespace
}  // namespace edit

LRESULT CALLBACK edit_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  using edit::edit_state;
  if (msg == WM_NCCREATE) {
    edit::on_nc_create(hwnd, lparam_as<CREATESTRUCTA>(lparam));
    // The edit does not move its scroll bars yet: they stay, with no thumb,
    // rather than show a window's default range.
    SCROLLINFO none{sizeof none, SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0, 0, 0, 0, 0};
    for (int bar : {SB_VERT, SB_HORZ}) SetScrollInfo(hwnd, bar, &none, FALSE);
    return DefWindowProcA(hwnd, msg, wparam, lparam);
  }
  auto* s = state<edit_state>(hwnd);
  if (!s) return DefWindowProcA(hwnd, msg, wparam, lparam);
  if (msg == WM_NCDESTROY) {
    detach<edit_state>(hwnd);
    return DefWindowProcA(hwnd, msg, wparam, lparam);
  }
  return edit::dispatch(*s, msg, wparam, lparam);
}

}  // namespace hb::ctl
