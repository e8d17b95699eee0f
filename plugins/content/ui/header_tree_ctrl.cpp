// header_tree_ctrl: the tree's header in its non-client top, the sideways range to the last column, and the mouse over header and rows.
#include "header_tree_ctrl.h"

#include <algorithm>

namespace {

// With a client 300 wide the columns get 217 and 80 and end at 297, so the tree starts with
// nothing to scroll sideways.
constexpr int kSecondWidth = 80;
constexpr int kFirstLess = 83;

}  // namespace

// WM_SETFONT leaves a font with its sender, so both fonts are released here. The header window is
// a child of the dialog and goes with it.
header_tree_ctrl::~header_tree_ctrl() {
  if (normal_font) DeleteObject(normal_font);
  if (bold_font) DeleteObject(bold_font);
}

// Builds the two fonts from a description of the dialog's font. They are new objects, so deleting
// them never touches the dialog's own font; without one the stock GUI font is described instead.
void header_tree_ctrl::make_fonts() {
  LOGFONTA lf{};
  auto dialog_font = reinterpret_cast<HFONT>(SendMessageA(GetParent(window), WM_GETFONT, 0, 0));
  GetObjectA(dialog_font ? static_cast<HGDIOBJ>(dialog_font) : GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
  if (normal_font) DeleteObject(normal_font);
  if (bold_font) DeleteObject(bold_font);
  normal_font = CreateFontIndirectA(&lf);
  lf.lfWeight = FW_BOLD;
  bold_font = CreateFontIndirectA(&lf);
}

// The steps depend on each other: the fonts come before the header that is measured with them, the
// height before the frame change that uses it, and the columns before the range read from them.
bool header_tree_ctrl::attach_with_header(HWND tree, const char* first, const char* second) {
  if (!tree || !attach(tree, false)) return false;
  make_fonts();
  // The owner keeps the sideways bar: the rows scroll as far as the columns reach.
  SetWindowLongPtrA(tree, GWL_STYLE, GetWindowLongPtrA(tree, GWL_STYLE) | TVS_NOHSCROLL);
  HWND dialog = GetParent(tree);
  // The header is a sibling of the tree, so its position is in the dialog's coordinates. The size
  // of 10 by 10 only lasts until place_header runs.
  header_window = CreateWindowExA(0, WC_HEADERA, "", WS_CHILD | WS_VISIBLE | HDS_HORZ, 0, 0, 10, 10, dialog,
                                  reinterpret_cast<HMENU>(static_cast<intptr_t>(kHeaderId)), nullptr, nullptr);
  // The tree still counts as attached without a header: header_height stays 0, so the hit tests
  // and the client area remain the tree's own.
  if (!header_window) return true;
  SendMessageA(header_window, WM_SETFONT, reinterpret_cast<WPARAM>(normal_font), 0);
  HDC dc = GetDC(header_window);
  HGDIOBJ old = SelectObject(dc, normal_font);
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(header_window, dc);
  // This has to be set before the frame change below, because process_message lowers the client's
  // top only for a height above 0. A font 13 high gives a header of 19.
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
  // The object is attached only now, after both columns are in.
  header_object.attach(header_window, false);
  update_range();
  // update_range leaves early when it finds no columns, so the header is placed here in any case.
  place_header();
  return true;
}

// Without a visible sideways bar the answer is 0. Every conversion between header and tree
// coordinates uses this one value, so header, cells and hit tests shift together.
int header_tree_ctrl::scroll_position() const {
  if (!window || !(GetWindowLongPtrA(window, GWL_STYLE) & WS_HSCROLL)) return 0;
  return GetScrollPos(window, SB_HORZ);
}

// From the left of the first column to the right of the last, a client
// width at a time.
void header_tree_ctrl::update_range() {
  // Runs after a resize and after each tracked column width.
  if (!header_window) return;
  const int count = static_cast<int>(SendMessageA(header_window, HDM_GETITEMCOUNT, 0, 0));
  RECT last{};
  if (count <= 0 || !SendMessageA(header_window, HDM_GETITEMRECT, static_cast<WPARAM>(count - 1),
                                  reinterpret_cast<LPARAM>(&last)))
    return;
  RECT client{};
  GetClientRect(window, &client);
  SCROLLINFO range{};
  range.cbSize = sizeof range;
  range.fMask = SIF_RANGE | SIF_PAGE;
  // The maximum is inclusive, hence the 1 taken off. Columns reaching 400 over a client of 300
  // give 0 to 399 with a page of 300, so the last position is 100, where the last column ends at
  // the client's right edge.
  range.nMax = std::max(0, static_cast<int>(last.right) - 1);
  range.nPage = static_cast<UINT>(std::max(0, static_cast<int>(client.right)));
  // The position is left out of the mask, so it stays as it was unless the new range no longer
  // contains it.
  SetScrollInfo(window, SB_HORZ, &range, TRUE);
  // The rows follow a position the smaller range has moved.
  SendMessageA(window, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, scroll_position()), 0);
  place_header();
}

