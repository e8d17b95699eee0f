// The property sheet's window: its template, the tab control, the page area
// sized for the largest page and the row of buttons.
#include <algorithm>
#include <cstring>

#include "commctrl/propsheet.h"

namespace hb::cc::sheet {
namespace {

struct button {
  int id;
  const char* text;
};

template <typename T>
void put(std::vector<unsigned char>* out, T v) {
  const auto* b = reinterpret_cast<const unsigned char*>(&v);
  out->insert(out->end(), b, b + sizeof v);
}

HWND add_button(sheet_state& s, const button& b, int x, int y, int w, int h, bool is_default) {
  DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (is_default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
  HWND c = CreateWindowExA(0, WC_BUTTONA, b.text, style, x, y, w, h, s.hwnd,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(b.id)), nullptr, nullptr);
  hb::dlg::place_last(c);
  SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(hb::dlg::state_of(s.hwnd)->font), FALSE);
  return c;
}

// The largest page in pixels of the sheet's font.
SIZE page_size(const sheet_state& s, int base_x, int base_y) {
  SIZE size{0, 0};
  for (const page& p : s.pages) {
    size.cx = std::max<LONG>(size.cx, MulDiv(p.tmpl.cx, base_x, 4));
    size.cy = std::max<LONG>(size.cy, MulDiv(p.tmpl.cy, base_y, 8));
  }
  return size;
}

// The tab control around the page area; returns the bottom of the tabs.
int build_tabs(sheet_state& s, SIZE page, int margin_x, int margin_y) {
  s.tab = CreateWindowExA(0, WC_TABCONTROLA, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS, 0, 0,
                          page.cx, page.cy, s.hwnd, reinterpret_cast<HMENU>(IDD_PROPSHEET_TAB), nullptr, nullptr);
  hb::dlg::place_last(s.tab);
  SendMessageA(s.tab, WM_SETFONT, reinterpret_cast<WPARAM>(hb::dlg::state_of(s.hwnd)->font), FALSE);
  for (size_t i = 0; i < s.pages.size(); ++i) {
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>(s.pages[i].title.c_str());
    (void)TabCtrl_InsertItem(s.tab, static_cast<int>(i), &item);
  }
  RECT r{0, 0, page.cx, page.cy};
  (void)TabCtrl_AdjustRect(s.tab, TRUE, &r);
  OffsetRect(&r, margin_x - r.left, margin_y - r.top);
  MoveWindow(s.tab, r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
  RECT display{0, 0, r.right - r.left, r.bottom - r.top};
  (void)TabCtrl_AdjustRect(s.tab, FALSE, &display);
  OffsetRect(&display, r.left, r.top);
  s.page_area = display;
  return r.bottom;
}

}  // namespace

std::vector<unsigned char> sheet_template(const sheet_state& s) {
  const hb::dlg::dialog_template& first = s.pages.front().tmpl;
  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK;
  if (!s.wizard) style |= DS_CONTEXTHELP;
  if (first.style & DS_SETFONT) style |= DS_SETFONT;
  std::vector<unsigned char> out;
  put<DWORD>(&out, style);
  put<DWORD>(&out, WS_EX_CONTROLPARENT);
  put<WORD>(&out, 0);  // the controls are added once the window is there
  for (short v : {short{0}, short{0}, first.cx, first.cy}) put<short>(&out, v);
  put<WORD>(&out, 0);  // no menu
  put<WORD>(&out, 0);  // the dialog class
  put<WORD>(&out, 0);  // the caption is set afterwards
  if (style & DS_SETFONT) {
    put<WORD>(&out, static_cast<WORD>(first.point_size));
    for (char c : first.face) put<WCHAR>(&out, static_cast<WCHAR>(static_cast<unsigned char>(c)));
    put<WCHAR>(&out, 0);
  }
  return out;
}

void build(sheet_state& s) {
  const hb::dlg::dialog_state* d = hb::dlg::state_of(s.hwnd);
  int bx = d->base_x, by = d->base_y;
  auto px = [bx](int v) { return MulDiv(v, bx, 4); };
  auto py = [by](int v) { return MulDiv(v, by, 8); };
  int mx = px(7), my = py(7), bw = px(50), bh = py(14), gap = px(4);
  SIZE page = page_size(s, bx, by);
  int bottom;
  if (s.wizard) {
    s.page_area = RECT{0, 0, page.cx, page.cy};
    bottom = page.cy;
    HWND line = CreateWindowExA(0, WC_STATICA, "", WS_CHILD | WS_VISIBLE | SS_ETCHEDHORZ, 0, bottom + my,
                                page.cx, 2, s.hwnd, nullptr, nullptr, nullptr);
    hb::dlg::place_last(line);
    bottom += my;
  } else {
    bottom = build_tabs(s, page, mx, my);
  }
  bool help = (s.header.dwFlags & PSH_HASHELP) != 0;
  std::vector<button> row;
  if (s.wizard) row = {{IDD_PROPSHEET_BACK, "< &Back"}, {IDD_PROPSHEET_NEXT, "&Next >"}, {IDCANCEL, "Cancel"}};
  else row = {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
  if (!s.wizard && !(s.header.dwFlags & PSH_NOAPPLYNOW)) row.push_back({IDD_PROPSHEET_APPLY, "&Apply"});
  if (help) row.push_back({IDHELP, "Help"});
  int n = static_cast<int>(row.size());
  int total = n * bw + (n - 1) * gap + (s.wizard ? mx - gap : 0);  // a wider gap before a wizard's Cancel
  int width = std::max<int>(s.wizard ? page.cx : s.page_area.right + mx + 2, total + 2 * mx);
  int y = bottom + my, x = width - mx - total;
  for (const button& b : row) {
    bool is_default = b.id == (s.wizard ? IDD_PROPSHEET_NEXT : IDOK);
    add_button(s, b, x, y, bw, bh, is_default);
    // Finish shares Next's place; the flags show one or the other.
    if (b.id == IDD_PROPSHEET_NEXT) ShowWindow(add_button(s, {IDD_PROPSHEET_FINISH, "Finish"}, x, y, bw, bh, false), SW_HIDE);
    x += bw + (b.id == IDD_PROPSHEET_NEXT ? mx : gap);
  }
  // Tab goes from the page through the buttons to the tabs.
  if (s.tab) hb::dlg::place_last(s.tab);
  SendMessageA(s.hwnd, DM_SETDEFID, s.wizard ? IDD_PROPSHEET_NEXT : IDOK, 0);
  RECT frame{0, 0, width, y + bh + my};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongA(s.hwnd, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongA(s.hwnd, GWL_EXSTYLE)));
  // Grown to its pages, the sheet is placed again so that it stays on the work area.
  RECT placed{};
  GetWindowRect(s.hwnd, &placed);
  const POINT at = hb::dlg::on_work_area(placed.left, placed.top, frame.right - frame.left, frame.bottom - frame.top);
  SetWindowPos(s.hwnd, nullptr, at.x, at.y, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  if (s.wizard) show_wizard_buttons(s);
  else update_apply(s);
}

void show_wizard_buttons(sheet_state& s) {
  DWORD f = s.wizard_buttons;
  bool finish = (f & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
  HWND back = GetDlgItem(s.hwnd, IDD_PROPSHEET_BACK), next = GetDlgItem(s.hwnd, IDD_PROPSHEET_NEXT);
  HWND fin = GetDlgItem(s.hwnd, IDD_PROPSHEET_FINISH);
  EnableWindow(back, (f & PSWIZB_BACK) != 0);
  EnableWindow(next, (f & PSWIZB_NEXT) != 0);
  EnableWindow(fin, (f & PSWIZB_FINISH) != 0);
  HWND focus = GetFocus();
  ShowWindow(next, finish ? SW_HIDE : SW_SHOWNA);
  ShowWindow(fin, finish ? SW_SHOWNA : SW_HIDE);
  // The focus moves with the button that takes the hidden one's place.
  if (focus == next && finish) hb::dlg::set_dialog_focus(s.hwnd, fin);
  if (focus == fin && !finish) hb::dlg::set_dialog_focus(s.hwnd, next);
  SendMessageA(s.hwnd, DM_SETDEFID, finish ? IDD_PROPSHEET_FINISH : IDD_PROPSHEET_NEXT, 0);
}

void update_apply(sheet_state& s) {
  if (HWND b = GetDlgItem(s.hwnd, IDD_PROPSHEET_APPLY)) EnableWindow(b, !s.changed.empty());
}

}  // namespace hb::cc::sheet
