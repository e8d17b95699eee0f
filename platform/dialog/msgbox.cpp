// Message boxes as real dialogs: the text, an icon, the buttons of the
// type and its default button. MessageBoxA shows this dialog unless a
// test's own HbSetMessageBoxHandler answers instead.
#include <algorithm>
#include <string>
#include <vector>

#include "dialog/dialog_internal.h"
#include "win/resources.h"

namespace hb::dlg {
namespace {

struct box_request {
  HWND owner = nullptr;
  std::string text, caption;
  UINT type = MB_OK;
  HICON user_icon = nullptr;
  DWORD_PTR help_id = 0;
  MSGBOXCALLBACK callback = nullptr;
  std::vector<int> buttons;
};

// MessageBoxIndirectA's extra fields for the box being shown on this thread.
const MSGBOXPARAMSA*& indirect() {
  thread_local const MSGBOXPARAMSA* p = nullptr;
  return p;
}

std::vector<int> buttons_of(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE: return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
  }
  return {IDOK};
}

const char* button_text(int id) {
  switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "&Abort";
    case IDRETRY: return "&Retry";
    case IDIGNORE: return "&Ignore";
    case IDYES: return "&Yes";
    case IDNO: return "&No";
    case IDTRYAGAIN: return "&Try Again";
    case IDCONTINUE: return "&Continue";
    case IDHELP: return "Help";
  }
  return "";
}

constexpr int kIconSize = 32;
constexpr int kMargin = 12;
constexpr int kButtonW = 75, kButtonH = 23, kButtonGap = 6;
constexpr int kTextId = 0xFFFF;

// The classic icons, drawn: a red stop sign, a yellow warning triangle, a
// blue information or question mark.
void draw_standard_icon(HDC dc, UINT kind, int x, int y) {
  COLORREF fill = kind == MB_ICONHAND ? RGB(200, 0, 0) : kind == MB_ICONEXCLAMATION ? RGB(255, 204, 0) : RGB(0, 70, 200);
  HBRUSH brush = CreateSolidBrush(fill);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(64, 64, 64));
  HGDIOBJ ob = SelectObject(dc, brush), op = SelectObject(dc, pen);
  if (kind == MB_ICONEXCLAMATION) {
    POINT tri[3] = {{x + kIconSize / 2, y + 1}, {x + kIconSize - 1, y + kIconSize - 2}, {x, y + kIconSize - 2}};
    Polygon(dc, tri, 3);
  } else {
    Ellipse(dc, x, y, x + kIconSize, y + kIconSize);
  }
  SelectObject(dc, ob);
  SelectObject(dc, op);
  DeleteObject(brush);
  DeleteObject(pen);
  const char* mark = kind == MB_ICONHAND ? "X" : kind == MB_ICONQUESTION ? "?" : kind == MB_ICONEXCLAMATION ? "!" : "i";
  HFONT font = CreateFontA(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "DejaVu Sans");
  HGDIOBJ of = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kind == MB_ICONEXCLAMATION ? RGB(0, 0, 0) : RGB(255, 255, 255));
  RECT r{x, y + 3, x + kIconSize, y + kIconSize};
  DrawTextA(dc, mark, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SelectObject(dc, of);
  DeleteObject(font);
}

