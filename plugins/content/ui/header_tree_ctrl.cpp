// header_tree_ctrl: the tree's header in its non-client top, the columns' edges and the transparent hit test there.
#include "header_tree_ctrl.h"

#include <commctrl.h>

namespace {

constexpr int kSecondWidth = 80;
constexpr int kFirstLess = 83;

}  // namespace

bool header_tree_ctrl::attach_with_header(HWND tree, const char* first, const char* second) {
  if (!tree || !attach(tree, false)) return false;
  HWND dialog = GetParent(tree);
  header_window = CreateWindowExA(0, WC_HEADERA, "", WS_CHILD | WS_VISIBLE | HDS_HORZ, 0, 0, 10, 10, dialog,
                                  reinterpret_cast<HMENU>(static_cast<intptr_t>(kHeaderId)), nullptr, nullptr);
  if (!header_window) return true;
  SendMessageA(header_window, WM_SETFONT, SendMessageA(dialog, WM_GETFONT, 0, 0), 0);
  HDC dc = GetDC(header_window);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0)));
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(header_window, dc);
  header_height = metrics.tmHeight + 6;
  // The client area shrinks by the header's height.
  SetWindowPos(tree, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  RECT client{};
  GetClientRect(tree, &client);
  const char* texts[2] = {first, second};
  const int widths[2] = {static_cast<int>(client.right) - kFirstLess, kSecondWidth};
  for (int i = 0; i < 2; ++i) {
    HDITEMA item{};
    item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
    item.fmt = HDF_LEFT | HDF_STRING;
    item.cxy = widths[i];
    item.pszText = const_cast<char*>(texts[i]);
    SendMessageA(header_window, HDM_INSERTITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
  }
  header_object.attach(header_window, false);
  place_header();
  return true;
}

void header_tree_ctrl::repaint_from(int column) {
  int left = 0, right = 0;
  if (!column_edges(column, left, right)) left = 0;
  RECT client{};
  GetClientRect(window, &client);
  client.left = left;
  InvalidateRect(window, &client, TRUE);
}

LRESULT header_tree_ctrl::tree_header_ctrl::on_reflected_notify(NMHDR* header, int* handled) {
  if (!header || (header->code != HDN_TRACKA && header->code != HDN_ENDTRACKA)) return 0;
  owner.repaint_from(reinterpret_cast<NMHEADERA*>(header)->iItem);
  if (handled) *handled = 0;  // the header goes on tracking
  return 0;
}

void header_tree_ctrl::place_header() {
  POINT origin{0, 0};
  MapWindowPoints(window, GetParent(window), &origin, 1);
  RECT outer{};
  GetWindowRect(window, &outer);
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&outer), 2);
  // Over the scroll bar's column too, inside the border.
  const int border = origin.x - outer.left;
  SetWindowPos(header_window, HWND_TOP, origin.x, origin.y - header_height, outer.right - border - origin.x,
               header_height, 0);
}

bool header_tree_ctrl::column_edges(int column, int& left, int& right) const {
  if (!header_window) return false;
  RECT r{};
  if (!SendMessageA(header_window, HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&r)))
    return false;
  left = r.left;
  right = r.right;
  return true;
}

LRESULT header_tree_ctrl::process_message(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCALCSIZE && header_height > 0) {
    const LRESULT result = win_impl::process_message(message, wparam, lparam);
    RECT* rect = wparam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam)->rgrc[0] : reinterpret_cast<RECT*>(lparam);
    rect->top += header_height;
    return result;
  }
  if (message == WM_NCHITTEST && header_height > 0) {
    POINT at{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
    ScreenToClient(window, &at);
    RECT client{};
    GetClientRect(window, &client);
    if (at.y < 0 && at.y >= -header_height && at.x >= 0 && at.x < client.right) return HTTRANSPARENT;
  }
  if (message == WM_SIZE && header_window) {
    const LRESULT result = win_impl::process_message(message, wparam, lparam);
    place_header();
    return result;
  }
  return win_impl::process_message(message, wparam, lparam);
}
