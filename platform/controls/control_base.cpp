// Shared helpers of the controls and the registration of their classes at
// the platform attach.
#include "attach/attach.h"
#include "controls/control_base.h"

namespace hb::ctl {

HBRUSH control_brush(HWND hwnd, HDC dc, UINT msg) {
  HWND parent = GetParent(hwnd);
  HBRUSH b = parent ? reinterpret_cast<HBRUSH>(SendMessageA(parent, msg, reinterpret_cast<WPARAM>(dc),
                                                            reinterpret_cast<LPARAM>(hwnd)))
                    : nullptr;
  if (!b) b = reinterpret_cast<HBRUSH>(DefWindowProcA(hwnd, msg, reinterpret_cast<WPARAM>(dc),
                                                     reinterpret_cast<LPARAM>(hwnd)));
  return b;
}

HFONT font_or_default(HFONT f) { return f ? f : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

std::string window_text(HWND hwnd) {
  int n = GetWindowTextLengthA(hwnd);
  std::string s(static_cast<size_t>(n) + 1, '\0');
  n = GetWindowTextA(hwnd, s.data(), n + 1);
  s.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return s;
}

void register_control_class(const char* name, WNDPROC proc, UINT style, HCURSOR cursor) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = style | CS_GLOBALCLASS;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = sizeof(void*);
  wc.hCursor = cursor ? cursor : LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = name;
  RegisterClassExA(&wc);
}

int font_height(HFONT font) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font_or_default(font));
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  DeleteDC(dc);
  return tm.tmHeight > 0 ? tm.tmHeight : 13;
}

LRESULT paint_message(HWND hwnd, UINT msg, void (*paint)(HWND, HDC)) {
  if (msg == WM_ERASEBKGND) return 1;
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  paint(hwnd, dc);
  EndPaint(hwnd, &ps);
  return 0;
}

}  // namespace hb::ctl

namespace hb {

// The standard classes exist for every module from the start, as the
// platform's own do.
void controls_attach() {
  using namespace ctl;
  register_control_class(WC_STATICA, static_proc, CS_DBLCLKS | CS_PARENTDC);
  register_control_class(WC_BUTTONA, button_proc, CS_DBLCLKS | CS_PARENTDC);
  register_control_class(WC_EDITA, edit_proc, CS_DBLCLKS | CS_PARENTDC, LoadCursorA(nullptr, IDC_IBEAM));
  register_control_class(WC_LISTBOXA, listbox_proc, CS_DBLCLKS | CS_PARENTDC);
  register_control_class(WC_COMBOLBOXA, listbox_proc, CS_DBLCLKS | CS_SAVEBITS);
  register_control_class(WC_COMBOBOXA, combobox_proc, CS_DBLCLKS | CS_PARENTDC);
  register_control_class(WC_SCROLLBARA, scrollbar_proc, CS_DBLCLKS | CS_PARENTDC);
}

}  // namespace hb
