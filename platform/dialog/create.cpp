// Dialogs from templates: the window, its font, its controls, WM_INITDIALOG
// and the focus rule.
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "dialog/dialog_internal.h"
#include "win/menu.h"
#include "win/resources.h"

namespace hb::dlg {
namespace {

struct state_table {
  std::mutex m;
  std::map<HWND, std::unique_ptr<dialog_state>> states;
};
state_table& table() {
  static auto* t = new state_table;
  return *t;
}

// Pixels from dialog units, rounding as the platform does.
int dlu_x(int v, int base) { return MulDiv(v, base, 4); }
int dlu_y(int v, int base) { return MulDiv(v, base, 8); }

const void* find_template(HINSTANCE instance, LPCSTR name) {
  HRSRC res = FindResourceA(instance, name, RT_DIALOG);
  if (!res) return nullptr;
  HGLOBAL data = LoadResource(instance, res);
  return data ? LockResource(data) : nullptr;
}

}  // namespace

pending_dialog*& pending() {
  thread_local pending_dialog* p = nullptr;
  return p;
}

dialog_state* state_of(HWND dialog) {
  auto& t = table();
  std::lock_guard<std::mutex> g(t.m);
  auto it = t.states.find(dialog);
  return it == t.states.end() ? nullptr : it->second.get();
}

void attach_state(HWND dialog, dialog_state* s) {
  auto& t = table();
  std::lock_guard<std::mutex> g(t.m);
  t.states[dialog].reset(s);
}

void drop_state(HWND dialog) {
  std::unique_ptr<dialog_state> gone;
  {
    auto& t = table();
    std::lock_guard<std::mutex> g(t.m);
    auto it = t.states.find(dialog);
    if (it == t.states.end()) return;
    gone = std::move(it->second);
    t.states.erase(it);
  }
  if (gone->own_font && gone->font) DeleteObject(gone->font);
}

void font_base_units(HFONT font, int* cx, int* cy) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE size{};
  GetTextExtentPoint32A(dc, letters, 52, &size);
  SelectObject(dc, old);
  DeleteDC(dc);
  *cx = (size.cx / 26 + 1) / 2;
  *cy = tm.tmHeight;
  if (*cx <= 0) *cx = 6;
  if (*cy <= 0) *cy = 13;
}

HFONT create_template_font(const dialog_template& t) {
  HDC dc = CreateCompatibleDC(nullptr);
  int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  DeleteDC(dc);
  if (dpi <= 0) dpi = 96;
  return CreateFontA(-MulDiv(t.point_size, dpi, 72), 0, 0, 0, t.weight ? t.weight : FW_NORMAL, t.italic, 0, 0,
                     static_cast<DWORD>(t.charset), 0, 0, 0, 0, t.face.c_str());
}

