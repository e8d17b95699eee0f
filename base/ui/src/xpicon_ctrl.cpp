// The dialog icon control that paints its icon with per-pixel transparency.
#include "ui/xpicon_ctrl.h"

#include <algorithm>

#include "ui/dlg_template.h"

namespace {

constexpr UINT kSetIconMessage = 0x0170;  // STM_SETICON
constexpr UINT kGetIconMessage = 0x0171;  // STM_GETICON
constexpr UINT kCtlColorStatic = 0x0138;  // WM_CTLCOLORSTATIC
constexpr WORD kStaticClass = 0x0082;
constexpr DWORD kIconType = 3;            // SS_ICON
constexpr UINT kCentred = ALPHA_HCENTER | ALPHA_VCENTER;

// The control's rectangle in its parent's client coordinates.
RECT rect_in_parent(HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

}  // namespace

void xpicon_ctrl::set_icon(HMODULE icon_module, LPCSTR name) {
  images.reset();
  if (!icon_module || !name) {
    SendMessageA(window, kSetIconMessage, 0, 0);
    return;
  }
  images = alpha_image_list::create(32, 32, 1, 1);
  if (images->add_group_icon(icon_module, name) < 0) {
    images.reset();  // a missing icon leaves the static's own icon
    return;
  }
  RECT r = rect_in_parent(window);
  MoveWindow(window, r.left, r.top, 32, 32, FALSE);
}

LRESULT xpicon_ctrl::process_message(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == XPICON_SET_ICON) {
    set_icon(reinterpret_cast<HMODULE>(wparam), reinterpret_cast<LPCSTR>(lparam));
    InvalidateRect(window, nullptr, FALSE);
    return 1;
  }
  if (message == kSetIconMessage) {
    images.reset();
    HWND hwnd = window;
    HWND parent = GetParent(hwnd);
    LRESULT result = win_impl::process_message(message, wparam, lparam);
    RECT r = rect_in_parent(hwnd);
    InvalidateRect(parent, &r, TRUE);
    UpdateWindow(parent);
    return result;
  }
  return win_impl::process_message(message, wparam, lparam);
}

LRESULT xpicon_ctrl::on_paint() {
  RECT r;
  GetClientRect(window, &r);
  r.right = std::max<LONG>(r.right, r.left + 32);
  r.bottom = std::max<LONG>(r.bottom, r.top + 32);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  // A window here starts from its own empty surface: lay down the dialog's
  // background first, as the static itself would, so the icon blends onto it.
  auto brush = reinterpret_cast<HBRUSH>(
      SendMessageA(GetParent(window), kCtlColorStatic, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window)));
  if (!brush)
    brush = reinterpret_cast<HBRUSH>(
        DefWindowProcA(window, kCtlColorStatic, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window)));
  if (brush) FillRect(dc, &r, brush);
  if (images) {
    alpha_image_list::draw(dc, images.get(), 0, r, kCentred);
  } else if (auto icon = reinterpret_cast<HICON>(SendMessageA(window, kGetIconMessage, 0, 0))) {
    draw_icon_alpha(dc, icon, r, kCentred);
  }
  EndPaint(window, &ps);
  return 1;
}

bool xpicon_ctrl::attach_dialog_icons(HWND dialog, HINSTANCE resource_instance, LPCSTR template_name,
                                      HMODULE icon_module) {
  HRSRC found = FindResourceA(resource_instance, template_name, RT_DIALOG);
  if (!found) return false;
  HGLOBAL loaded = LoadResource(resource_instance, found);
  auto* data = static_cast<const BYTE*>(LockResource(loaded));
  if (!data) return false;
  const BYTE* end = data + SizeofResource(resource_instance, found);
  bool extended = dlgtemplate_is_extended(data);
  int items = dlgtemplate_item_count(data, extended);
  const BYTE* item = dlgtemplate_first_item(data, extended);
  HWND child = GetWindow(dialog, GW_CHILD);
  for (int i = 0; i < items && item < end; ++i) {
    dlgtemplate_item info = dlgtemplate_read_item(item, extended);
    if (info.class_ordinal == kStaticClass && (info.style & 0x1F) == kIconType) {
      bool has_id = info.id != -1 && info.id != 0xFFFF;
      HWND target = has_id ? GetDlgItem(dialog, info.id) : child;
      if (target) {
        auto* control = new xpicon_ctrl;  // owned by its window: deleted after WM_NCDESTROY
        control->delete_after_destroy = 1;
        if (!control->attach(target, false)) {
          delete control;
        } else if (!icon_module || !info.title_is_ordinal) {
          SendMessageA(target, kSetIconMessage, 0, 0);
        } else {
          control->set_icon(icon_module, MAKEINTRESOURCEA(info.title_ordinal));
        }
      }
    }
    item = dlgtemplate_next_item(item, extended);
    if (child) child = GetWindow(child, GW_HWNDNEXT);
  }
  FreeResource(loaded);
  return true;
}
