// Keyboard navigation inside a dialog: tab stops, groups, the default
// button, Esc, mnemonics and F1.
#include <cctype>
#include <string>
#include <vector>

#include "dialog/dialog_internal.h"

namespace hb::dlg {
namespace {

constexpr UINT kWmKeyF1 = 0x004D;  // the platform's "F1 pressed", from TranslateMessage

LONG style_of(HWND h) { return GetWindowLongA(h, GWL_STYLE); }
// By the control's own style bits: a dialog's controls count before the
// dialog itself is shown.
bool usable(HWND h) { return (style_of(h) & (WS_VISIBLE | WS_DISABLED)) == WS_VISIBLE; }
bool control_parent(HWND h) { return (GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) != 0; }

// The controls of a dialog in order, descending into WS_EX_CONTROLPARENT
// children as if their controls were the dialog's own.
void flatten(HWND parent, std::vector<HWND>* out) {
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (control_parent(c)) {
      if (usable(c)) flatten(c, out);
    } else {
      out->push_back(c);
    }
  }
}

UINT dlg_code(HWND hwnd, const MSG* msg) {
  return static_cast<UINT>(SendMessageA(hwnd, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg)));
}

char mnemonic_of(const std::string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
  }
  return 0;
}

std::string text_of(HWND h) {
  char buf[512];
  int n = GetWindowTextA(h, buf, sizeof buf);
  return std::string(buf, n > 0 ? static_cast<size_t>(n) : 0);
}

// Alt+letter or a letter where the focus takes no characters.
bool do_mnemonic(HWND dlg, HWND from, UINT ch) {
  char want = static_cast<char>(std::tolower(static_cast<int>(ch & 0xFF)));
  if (!want) return false;
  std::vector<HWND> all;
  flatten(dlg, &all);
  size_t start = 0;
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i] == from) start = i + 1;
  for (size_t k = 0; k < all.size(); ++k) {
    HWND c = all[(start + k) % all.size()];
    if (!usable(c)) continue;
    UINT code = dlg_code(c, nullptr);
    if ((code & DLGC_STATIC) && (style_of(c) & SS_NOPREFIX) && !(code & DLGC_BUTTON)) continue;
    if (mnemonic_of(text_of(c)) != want) continue;
    if (code & DLGC_STATIC && !(code & DLGC_BUTTON)) {
      // A label gives the focus to the control after it.
      size_t idx = (start + k) % all.size();
      for (size_t j = 1; j < all.size(); ++j) {
        HWND next = all[(idx + j) % all.size()];
        if (usable(next) && !(dlg_code(next, nullptr) & DLGC_STATIC)) {
          set_dialog_focus(dlg, next);
          break;
        }
      }
      return true;
    }
    if (code & DLGC_BUTTON) {
      if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
        SendMessageA(c, BM_CLICK, 0, 0);
      } else {
        set_dialog_focus(dlg, c);
        SendMessageA(c, BM_CLICK, 0, 0);
      }
      return true;
    }
    set_dialog_focus(dlg, c);
    return true;
  }
  return false;
}

void press_button(HWND dlg, int id) {
  HWND button = GetDlgItem(dlg, id);
  if (button && !IsWindowEnabled(button)) {
    MessageBeep(0);
    return;
  }
  SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

void send_help(HWND target) {
  HELPINFO hi{};
  hi.cbSize = sizeof hi;
  hi.iContextType = HELPINFO_WINDOW;
  hi.iCtrlId = GetDlgCtrlID(target);
  hi.hItemHandle = target;
  hi.dwContextId = GetWindowContextHelpId(target);
  GetCursorPos(&hi.MousePos);
  SendMessageA(target, WM_HELP, 0, reinterpret_cast<LPARAM>(&hi));
}

// The first control of the group a control belongs to.
HWND group_start(HWND h) {
  HWND first = h;
  while (!(style_of(first) & WS_GROUP)) {
    HWND prev = GetWindow(first, GW_HWNDPREV);
    if (!prev) break;
    first = prev;
  }
  return first;
}

}  // namespace
}  // namespace hb::dlg

using namespace hb::dlg;