void layout(HWND dlg, box_request* req) {
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(dlg, WM_GETFONT, 0, 0));
  HINSTANCE inst = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(dlg, GWLP_HINSTANCE));
  bool icon = (req->type & MB_ICONMASK) || req->user_icon;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  RECT tr{0, 0, 400, 0};
  DrawTextA(dc, req->text.c_str(), -1, &tr, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  SelectObject(dc, old);
  DeleteDC(dc);
  int text_x = kMargin + (icon ? kIconSize + kMargin : 0);
  int text_h = std::max(static_cast<int>(tr.bottom), icon ? kIconSize : 0);
  int n = static_cast<int>(req->buttons.size());
  int buttons_w = n * kButtonW + (n - 1) * kButtonGap;
  int client_w = std::max(text_x + static_cast<int>(tr.right) + kMargin, buttons_w + 2 * kMargin);
  int client_h = kMargin + text_h + kMargin + kButtonH + kMargin;

  int text_y = kMargin + (icon && tr.bottom < kIconSize ? (kIconSize - tr.bottom) / 2 : 0);
  HWND text = CreateWindowExA(0, WC_STATICA, req->text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX,
                              text_x, text_y, tr.right + 2, tr.bottom, dlg,
                              reinterpret_cast<HMENU>(static_cast<uintptr_t>(kTextId)), inst, nullptr);
  place_last(text);
  SendMessageA(text, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  UINT def_index = (req->type & MB_DEFMASK) >> 8;
  if (def_index >= req->buttons.size()) def_index = 0;
  int x = (client_w - buttons_w) / 2, y = client_h - kMargin - kButtonH;
  HWND def_button = nullptr;
  for (size_t i = 0; i < req->buttons.size(); ++i) {
    int id = req->buttons[i];
    bool is_def = i == def_index;
    HWND b = CreateWindowExA(0, WC_BUTTONA, button_text(id),
                             WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) |
                                 (is_def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
                             x, y, kButtonW, kButtonH, dlg, reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), inst,
                             nullptr);
    place_last(b);
    SendMessageA(b, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (is_def) def_button = b;
    x += kButtonW + kButtonGap;
  }
  RECT wr{0, 0, client_w, client_h};
  AdjustWindowRectEx(&wr, static_cast<DWORD>(GetWindowLongA(dlg, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongA(dlg, GWL_EXSTYLE)));
  int w = wr.right - wr.left, h = wr.bottom - wr.top;
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (req->owner) GetWindowRect(GetAncestor(req->owner, GA_ROOT), &area);
  const POINT at = on_work_area(area.left + (area.right - area.left - w) / 2, area.top + (area.bottom - area.top - h) / 2,
                                w, h);
  SetWindowPos(dlg, nullptr, at.x, at.y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
  if (def_button) {
    SendMessageA(dlg, DM_SETDEFID, static_cast<WPARAM>(GetDlgCtrlID(def_button)), 0);
    set_dialog_focus(dlg, def_button);
  }
}

bool has_button(const box_request& req, int id) {
  return std::find(req.buttons.begin(), req.buttons.end(), id) != req.buttons.end();
}

void show_help(HWND dlg, box_request* req) {
  HELPINFO hi{};
  hi.cbSize = sizeof hi;
  hi.iContextType = HELPINFO_WINDOW;
  hi.hItemHandle = dlg;
  hi.dwContextId = req->help_id;
  GetCursorPos(&hi.MousePos);
  if (req->callback) req->callback(&hi);
  else if (req->owner) SendMessageA(req->owner, WM_HELP, 0, reinterpret_cast<LPARAM>(&hi));
}

INT_PTR CALLBACK box_proc(HWND dlg, UINT msg, WPARAM wparam, LPARAM lparam) {
  auto* req = reinterpret_cast<box_request*>(GetWindowLongPtrA(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dlg, DWLP_USER, lparam);
      layout(dlg, reinterpret_cast<box_request*>(lparam));
      return FALSE;
    case WM_COMMAND: {
      if (!req || HIWORD(wparam) != BN_CLICKED) return FALSE;
      int id = LOWORD(wparam);
      if (id == IDHELP) {
        show_help(dlg, req);
        return TRUE;
      }
      if (id == IDCANCEL && !has_button(*req, IDCANCEL)) {
        // Esc and the close box answer a box that has only OK with OK.
        if (req->buttons.size() == 1 && req->buttons[0] == IDOK) EndDialog(dlg, IDOK);
        return TRUE;
      }
      if (has_button(*req, id)) EndDialog(dlg, id);
      return TRUE;
    }
    case WM_HELP:
      if (req) show_help(dlg, req);
      return TRUE;
    case WM_PAINT: {
      if (!req || !((req->type & MB_ICONMASK) || req->user_icon)) return FALSE;
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(dlg, &ps);
      if (req->user_icon) DrawIconEx(dc, kMargin, kMargin, req->user_icon, kIconSize, kIconSize, 0, nullptr, DI_NORMAL);
      else draw_standard_icon(dc, req->type & MB_ICONMASK, kMargin, kMargin);
      EndPaint(dlg, &ps);
      return TRUE;
    }
  }
  return FALSE;
}

}  // namespace

int show_box_dialog(void*, HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  box_request req;
  req.owner = owner;
  req.text = text ? text : "";
  req.caption = caption ? caption : "Error";
  req.type = type;
  req.buttons = buttons_of(type);
  HINSTANCE inst = nullptr;
  if (const MSGBOXPARAMSA* p = indirect()) {
    inst = p->hInstance;
    req.help_id = p->dwContextHelpId;
    req.callback = p->lpfnMsgBoxCallback;
    if ((type & MB_USERICON) && p->lpszIcon) req.user_icon = LoadIconA(p->hInstance, p->lpszIcon);
  }
  if (type & MB_HELP) req.buttons.push_back(IDHELP);

  dialog_template t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE;
  t.title = req.caption;
  if (type & MB_TOPMOST) t.ex_style |= WS_EX_TOPMOST;
  HWND top_owner = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
  bool disabled_owner = top_owner && IsWindowEnabled(top_owner) && !(type & MB_TASKMODAL);
  if (disabled_owner) EnableWindow(top_owner, FALSE);
  HWND dlg = create_from_template(inst, t, owner, box_proc, reinterpret_cast<LPARAM>(&req), true, true);
  if (!dlg) {
    if (disabled_owner) EnableWindow(top_owner, TRUE);
    return HbMessageBoxDefaultButton(type);
  }
  return static_cast<int>(run_modal(dlg, disabled_owner ? top_owner : nullptr));
}

}  // namespace hb::dlg

using namespace hb::dlg;

int MessageBoxIndirectA(LPCMSGBOXPARAMSA params) {
  if (!params || params->cbSize != sizeof(MSGBOXPARAMSA)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const MSGBOXPARAMSA* outer = indirect();
  indirect() = params;
  int r = MessageBoxA(params->hwndOwner, params->lpszText, params->lpszCaption, params->dwStyle);
  indirect() = outer;
  return r;
}
