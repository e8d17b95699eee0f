// The property sheet's pages: reading the caller's records, creating pages
// on first show, switching between them and the OK, Apply, Cancel and wizard
// steps with the pages' say.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "commctrl/propsheet.h"

namespace hb::cc::sheet {
namespace {

constexpr UINT kMaxPages = 256;
constexpr DWORD kMaxRecord = 0x10000;  // no page record is anywhere near this big

std::string text_or_id(HINSTANCE instance, LPCSTR text) {
  if (!text) return {};
  if (!IS_INTRESOURCE(text)) return text;
  char buffer[512];
  int n = LoadStringA(instance, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(text)), buffer, sizeof buffer);
  return std::string(buffer, static_cast<size_t>(std::max(n, 0)));
}

const void* page_template(const PROPSHEETPAGEA& psp) {
  if (psp.dwFlags & PSP_DLGINDIRECT) return psp.pResource;
  HRSRC res = FindResourceA(psp.hInstance, psp.pszTemplate, RT_DIALOG);
  HGLOBAL data = res ? LoadResource(psp.hInstance, res) : nullptr;
  return data ? LockResource(data) : nullptr;
}

bool ended(const sheet_state& s) {
  hb::dlg::dialog_state* d = hb::dlg::state_of(s.hwnd);
  return !d || d->ended;
}

// A page is a control-parent child of the sheet, whatever its template says.
bool create_page(sheet_state& s, int index) {
  page& p = s.pages[static_cast<size_t>(index)];
  hb::dlg::dialog_template t = p.tmpl;
  t.style &= ~static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE | WS_DISABLED |
                                 DS_MODALFRAME | DS_CENTER | DS_CENTERMOUSE | DS_CONTEXTHELP);
  t.style |= WS_CHILD | DS_CONTROL;
  t.ex_style &= ~static_cast<DWORD>(WS_EX_DLGMODALFRAME | WS_EX_CONTEXTHELP);
  t.x = t.y = 0;
  p.hwnd = hb::dlg::create_from_template(p.psp.hInstance, t, s.hwnd, p.psp.pfnDlgProc,
                                         reinterpret_cast<LPARAM>(&p.psp), false);
  if (!p.hwnd) return false;
  const RECT& a = s.page_area;
  // Over the tab control, which it would otherwise hide; first in the tab order.
  SetWindowPos(p.hwnd, HWND_TOP, a.left, a.top, a.right - a.left, a.bottom - a.top,
               SWP_NOACTIVATE);
  return true;
}

bool activate(sheet_state& s, int index) {
  page& p = s.pages[static_cast<size_t>(index)];
  if (!p.hwnd && !create_page(s, index)) return false;
  return notify_page(s, p.hwnd, PSN_SETACTIVE) != -1;
}

bool focus_inside(HWND window) {
  HWND focus = GetFocus();
  return focus && (focus == window || IsChild(window, focus));
}

}  // namespace

bool load(const PROPSHEETHEADERA& header, sheet_state* s) {
  if (header.dwSize < offsetof(PROPSHEETHEADERA, hbmWatermark)) return false;
  std::memcpy(&s->header, &header, std::min<size_t>(header.dwSize, sizeof s->header));
  const PROPSHEETHEADERA& h = s->header;
  if (!(h.dwFlags & PSH_PROPSHEETPAGE) || !h.ppsp || h.nPages == 0 || h.nPages > kMaxPages) return false;
  s->wizard = (h.dwFlags & PSH_WIZARD) != 0;
  s->caption = text_or_id(h.hInstance, h.pszCaption);
  // Each record is as long as its own dwSize says.
  auto record = reinterpret_cast<const unsigned char*>(h.ppsp);
  s->pages.resize(h.nPages);
  for (page& p : s->pages) {
    DWORD size;
    std::memcpy(&size, record, sizeof size);
    if (size < offsetof(PROPSHEETPAGEA, pfnCallback) || size > kMaxRecord) return false;
    std::memcpy(&p.psp, record, std::min<size_t>(size, sizeof p.psp));
    record += size;
    const void* bytes = page_template(p.psp);
    if (!bytes || !hb::dlg::parse_template(bytes, &p.tmpl)) return false;
    p.title = (p.psp.dwFlags & PSP_USETITLE) ? text_or_id(p.psp.hInstance, p.psp.pszTitle) : p.tmpl.title;
  }
  if (s->header.nStartPage >= h.nPages) s->header.nStartPage = 0;
  return true;
}

