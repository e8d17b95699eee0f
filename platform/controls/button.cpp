// The button control: push buttons, check boxes, radio buttons, group
// boxes and owner-drawn buttons.
#include "controls/control_base.h"

namespace hb::ctl {
namespace {

// One per window, from WM_NCCREATE to WM_NCDESTROY. tracking is a mouse press that holds the
// capture and space_down a press by key; pushed is only the look, and may be false while tracking
// when the pointer has left the button.
struct button_state {
  HFONT font = nullptr;
  UINT check = BST_UNCHECKED;
  bool pushed = false, focused = false, tracking = false, space_down = false;
  HANDLE image = nullptr;
};

DWORD type_of(HWND hwnd) { return style_of(hwnd) & BS_TYPEMASK; }
// Owner-drawn buttons and group boxes are not push buttons here, so paint and dlg_code treat them
// apart.
bool is_push(DWORD t) { return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_USERBUTTON || t == BS_PUSHBOX; }
bool is_radio(DWORD t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }
bool is_check(DWORD t) { return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE; }

// Other types ignore the call. It changes only this button and does not notify the parent; click
// does both the group and the notification.
void set_check(HWND hwnd, UINT check) {
  auto* s = state<button_state>(hwnd);
  DWORD t = type_of(hwnd);
  if (!is_radio(t) && !is_check(t)) return;
  // Two-state types have no third look, so a request for 2 is stored as 1.
  if (check == BST_INDETERMINATE && t != BS_3STATE && t != BS_AUTO3STATE) check = BST_CHECKED;
  if (s->check == check) return;
  s->check = check;
  // A checked radio button is the one the keyboard reaches in its group.
  if (is_radio(t)) {
    DWORD style = style_of(hwnd);
    SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(check ? style | WS_TABSTOP : style & ~WS_TABSTOP));
  }
  InvalidateRect(hwnd, nullptr, FALSE);
}

// The other auto radio buttons of the group go off.
void uncheck_group(HWND hwnd) {
  HWND first = hwnd;
  // Walks back to the button that starts the group, or to the first sibling when none before it
  // has WS_GROUP.
  while (!(style_of(first) & WS_GROUP))
    if (HWND prev = GetWindow(first, GW_HWNDPREV)) first = prev;
    else break;
  for (HWND c = first; c; c = GetWindow(c, GW_HWNDNEXT)) {
    // The first control usually has WS_GROUP itself, so it is exempt; the next one with the style
    // starts another group.
    if (c != first && (style_of(c) & WS_GROUP)) break;
    if (c != hwnd && (style_of(c) & BS_TYPEMASK) == BS_AUTORADIOBUTTON) {
      // Type bits mean something else in other classes, so the class name decides. A name too long
      // for the buffer is cut to 15 characters and still cannot match.
      char cls[16];
      GetClassNameA(c, cls, sizeof cls);
      // Sent as a message so that the sibling's own set_check also drops its WS_TABSTOP and
      // repaints it.
      if (lstrcmpiA(cls, WC_BUTTONA) == 0) SendMessageA(c, BM_SETCHECK, BST_UNCHECKED, 0);
    }
  }
}

// Only the auto types change their own check; for the others the parent hears of the click and has
// to set the check itself.
void click(HWND hwnd) {
  auto* s = state<button_state>(hwnd);
  switch (type_of(hwnd)) {
    case BS_AUTOCHECKBOX:
      set_check(hwnd, s->check ? BST_UNCHECKED : BST_CHECKED);
      break;
    case BS_AUTO3STATE:
      // Cycles 0, 1, 2 and back to 0: unchecked, checked, indeterminate.
      set_check(hwnd, (s->check + 1) % 3);
      break;
    case BS_AUTORADIOBUTTON:
      set_check(hwnd, BST_CHECKED);
      uncheck_group(hwnd);
      break;
  }
  // Comes after the check has changed, so a parent that asks with BM_GETCHECK reads the new value.
  notify(hwnd, BN_CLICKED);
}

void set_pushed(HWND hwnd, bool pushed) {
  auto* s = state<button_state>(hwnd);
  // Mouse moves and key repeats call this over and over; only a real change notifies and repaints.
  if (s->pushed == pushed) return;
  s->pushed = pushed;
  if (style_of(hwnd) & BS_NOTIFY) notify(hwnd, pushed ? BN_HILITE : BN_UNHILITE);
  InvalidateRect(hwnd, nullptr, FALSE);
}

UINT text_format(DWORD style, bool push) {
  UINT fmt = (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
  // BS_CENTER is BS_LEFT and BS_RIGHT together, so it also serves as the mask of the horizontal
  // field; BS_VCENTER does the same for BS_TOP and BS_BOTTOM. With no horizontal bits set a push
  // button centres its text and a check box keeps it left.
  DWORD h = style & BS_CENTER;
  if (h == BS_LEFT) fmt |= DT_LEFT;
  else if (h == BS_RIGHT) fmt |= DT_RIGHT;
  else if (h == BS_CENTER || (push && !h)) fmt |= DT_CENTER;
  DWORD v = style & BS_VCENTER;
  if (v == BS_TOP) fmt |= DT_TOP;
  else if (v == BS_BOTTOM) fmt |= DT_BOTTOM;
  else fmt |= DT_VCENTER;
  return fmt;
}

void draw_label(HWND hwnd, HDC dc, RECT r, UINT fmt) {
  std::string text = window_text(hwnd);
  // Without a transparent background the second drawing of disabled text would wipe out the
  // highlight under it.
  SetBkMode(dc, TRANSPARENT);
  if (!IsWindowEnabled(hwnd)) {
    // The classic engraved look of disabled text.
    RECT shadow = r;
    // The light copy goes one pixel down and right and is drawn first, so the grey text lies on
    // top.
    OffsetRect(&shadow, 1, 1);
    SetTextColor(dc, GetSysColor(COLOR_3DHILIGHT));
    DrawTextA(dc, text.c_str(), -1, &shadow, fmt);
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  } else {
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  }
  DrawTextA(dc, text.c_str(), -1, &r, fmt);
}

void paint(HWND hwnd, HDC dc) {
  auto* s = state<button_state>(hwnd);
  RECT r;
  GetClientRect(hwnd, &r);
  DWORD style = style_of(hwnd);
  DWORD t = style & BS_TYPEMASK;
  HGDIOBJ old_font = SelectObject(dc, font_or_default(s->font));
  if (t == BS_OWNERDRAW) {
    UINT st = 0;
    if (s->pushed) st |= ODS_SELECTED;
    if (s->focused) st |= ODS_FOCUS;
    if (!IsWindowEnabled(hwnd)) st |= ODS_DISABLED;
    DRAWITEMSTRUCT di{ODT_BUTTON, static_cast<UINT>(id_of(hwnd)), 0, ODA_DRAWENTIRE, st, hwnd, dc, r, 0};
    SendMessageA(GetParent(hwnd), WM_DRAWITEM, static_cast<WPARAM>(id_of(hwnd)), reinterpret_cast<LPARAM>(&di));
  } else if (is_push(t) || (style & BS_PUSHLIKE)) {
    control_brush(hwnd, dc, WM_CTLCOLORBTN);
    RECT face = r;
    bool def = t == BS_DEFPUSHBUTTON;
    if (def) {
      FrameRect(dc, &face, GetSysColorBrush(COLOR_WINDOWFRAME));
      // The default button's dark frame takes one pixel on each side, and the face is drawn inside
      // it.
      InflateRect(&face, -1, -1);
    }
    // A push-like check box or radio button stays down while it is checked, not just while it is
    // held.
    bool down = s->pushed || ((style & BS_PUSHLIKE) && s->check);
    DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (down ? DFCS_PUSHED : 0));
    RECT text = face;
    if (down) OffsetRect(&text, 1, 1);
    draw_label(hwnd, dc, text, text_format(style, true));
    if (s->focused) {
      RECT f = face;
      InflateRect(&f, -4, -4);
      DrawFocusRect(dc, &f);
    }
  } else if (t == BS_GROUPBOX) {
    HBRUSH b = control_brush(hwnd, dc, WM_CTLCOLORSTATIC);
    if (b) FillRect(dc, &r, b);
    int th = font_height(s->font);
    // The frame starts halfway down the title: a title 16 pixels high puts the top edge at 8, so
    // the line meets the middle of the text.
    RECT frame{r.left, r.top + th / 2, r.right, r.bottom};
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    std::string text = window_text(hwnd);
    if (!text.empty()) {
      RECT tr{r.left + 8, r.top, r.right - 8, r.top + th};
      // DT_CALCRECT draws nothing; it shrinks the rectangle to the text, so that only that stretch
      // of the frame is cleared.
      DrawTextA(dc, text.c_str(), -1, &tr, DT_SINGLELINE | DT_CALCRECT);
      // The cleared patch is two pixels wider on each side, which leaves a gap between the line
      // and the title. The left edge is moved back before the text is drawn.
      tr.left -= 2;
      tr.right += 2;
      if (b) FillRect(dc, &tr, b);
      tr.left += 2;
      draw_label(hwnd, dc, tr, DT_SINGLELINE | DT_LEFT | DT_TOP);
    }
  } else {
    HBRUSH b = control_brush(hwnd, dc, WM_CTLCOLORSTATIC);
    if (b) FillRect(dc, &r, b);
    int box = 13;
    bool left_text = (style & BS_LEFTTEXT) != 0;
    // Centres the box vertically: in a client 20 high it starts at (20 - 13) / 2 = 3 and ends at
    // 16.
    RECT br{left_text ? r.right - box : r.left, (r.top + r.bottom - box) / 2, 0, 0};
    br.right = br.left + box;
    br.bottom = br.top + box;
    UINT state = is_radio(t) ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
    if (s->check) state |= DFCS_CHECKED;
    // The classic indeterminate box: a grey check on a grey face.
    if (s->check == BST_INDETERMINATE) state |= DFCS_INACTIVE;
    if (s->pushed) state |= DFCS_PUSHED;
    if (!IsWindowEnabled(hwnd)) state |= DFCS_INACTIVE;
    DrawFrameControl(dc, &br, DFC_BUTTON, state);
    RECT tr = r;
    if (left_text) tr.right = br.left - 4;
    else tr.left = br.right + 4;
    draw_label(hwnd, dc, tr, text_format(style, false));
    if (s->focused) {
      std::string text = window_text(hwnd);
      RECT f = tr;
      // Measured again, because the focus rectangle goes round the text and not round the whole
      // label area.
      DrawTextA(dc, text.c_str(), -1, &f, DT_SINGLELINE | DT_CALCRECT);
      int h = f.bottom - f.top;
      // The measured rectangle still starts at the top of the label, so it is centred here with
      // one pixel to spare: text 16 high in a client of 20 gives 1 to 19.
      f.top = (r.top + r.bottom - h) / 2 - 1;
      f.bottom = f.top + h + 2;
      f.left -= 1;
      f.right += 1;
      DrawFocusRect(dc, &f);
    }
  }
  SelectObject(dc, old_font);
}

LRESULT dlg_code(HWND hwnd) {
  DWORD t = type_of(hwnd);
  if (t == BS_GROUPBOX) return DLGC_STATIC;
  // Has to come before the is_push test, which accepts the default type too.
  if (t == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
  if (is_push(t)) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
  if (is_radio(t)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
  return DLGC_BUTTON;
}

void on_kill_focus(HWND hwnd) {
  auto* s = state<button_state>(hwnd);
  s->focused = false;
  s->space_down = false;
  if (s->tracking) {
    // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; that handler acts only
    // while tracking is set. With space_down cleared as well, a later release of mouse or key
    // makes no click.
    s->tracking = false;
    ReleaseCapture();
  }
  set_pushed(hwnd, false);
  InvalidateRect(hwnd, nullptr, FALSE);
  if (style_of(hwnd) & BS_NOTIFY) notify(hwnd, BN_KILLFOCUS);
}

void on_button_down(HWND hwnd) {
  auto* s = state<button_state>(hwnd);
  if (type_of(hwnd) == BS_GROUPBOX) return;
  SetCapture(hwnd);
  // The press only starts here; the click waits for on_button_up.
  s->tracking = true;
  if (GetFocus() != hwnd) SetFocus(hwnd);
  set_pushed(hwnd, true);
}

void on_mouse_move(HWND hwnd, LPARAM lparam) {
  auto* s = state<button_state>(hwnd);
  if (!s->tracking) return;
  RECT r;
  GetClientRect(hwnd, &r);
  // Under capture the pointer may be left of or above the client, so the coordinates must be read
  // as signed.
  POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  // Leaving the button raises it and coming back presses it again, while tracking keeps the press
  // alive.
  set_pushed(hwnd, PtInRect(&r, p) != FALSE);
}

void on_button_up(HWND hwnd, LPARAM lparam) {
  auto* s = state<button_state>(hwnd);
  if (!s->tracking) return;
  s->tracking = false;
  ReleaseCapture();
  RECT r;
  GetClientRect(hwnd, &r);
  POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  bool inside = PtInRect(&r, p) != FALSE;
  set_pushed(hwnd, false);
  // Last on purpose: the parent may destroy the window while it handles the click, and s is not
  // used after this. A release outside drops the press without a click.
  if (inside) click(hwnd);
}

// The BM_ messages.
LRESULT bm(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case BM_GETCHECK:
      return state<button_state>(hwnd)->check;
    case BM_SETCHECK:
      set_check(hwnd, static_cast<UINT>(wparam));
      return 0;
    case BM_GETSTATE: {
      auto* s = state<button_state>(hwnd);
      // One value holds all three: a checked button with the focus gives 1 | 8 = 9.
      return s->check | (s->pushed ? BST_PUSHED : 0) | (s->focused ? BST_FOCUS : 0);
    }
    case BM_SETSTATE:
      set_pushed(hwnd, wparam != 0);
      return 0;
    case BM_SETSTYLE: {
      DWORD style = style_of(hwnd);
      // Only the low 16 bits, the button's own styles, are replaced; window styles such as
      // WS_VISIBLE and WS_TABSTOP stay.
      SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>((style & ~0xFFFFu) | (wparam & 0xFFFF)));
      if (LOWORD(lparam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case BM_CLICK:
      if (!IsWindowEnabled(hwnd)) return 0;
      // Down and up at once, so a BS_NOTIFY parent gets the same hilite pair as from a mouse
      // click; neither capture nor focus moves.
      set_pushed(hwnd, true);
      set_pushed(hwnd, false);
      click(hwnd);
      return 0;
    case BM_GETIMAGE:
      return reinterpret_cast<LRESULT>(state<button_state>(hwnd)->image);
    case BM_SETIMAGE: {
      auto* s = state<button_state>(hwnd);
      // The former handle goes back to the sender, and nothing here frees it.
      HANDLE old = s->image;
      s->image = reinterpret_cast<HANDLE>(lparam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
  }
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

}  // namespace

// Cases that break go on to DefWindowProcA at the end. The state exists only between WM_NCCREATE
// and WM_NCDESTROY, and most handlers use it without a test.
LRESULT CALLBACK button_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_NCCREATE:
      attach<button_state>(hwnd);
      break;
    case WM_NCDESTROY:
      detach<button_state>(hwnd);
      break;
    case WM_NCHITTEST:
      // Lets the mouse through to the controls that lie inside the frame.
      if (type_of(hwnd) == BS_GROUPBOX) return HTTRANSPARENT;
      break;
    case WM_GETDLGCODE:
      return dlg_code(hwnd);
    case WM_SETFONT:
      state<button_state>(hwnd)->font = reinterpret_cast<HFONT>(wparam);
      if (LOWORD(lparam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(state<button_state>(hwnd)->font);
    case WM_SETTEXT: {
      // The default procedure stores the text first, so that the repaint reads the new one.
      LRESULT r = DefWindowProcA(hwnd, msg, wparam, lparam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return r;
    }
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_SETFOCUS:
      state<button_state>(hwnd)->focused = true;
      InvalidateRect(hwnd, nullptr, FALSE);
      if (style_of(hwnd) & BS_NOTIFY) notify(hwnd, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      on_kill_focus(hwnd);
      return 0;
    case WM_LBUTTONDBLCLK: {
      DWORD t = type_of(hwnd);
      // These types report the double click and begin no press, so the release that follows finds
      // tracking off and does nothing. For the rest the second press counts as an ordinary one,
      // and fast clicking toggles a check box each time.
      if (t == BS_OWNERDRAW || is_radio(t) || (style_of(hwnd) & BS_NOTIFY)) {
        notify(hwnd, BN_DOUBLECLICKED);
        return 0;
      }
      [[fallthrough]];
    }
    case WM_LBUTTONDOWN:
      on_button_down(hwnd);
      return 0;
    case WM_MOUSEMOVE:
      on_mouse_move(hwnd, lparam);
      return 0;
    case WM_LBUTTONUP:
      on_button_up(hwnd, lparam);
      return 0;
    case WM_CAPTURECHANGED: {
      auto* s = state<button_state>(hwnd);
      // Losing the capture to another window ends the press without a click. The button's own
      // SetCapture names itself as the new owner and is let pass.
      if (s && s->tracking && reinterpret_cast<HWND>(lparam) != hwnd) {
        s->tracking = false;
        set_pushed(hwnd, false);
      }
      return 0;
    }
    case WM_KEYDOWN:
      if (wparam == VK_SPACE) {
        auto* s = state<button_state>(hwnd);
        s->space_down = true;
        set_pushed(hwnd, true);
        return 0;
      }
      break;
    case WM_KEYUP:
      if (wparam == VK_SPACE) {
        auto* s = state<button_state>(hwnd);
        // A release whose press did not come here, or was dropped with the focus, must not click.
        if (!s->space_down) return 0;
        s->space_down = false;
        set_pushed(hwnd, false);
        click(hwnd);
        return 0;
      }
      break;
    case WM_CHAR:
      // The space bar has done its work through the key messages, so its character is swallowed.
      if (wparam == ' ') return 0;
      break;
    case BM_GETCHECK:
    case BM_SETCHECK:
    case BM_GETSTATE:
    case BM_SETSTATE:
    case BM_SETSTYLE:
    case BM_CLICK:
    case BM_GETIMAGE:
    case BM_SETIMAGE:
      return bm(hwnd, msg, wparam, lparam);
    case WM_ERASEBKGND:
    case WM_PAINT:
      return paint_message(hwnd, msg, paint);
  }
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

}  // namespace hb::ctl
