// The description control's painting: the words in their styles and the
// dotted focus frame around the current link.
#include <algorithm>
#include <climits>

#include "plugin_fw/ui/active_text_ctrl.h"

LRESULT active_text_ctrl::on_paint() {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(window, &ps);
  // The words are drawn without a background and a change invalidates
  // without erasing: the area is cleared first, or a new description would
  // land on the old one's words.
  FillRect(dc, &ps.rcPaint, GetSysColorBrush(COLOR_WINDOW));
  const int x = GetScrollPos(window, SB_HORZ), y = GetScrollPos(window, SB_VERT);
  SetViewportOrgEx(dc, -x, -y, nullptr);
  SetBkMode(dc, TRANSPARENT);
  for (paragraph_list::node* p = paragraphs.first; p; p = p->next) {
    for (item_list::node* i = p->data->first; i; i = i->next) {
      for (auto* w = i->data->first; w; w = w->next) i->data->style->draw(dc, w->data);
    }
  }
  draw_focus_frame(dc);
  EndPaint(window, &ps);
  return 1;
}

void active_text_ctrl::draw_focus_frame(HDC dc) {
  if (GetFocus() != window || !link_style.current) return;
  const active_text_item* item = link_style.current->data;
  if (!item->first) return;
  const RECT f = item->first->data->rect, l = item->last->data->rect;
  const int px = focus_pad_x, py = focus_pad_y;
  HRGN region;
  if (f.top == l.top) {
    region = CreateRectRgn(f.left - px, f.top - py, l.right + px, l.bottom + py);
  } else {
    // A link wrapped over lines: its outline from the first word's line to
    // the last's.
    int right = INT_MIN, left = INT_MAX;
    for (auto* w = item->first; w; w = w->next) {
      right = std::max(right, static_cast<int>(w->data->rect.right));
      left = std::min(left, static_cast<int>(w->data->rect.left));
    }
    const POINT outline[9] = {
        {f.left - px, f.top - py},  {right + px, f.top - py},      {right + px, l.top - py},
        {l.right + px, l.top - py}, {l.right + px, l.bottom + py}, {left - px, l.bottom + py},
        {left - px, f.bottom + py}, {f.left - px, f.bottom + py},  {f.left - px, f.top - py},
    };
    region = CreatePolygonRgn(outline, 9, WINDING);
  }
  static const WORD dots[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
  HBITMAP pattern = CreateBitmap(8, 8, 1, 1, dots);
  HBRUSH brush = CreatePatternBrush(pattern);
  COLORREF old_bk = SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  COLORREF old_text = SetTextColor(dc, RGB(0, 0, 0));
  FrameRgn(dc, region, brush, 1, 1);
  SetBkColor(dc, old_bk);
  SetTextColor(dc, old_text);
  DeleteObject(brush);
  DeleteObject(pattern);
  DeleteObject(region);
}