HWND GetNextDlgTabItem(HWND dlg, HWND control, BOOL previous) {
  std::vector<HWND> all;
  flatten(dlg, &all);
  // In a group of radio buttons only the checked one is a stop (or the
  // group's first stop when none is checked).
  auto radio_stop = [&](HWND h) {
    HWND first = group_start(h);
    HWND first_stop = nullptr;
    for (HWND c = first; c; c = GetWindow(c, GW_HWNDNEXT)) {
      if (c != first && (style_of(c) & WS_GROUP)) break;
      if (!(dlg_code(c, nullptr) & DLGC_RADIOBUTTON)) continue;
      if (SendMessageA(c, BM_GETCHECK, 0, 0)) return false;
      if (!first_stop && usable(c) && (style_of(c) & WS_TABSTOP)) first_stop = c;
    }
    return first_stop == h;
  };
  auto stop = [&](HWND h) {
    if (!usable(h) || !(style_of(h) & WS_TABSTOP)) return false;
    if (h == control) return true;
    if ((dlg_code(h, nullptr) & DLGC_RADIOBUTTON) && !SendMessageA(h, BM_GETCHECK, 0, 0)) return radio_stop(h);
    return true;
  };
  int n = static_cast<int>(all.size());
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (all[i] == control) at = i;
  for (int k = 1; k <= n; ++k) {
    int i = at < 0 ? (previous ? n - k : k - 1) : ((at + (previous ? -k : k)) % n + n) % n;
    if (stop(all[i])) return all[i];
  }
  return control;
}

HWND GetNextDlgGroupItem(HWND dlg, HWND control, BOOL previous) {
  if (!control) return GetNextDlgTabItem(dlg, nullptr, previous);
  HWND parent = GetParent(control);
  std::vector<HWND> sib;
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) sib.push_back(c);
  int n = static_cast<int>(sib.size()), at = 0;
  for (int i = 0; i < n; ++i)
    if (sib[i] == control) at = i;
  int first = at;
  while (first > 0 && !(style_of(sib[first]) & WS_GROUP)) --first;
  int last = at + 1;
  while (last < n && !(style_of(sib[last]) & WS_GROUP)) ++last;
  int size = last - first;
  for (int k = 1; k < size; ++k) {
    int i = first + (((at - first) + (previous ? -k : k)) % size + size) % size;
    if (usable(sib[i]) && !(dlg_code(sib[i], nullptr) & DLGC_STATIC)) return sib[i];
  }
  return control;
}

BOOL IsDialogMessageA(HWND dlg, LPMSG msg) {
  if (!msg || !dlg) return FALSE;
  if (msg->hwnd != dlg && !IsChild(dlg, msg->hwnd)) return FALSE;
  HWND focus = msg->hwnd;
  switch (msg->message) {
    case WM_KEYDOWN: {
      UINT code = dlg_code(focus, msg);
      if (code & (DLGC_WANTMESSAGE | DLGC_WANTALLKEYS)) break;
      switch (msg->wParam) {
        case VK_TAB:
          if (code & DLGC_WANTTAB) break;
          SendMessageA(dlg, WM_NEXTDLGCTL, (GetKeyState(VK_SHIFT) & 0x8000) ? 1 : 0, 0);
          return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
          if (code & DLGC_WANTARROWS) break;
          bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
          HWND next = GetNextDlgGroupItem(dlg, focus, back);
          if (next && next != focus) {
            set_dialog_focus(dlg, next);
            UINT next_code = dlg_code(next, nullptr);
            if ((next_code & DLGC_RADIOBUTTON) && (style_of(next) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
              SendMessageA(next, BM_CLICK, 0, 0);
          }
          return TRUE;
        }
        case VK_RETURN: {
          if (focus != dlg && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) && IsWindowEnabled(focus)) {
            press_button(dlg, GetDlgCtrlID(focus));
            return TRUE;
          }
          LRESULT def = SendMessageA(dlg, DM_GETDEFID, 0, 0);
          press_button(dlg, HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK);
          return TRUE;
        }
        case VK_ESCAPE:
          press_button(dlg, IDCANCEL);
          return TRUE;
      }
      break;
    }
    case WM_CHAR: {
      UINT code = dlg_code(focus, msg);
      if (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) break;
      if (msg->wParam == '\t' || msg->wParam == '\r' || msg->wParam == 0x1B) return TRUE;
      if (do_mnemonic(dlg, focus, static_cast<UINT>(msg->wParam))) return TRUE;
      break;
    }
    case WM_SYSCHAR:
      if (do_mnemonic(dlg, focus, static_cast<UINT>(msg->wParam))) return TRUE;
      break;
    case kWmKeyF1:
      send_help(focus);
      return TRUE;
  }
  TranslateMessage(msg);
  DispatchMessageA(msg);
  return TRUE;
}