LRESULT notify_page(sheet_state& s, HWND page, UINT code, LPARAM lparam) {
  if (!page) return 0;
  PSHNOTIFY n{};
  n.hdr.hwndFrom = s.hwnd;
  n.hdr.idFrom = 0;
  n.hdr.code = code;
  n.lParam = lparam;
  return SendMessageA(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

void show_page(sheet_state& s, int index) {
  int old = s.current;
  HWND now = s.pages[static_cast<size_t>(index)].hwnd;
  if (!now) return;
  s.current = index;
  if (s.tab) (void)TabCtrl_SetCurSel(s.tab, index);
  bool refocus = old < 0 || focus_inside(s.pages[static_cast<size_t>(old)].hwnd) || !focus_inside(s.hwnd);
  ShowWindow(now, SW_SHOWNA);
  if (old >= 0 && old != index) ShowWindow(s.pages[static_cast<size_t>(old)].hwnd, SW_HIDE);
  if (!refocus) return;
  // The page's first control, else the default button, else the tabs.
  HWND first = GetNextDlgTabItem(now, nullptr, FALSE);
  if (!first || !IsChild(now, first)) {
    LRESULT def = SendMessageA(s.hwnd, DM_GETDEFID, 0, 0);
    first = HIWORD(def) == DC_HASDEFID ? GetDlgItem(s.hwnd, LOWORD(def)) : nullptr;
    if (!first || !IsWindowVisible(first) || !IsWindowEnabled(first)) first = s.tab;
  }
  if (first) hb::dlg::set_dialog_focus(s.hwnd, first);
}

bool switch_to(sheet_state& s, int index, int direction, bool ask_current) {
  int count = static_cast<int>(s.pages.size());
  if (index < 0 || index >= count) return false;
  if (index == s.current) return true;
  int old = s.current;
  if (ask_current && old >= 0 && notify_page(s, s.pages[static_cast<size_t>(old)].hwnd, PSN_KILLACTIVE))
    return false;
  for (int i = index; i >= 0 && i < count; i += direction) {
    if (ended(s)) return false;
    if (i != old && activate(s, i)) {
      show_page(s, i);
      return true;
    }
    if (direction == 0) break;
  }
  // Nobody took it: the page that was current stays and hears so.
  if (old >= 0 && !ended(s)) {
    if (s.tab) (void)TabCtrl_SetCurSel(s.tab, old);
    notify_page(s, s.pages[static_cast<size_t>(old)].hwnd, PSN_SETACTIVE);
  }
  return false;
}

int page_with_template(const sheet_state& s, LRESULT name) {
  for (size_t i = 0; i < s.pages.size(); ++i) {
    const PROPSHEETPAGEA& psp = s.pages[i].psp;
    // A page from memory is named by its template's address.
    if ((psp.dwFlags & PSP_DLGINDIRECT) ? reinterpret_cast<LRESULT>(psp.pResource) == name
                                        : reinterpret_cast<LRESULT>(psp.pszTemplate) == name)
      return static_cast<int>(i);
  }
  return -1;
}

bool apply(sheet_state& s, bool closing) {
  int current = s.current;
  if (current >= 0 && notify_page(s, s.pages[static_cast<size_t>(current)].hwnd, PSN_KILLACTIVE)) return false;
  for (size_t i = 0; i < s.pages.size(); ++i) {
    if (!s.pages[i].hwnd) continue;
    LRESULT r = notify_page(s, s.pages[i].hwnd, PSN_APPLY, closing ? TRUE : FALSE);
    if (ended(s)) return false;
    if (r == PSNRET_INVALID) {
      // The page that refused becomes the current one, even when it was hidden.
      show_page(s, static_cast<int>(i));
      return false;
    }
    if (r == PSNRET_INVALID_NOCHANGEPAGE) return false;
  }
  s.changed.clear();
  update_apply(s);
  return true;
}

void press_ok(sheet_state& s) {
  if (apply(s, true) && !ended(s)) EndDialog(s.hwnd, 1);
}

void press_cancel(sheet_state& s) {
  for (page& p : s.pages)
    if (p.hwnd && !ended(s)) notify_page(s, p.hwnd, PSN_RESET);
  if (!ended(s)) EndDialog(s.hwnd, 0);
}

void wizard_step(sheet_state& s, UINT code, int direction) {
  if (s.current < 0) return;
  LRESULT r = notify_page(s, s.pages[static_cast<size_t>(s.current)].hwnd, code);
  if (r == -1 || ended(s)) return;
  int target = r == 0 ? s.current + direction : page_with_template(s, r);
  if (target >= 0) switch_to(s, target, direction);
}

void wizard_finish(sheet_state& s) {
  if (s.current < 0) return;
  LRESULT r = notify_page(s, s.pages[static_cast<size_t>(s.current)].hwnd, PSN_WIZFINISH);
  if (r == 0 && !ended(s)) EndDialog(s.hwnd, 1);
}

}  // namespace hb::cc::sheet