// A new width moves all that lies right of the column too, so the area runs to the client's right
// edge. An unknown column repaints the whole client, and an edge scrolled off to the left counts
// as 0.
void header_tree_ctrl::repaint_from(int column) {
  int left = 0, right = 0;
  if (!column_edges(column, left, right)) left = 0;
  RECT client{};
  GetClientRect(window, &client);
  client.left = std::max(0, left);
  InvalidateRect(window, &client, TRUE);
}

LRESULT header_tree_ctrl::tree_header_ctrl::process_message(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCHITTEST) {
    // The mouse over the part scrolled off goes to what lies beneath.
    POINT at{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
    ScreenToClient(window, &at);
    // The header is shifted left by the scrolled distance. With the rows scrolled by 40, its own x
    // from 0 to 39 lies left of the tree's client area and must not take clicks.
    if (at.x < owner.scroll_position()) return HTTRANSPARENT;
  }
  return win_impl::process_message(message, wparam, lparam);
}

// Two kinds of notification matter here: custom drawing, to hide the scrolled-off part, and width
// tracking, to keep the tree in step. Others return 0 with handled left alone.
LRESULT header_tree_ctrl::tree_header_ctrl::on_reflected_notify(NMHDR* header, int* handled) {
  if (!header) return 0;
  if (header->code == NM_CUSTOMDRAW) {
    // The part scrolled off to the left of the tree shows the dialog's
    // background, and the columns are drawn right of it.
    auto* draw = reinterpret_cast<NMCUSTOMDRAW*>(header);
    const int hidden = owner.scroll_position();
    if (draw->dwDrawStage == CDDS_PREPAINT && hidden > 0) {
      auto brush = reinterpret_cast<HBRUSH>(SendMessageA(GetParent(window), WM_CTLCOLORSTATIC,
                                                         reinterpret_cast<WPARAM>(draw->hdc), reinterpret_cast<LPARAM>(window)));
      const RECT strip{draw->rc.left, draw->rc.top, hidden, draw->rc.bottom};
      FillRect(draw->hdc, &strip, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
      // The clip stays on the device context for the header's own drawing that follows, which
      // would otherwise cover the strip just filled.
      IntersectClipRect(draw->hdc, hidden, draw->rc.top, draw->rc.right, draw->rc.bottom);
    }
    return CDRF_DODEFAULT;
  }
  if (header->code != HDN_TRACKA && header->code != HDN_ENDTRACKA) return 0;
  const auto* change = reinterpret_cast<NMHEADERA*>(header);
  if (change->pitem && (change->pitem->mask & HDI_WIDTH)) {
    // The header takes the tracked width only after this notification; the
    // range and the cells follow it at once.
    HDITEMA width{};
    width.mask = HDI_WIDTH;
    width.cxy = change->pitem->cxy;
    SendMessageA(window, HDM_SETITEMA, static_cast<WPARAM>(change->iItem), reinterpret_cast<LPARAM>(&width));
  }
  // The range goes first, because it can change the scroll position that repaint_from subtracts to
  // find the column's left edge.
  owner.update_range();
  owner.repaint_from(change->iItem);
  if (handled) *handled = 0;  // the header goes on tracking
  return 0;
}

// Works in the dialog's coordinates. The header sits directly above the client area, in the strip
// WM_NCCALCSIZE has set aside.
void header_tree_ctrl::place_header() {
  if (!header_window) return;
  POINT origin{0, 0};
  MapWindowPoints(window, GetParent(window), &origin, 1);
  RECT outer{};
  GetWindowRect(window, &outer);
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&outer), 2);
  // Over the scroll bar's column too, inside the border; moved left as far
  // as the rows are scrolled.
  const int border = origin.x - outer.left;
  const int scrolled = scroll_position();
  // The width grows by what the left edge loses, so the right edge stays put. With the client's
  // left at 12, a border of 2, an outer right of 312 and 40 scrolled, x is -28 and the width 338,
  // ending at 310.
  SetWindowPos(header_window, HWND_TOP, origin.x - scrolled, origin.y - header_height,
               outer.right - border - origin.x + scrolled, header_height, 0);
}