void place_last(HWND control) {
  SetWindowPos(control, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
}

HWND create_from_template(HINSTANCE instance, const dialog_template& t, HWND owner, DLGPROC proc, LPARAM init,
                          bool modal, bool message_box) {
  // An owner that names no window fails the dialog, as CreateWindowEx fails its parent.
  if (owner && !IsWindow(owner)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  register_dialog_class();
  auto st = std::make_unique<dialog_state>();
  st->modal = modal;
  st->message_box = message_box;
  if (t.style & DS_SETFONT) {
    st->font = create_template_font(t);
    st->own_font = st->font != nullptr;
  }
  if (!st->font) st->font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  font_base_units(st->font, &st->base_x, &st->base_y);

  DWORD style = t.style;
  DWORD ex_style = t.ex_style;
  if (style & DS_MODALFRAME) ex_style |= WS_EX_DLGMODALFRAME;
  if (style & DS_CONTEXTHELP) ex_style |= WS_EX_CONTEXTHELP;
  if (style & DS_CONTROL) {
    style &= ~(WS_CAPTION | WS_SYSMENU);
    ex_style |= WS_EX_CONTROLPARENT;
  }
  RECT r{0, 0, dlu_x(t.cx, st->base_x), dlu_y(t.cy, st->base_y)};
  bool has_menu = !t.menu.empty() || t.menu_id;
  AdjustWindowRectEx(&r, style & ~WS_VISIBLE, has_menu, ex_style);
  int x = dlu_x(t.x, st->base_x), y = dlu_y(t.y, st->base_y);
  int w = r.right - r.left, h = r.bottom - r.top;
  if (!(style & WS_CHILD)) {
    POINT origin{0, 0};
    if (owner && !(style & DS_ABSALIGN)) ClientToScreen(owner, &origin);
    x += origin.x + r.left;
    y += origin.y + r.top;
    if (style & (DS_CENTER | DS_CENTERMOUSE)) {
      RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
      if (owner) GetWindowRect(GetAncestor(owner, GA_ROOT), &area);
      x = area.left + ((area.right - area.left) - w) / 2;
      y = area.top + ((area.bottom - area.top) - h) / 2;
    }
    const POINT at = on_work_area(x, y, w, h);
    x = at.x;
    y = at.y;
  }
  HMENU menu = nullptr;
  if (t.menu_id) menu = LoadMenuA(instance, MAKEINTRESOURCEA(t.menu_id));
  else if (!t.menu.empty()) menu = LoadMenuA(instance, t.menu.c_str());

  pending_dialog p{proc, st.get()};
  pending_dialog* outer = pending();
  pending() = &p;
  HWND parent = owner;
  // Another process's window has no root here: the window manager finds it.
  if (owner && !(style & WS_CHILD) && GetAncestor(owner, GA_ROOT)) parent = GetAncestor(owner, GA_ROOT);
  dialog_state* raw = st.release();
  HWND dlg = CreateWindowExA(ex_style, t.cls.empty() ? kDialogClass : t.cls.c_str(), t.title.c_str(),
                             style & ~WS_VISIBLE, x, y, w, h, parent, menu, instance, nullptr);
  pending() = outer;
  if (!dlg) {
    if (!state_of(dlg)) {
      if (raw->own_font) DeleteObject(raw->font);
      delete raw;
    }
    return nullptr;
  }
  if (!state_of(dlg)) attach_state(dlg, raw);  // a custom class that never reached DefDlgProcA
  if (proc && !GetWindowLongPtrA(dlg, DWLP_DLGPROC))
    SetWindowLongPtrA(dlg, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
  dialog_state* s = state_of(dlg);
  if (t.style & DS_SETFONT) SendMessageA(dlg, WM_SETFONT, reinterpret_cast<WPARAM>(s->font), FALSE);

  for (const auto& it : t.items) {
    int cx = dlu_x(it.cx, s->base_x), cy = dlu_y(it.cy, s->base_y);
    HWND ctl = CreateWindowExA(it.ex_style | WS_EX_NOPARENTNOTIFY, it.cls.c_str(), it.title.c_str(),
                               it.style | WS_CHILD, dlu_x(it.x, s->base_x), dlu_y(it.y, s->base_y), cx, cy,
                               dlg, reinterpret_cast<HMENU>(static_cast<uintptr_t>(it.id)), instance,
                               const_cast<void*>(it.creation_data));
    if (!ctl) {
      if (t.style & DS_NOFAILCREATE) continue;
      DestroyWindow(dlg);
      return nullptr;
    }
    place_last(ctl);
    if (it.help_id) SetWindowContextHelpId(ctl, it.help_id);
    SendMessageA(ctl, WM_SETFONT, reinterpret_cast<WPARAM>(s->font), FALSE);
  }
  if (t.help_id) SetWindowContextHelpId(dlg, t.help_id);
  // Windows are drawn opaque one over the other: a group box goes under the
  // controls it frames so that they show.
  std::vector<HWND> group_boxes;
  for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char cls[16];
    GetClassNameA(c, cls, sizeof cls);
    if (lstrcmpiA(cls, WC_BUTTONA) == 0 && (GetWindowLongA(c, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX)
      group_boxes.push_back(c);
  }
  for (HWND g : group_boxes) place_last(g);
  // The template's default push button stays the dialog's default while
  // other push buttons borrow the look with the focus.
  if (!s->def_id)
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
      if (SendMessageA(c, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) {
        s->def_id = GetDlgCtrlID(c);
        break;
      }

  // WM_INITDIALOG offers the first tab stop; a nonzero answer takes it.
  HWND first = GetNextDlgTabItem(dlg, nullptr, FALSE);
  LRESULT take = SendMessageA(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), init);
  if (!IsWindow(dlg)) return nullptr;
  if (take && first) set_dialog_focus(dlg, first);
  if ((t.style & WS_VISIBLE) && !(state_of(dlg) && state_of(dlg)->ended)) {
    // A dialog that placed itself minimized or maximized, and is shown so,
    // keeps that state.
    if (!IsWindowVisible(dlg) || !(IsIconic(dlg) || IsZoomed(dlg))) ShowWindow(dlg, SW_SHOWNORMAL);
    UpdateWindow(dlg);
  }
  return dlg;
}

}  // namespace hb::dlg

using namespace hb::dlg;

HWND CreateDialogIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA tmpl, HWND owner, DLGPROC proc,
                                LPARAM init) {
  dialog_template t;
  if (!parse_template(tmpl, &t)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return create_from_template(instance, t, owner, proc, init, false);
}

HWND CreateDialogParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM init) {
  const void* bytes = find_template(instance, name);
  if (!bytes) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return CreateDialogIndirectParamA(instance, static_cast<LPCDLGTEMPLATEA>(bytes), owner, proc, init);
}

INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA tmpl, HWND owner, DLGPROC proc,
                                LPARAM init) {
  dialog_template t;
  if (!parse_template(tmpl, &t)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  HWND top_owner = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
  bool disabled_owner = top_owner && IsWindowEnabled(top_owner);
  if (disabled_owner) EnableWindow(top_owner, FALSE);
  t.style |= WS_VISIBLE;
  HWND dlg = create_from_template(instance, t, owner, proc, init, true);
  if (!dlg) {
    if (disabled_owner) EnableWindow(top_owner, TRUE);
    return -1;
  }
  INT_PTR result = run_modal(dlg, disabled_owner ? top_owner : nullptr);
  return result;
}

INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM init) {
  const void* bytes = find_template(instance, name);
  if (!bytes) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return -1;
  }
  return DialogBoxIndirectParamA(instance, static_cast<LPCDLGTEMPLATEA>(bytes), owner, proc, init);
}