// The header reports edges from its own left, which ignores scrolling. A column from 217 to 297
// with 40 scrolled becomes 177 to 257. On failure left and right are not written.
bool header_tree_ctrl::column_edges(int column, int& left, int& right) const {
  if (!header_window) return false;
  RECT r{};
  if (!SendMessageA(header_window, HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&r)))
    return false;
  left = r.left - scroll_position();
  right = r.right - scroll_position();
  return true;
}

bool header_tree_ctrl::select_at(LPARAM point) {
  TVHITTESTINFO hit{};
  hit.pt = {static_cast<short>(LOWORD(point)), static_cast<short>(HIWORD(point))};
  auto item = reinterpret_cast<HTREEITEM>(SendMessageA(window, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  // The space right of a label counts as the row, since the other columns' cells are painted
  // there. The expand button and the indent do not count.
  if (!item || !(hit.flags & (TVHT_ONITEM | TVHT_ONITEMRIGHT))) return false;
  SendMessageA(window, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
  return true;
}

LRESULT header_tree_ctrl::process_message(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCALCSIZE && header_height > 0) {
    // The default handling works out the client rectangle first, and the header's height is then
    // taken off its top. A nonzero wparam means the rectangle is the first of three in a
    // structure, otherwise it is passed directly.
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
    // The strip has negative client y: for a height of 19, from -19 to -1. Points beside the
    // client's width keep the default answer, such as border or scroll bar.
    if (at.y < 0 && at.y >= -header_height && at.x >= 0 && at.x < client.right) return HTTRANSPARENT;
  }
  if ((message == WM_SIZE || message == WM_HSCROLL) && header_window) {
    // The tree handles the message first, so that the scroll position and client size read
    // afterwards are the new ones.
    const LRESULT result = win_impl::process_message(message, wparam, lparam);
    if (message == WM_SIZE)
      update_range();  // places the header too
    else
      place_header();
    return result;
  }
  if (message == WM_RBUTTONDOWN) select_at(lparam);
  if (message == WM_LBUTTONDBLCLK) {
    // The row is looked up before the tree handles the double-click, which may expand or collapse
    // it and move rows. The dialog is told last, when the row is already selected.
    const bool on_item = select_at(lparam);
    const LRESULT result = win_impl::process_message(message, wparam, lparam);
    if (on_item) {
      NMHDR note{window, static_cast<UINT_PTR>(GetDlgCtrlID(window)), static_cast<UINT>(NM_DBLCLK)};
      SendMessageA(GetParent(window), WM_NOTIFY, note.idFrom, reinterpret_cast<LPARAM>(&note));
    }
    return result;
  }
  return win_impl::process_message(message, wparam, lparam);
}

LRESULT header_tree_ctrl::on_destroy() {
  // With no header window and no height, later messages skip the header code and column_edges
  // returns false.
  header_window = nullptr;
  header_height = 0;
  return win_impl::on_destroy();
}
