// Painting of the tree view in the classic look: dotted lines, plus and
// minus buttons, state images left of the images of the normal list, labels
// with the selection's colours, only the rows the update region crosses,
// and the custom-draw cycle (the parent is asked before the control and, when it wants, before
// and after each item).
#include <algorithm>

#include "commctrl/treeview.h"

namespace hb::cc::tv {
namespace {

// Draws the tree in one pass over a device context the caller supplies. The pass selects the font
// and asks the parent first. Unless told to skip, it fills the update area and paints the crossed
// rows from top to bottom, then puts the old font back. Within a row the order is lines, button,
// images, label and focus rectangle, so later parts cover earlier ones. The context struct carries
// what stays fixed through the pass, plus the parent's first answer, which decides whether items
// are announced at all.
struct draw_context {
  treeview& tv;
  HDC hdc;
  RECT client;
  HFONT font;
  bool has_focus;
  LRESULT control_answer = 0;
};

COLORREF background(const treeview& tv) { return tv.bk_color == CLR_NONE ? GetSysColor(COLOR_WINDOW) : tv.bk_color; }

// The three pointers work both ways: their values go out to the parent and its changes come back
// through them. A null pointer sends a default and drops whatever the parent wrote there. A null n
// stands for the control as a whole, with item, param and level sent as 0.
LRESULT custom_draw(draw_context& dc, DWORD stage, const RECT& rc, node* n, UINT* item_state, COLORREF* text,
                    COLORREF* text_bk) {
  NMTVCUSTOMDRAW cd{};
  cd.nmcd.dwDrawStage = stage;
  cd.nmcd.hdc = dc.hdc;
  cd.nmcd.rc = rc;
  cd.nmcd.dwItemSpec = reinterpret_cast<DWORD_PTR>(n);
  cd.nmcd.uItemState = item_state ? *item_state : 0;
  cd.nmcd.lItemlParam = n ? n->param : 0;
  cd.clrText = text ? *text : GetSysColor(COLOR_WINDOWTEXT);
  cd.clrTextBk = text_bk ? *text_bk : background(dc.tv);
  cd.iLevel = n ? n->level : 0;
  LRESULT r = cc::notify(dc.tv.hwnd, &cd.nmcd.hdr, NM_CUSTOMDRAW);
  if (item_state) *item_state = cd.nmcd.uItemState;
  if (text) *text = cd.clrText;
  if (text_bk) *text_bk = cd.clrTextBk;
  return r;
}

// Dotted lines put their dots where x + y is even, so that lines meet.
void dotted_vertical(HDC hdc, int x, int top, int bottom, COLORREF c) {
  // With x = 5 and top = 10 the sum is odd, so the first dot falls at y = 11, where 5 + 11 is
  // even. The bottom itself gets no dot.
  for (int y = top + ((x + top) & 1); y < bottom; y += 2) SetPixel(hdc, x, y, c);
}

void dotted_horizontal(HDC hdc, int y, int left, int right, COLORREF c) {
  for (int x = left + ((left + y) & 1); x < right; x += 2) SetPixel(hdc, x, y, c);
}

// A top-level button depends on TVS_LINESATROOT even when the tree draws no lines.
bool shows_button(const treeview& tv, const node* n) {
  DWORD s = style(tv);
  if (!(s & TVS_HASBUTTONS) || !has_children(n)) return false;
  return n->level > 0 || ((s & TVS_LINESATROOT) != 0);
}

bool shows_lines(const treeview& tv, const node* n) {
  DWORD s = style(tv);
  if (!(s & TVS_HASLINES)) return false;
  return n->level > 0 || ((s & TVS_LINESATROOT) != 0);
}

void draw_lines(draw_context& dc, node* n, const row_parts& p) {
  COLORREF c = GetSysColor(COLOR_GRAYTEXT);
  int top = p.row.top, bottom = p.row.bottom, mid = (top + bottom) / 2;
  // Its own column: from the row above (none above the first top-level
  // item), down to the next sibling when there is one.
  int from = (!n->parent && !n->prev) ? mid : top;
  // The end is exclusive, so a last sibling passes mid + 1 to let its column reach the row's
  // middle, where the horizontal line starts.
  dotted_vertical(dc.hdc, p.line_x, from, n->next ? bottom : mid + 1, c);
  // The line stops at the leftmost part present. The state image is tested last because it stands
  // left of the normal image; an empty rectangle means the part is absent.
  int end = p.text.left;
  if (p.image.right > p.image.left) end = p.image.left - 1;
  if (p.state.right > p.state.left) end = p.state.left - 1;
  dotted_horizontal(dc.hdc, mid, p.line_x, end, c);
  // The columns of its ancestors that have siblings further down.
  int x = p.line_x;
  for (node* a = n->parent; a; a = a->parent) {
    x -= indent();
    // Without TVS_LINESATROOT, top-level items have no column of their own, so the walk ends
    // before drawing one.
    if (a->level == 0 && !(style(dc.tv) & TVS_LINESATROOT)) break;
    if (a->next) dotted_vertical(dc.hdc, x, top, bottom, c);
  }
}

void draw_button(draw_context& dc, node* n, const row_parts& p) {
  int mid = (p.row.top + p.row.bottom) / 2;
  // Nine pixels each way around the crossing: line_x = 20 and mid = 50 give 16 to 25 and 46 to 55,
  // the far edges exclusive.
  RECT box{p.line_x - 4, mid - 4, p.line_x + 5, mid + 5};
  // Clears the dotted lines already drawn through this spot, so the button must come after
  // draw_lines.
  cc::fill(dc.hdc, box, background(dc.tv));
  COLORREF frame = GetSysColor(COLOR_BTNSHADOW), sign = GetSysColor(COLOR_WINDOWTEXT);
  cc::line(dc.hdc, box.left, box.top, box.right - 1, box.top, frame);
  cc::line(dc.hdc, box.right - 1, box.top, box.right - 1, box.bottom - 1, frame);
  cc::line(dc.hdc, box.right - 1, box.bottom - 1, box.left, box.bottom - 1, frame);
  cc::line(dc.hdc, box.left, box.bottom - 1, box.left, box.top, frame);
  cc::line(dc.hdc, p.line_x - 2, mid, p.line_x + 3, mid, sign);
  if (!is_expanded(n)) cc::line(dc.hdc, p.line_x, mid - 2, p.line_x, mid + 3, sign);
}

void draw_label(draw_context& dc, node* n, const row_parts& p, bool highlighted, COLORREF text, COLORREF text_bk,
                bool full_row) {
  // paint() has already filled the update area with the tree's background, so a fill is needed
  // only for another colour or a highlight.
  if (highlighted || text_bk != background(dc.tv)) {
    RECT area = full_row ? RECT{0, p.row.top, dc.client.right, p.row.bottom} : p.text;
    cc::fill(dc.hdc, area, text_bk);
  }
  RECT tr{p.text.left + 2, p.text.top, p.text.right - 2, p.text.bottom};
  SetBkMode(dc.hdc, TRANSPARENT);
  SetTextColor(dc.hdc, text);
  // Derived from the font selected now, not the tree's own, so a font the parent chose during
  // custom draw keeps its face in bold.
  HFONT bold = (n->state & TVIS_BOLD) ? cc::bold_variant(static_cast<HFONT>(GetCurrentObject(dc.hdc, OBJ_FONT))) : nullptr;
  HGDIOBJ old = bold ? SelectObject(dc.hdc, bold) : nullptr;
  DrawTextA(dc.hdc, n->text.c_str(), static_cast<int>(n->text.size()), &tr, DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
  if (bold) {
    // The bold font has to leave the device context before it is deleted, since GDI does not
    // delete a selected font.
    SelectObject(dc.hdc, old);
    DeleteObject(bold);
  }
}

void paint_row(draw_context& dc, node* n) {
  treeview& tv = dc.tv;
  row_parts p = parts_of(tv, n);
  bool caret = n == tv.caret;
  bool highlighted = caret && (dc.has_focus || (style(tv) & TVS_SHOWSELALWAYS));
  // Full-row selection goes with trees that draw no lines.
  bool full_row = (style(tv) & TVS_FULLROWSELECT) && !(style(tv) & TVS_HASLINES);
  // The parent hears of the selection even when the highlight is hidden for lack of focus.
  UINT state = (caret ? CDIS_SELECTED : 0) | (caret && dc.has_focus ? CDIS_FOCUS : 0);
  COLORREF text = GetSysColor(COLOR_WINDOWTEXT), text_bk = background(tv);
  if (highlighted) {
    text = GetSysColor(dc.has_focus ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT);
    text_bk = GetSysColor(dc.has_focus ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
  }
  LRESULT item_answer = 0;
  RECT row{0, p.row.top, dc.client.right, p.row.bottom};
  if (dc.control_answer & CDRF_NOTIFYITEMDRAW) {
    // Comes before any drawing of the row, because the parent may change both label colours or
    // select another font.
    item_answer = custom_draw(dc, CDDS_ITEMPREPAINT, row, n, &state, &text, &text_bk);
    if (item_answer & CDRF_SKIPDEFAULT) return;
  }
  if (shows_lines(tv, n)) draw_lines(dc, n, p);
  if (shows_button(tv, n)) draw_button(dc, n, p);
  int state_image = state_image_of(tv, n);
  if (state_image >= 0)
    ImageList_Draw(tv.state_images, state_image, dc.hdc, p.state.left, p.state.top, ILD_TRANSPARENT);
  int image = caret ? n->selected_image : n->image;
  if (tv.images && image >= 0)
    ImageList_Draw(tv.images, image, dc.hdc, p.image.left, p.image.top, ILD_TRANSPARENT);
  draw_label(dc, n, p, highlighted, text, text_bk, full_row);
  if (caret && dc.has_focus) {
    RECT fr = full_row ? row : p.text;
    DrawFocusRect(dc.hdc, &fr);
  }
  if (item_answer & CDRF_NOTIFYPOSTPAINT) custom_draw(dc, CDDS_ITEMPOSTPAINT, row, n, &state, &text, &text_bk);
  // Comes after the post-paint notice and keeps the parent's font from carrying over into the next
  // row.
  if (item_answer & CDRF_NEWFONT) SelectObject(dc.hdc, dc.font);
}

}  // namespace

void paint(treeview& tv, HDC hdc, const RECT& update) {
  HFONT font = tv.font ? tv.font : cc::default_font();
  HGDIOBJ old_font = SelectObject(hdc, font);
  draw_context dc{tv, hdc, client_rect(tv), font, GetFocus() == tv.hwnd};
  dc.control_answer = custom_draw(dc, CDDS_PREPAINT, dc.client, nullptr, nullptr, nullptr, nullptr);
  if (!(dc.control_answer & CDRF_SKIPDEFAULT)) {
    cc::fill(hdc, update, background(tv));
    const auto& rows = visible_rows(tv);
    int ih = item_height(tv), top = top_row(tv);
    // Only the rows the update region crosses.
    int first = top + std::max(0, static_cast<int>(update.top)) / ih;
    // With rows 16 high, top row 3 and an update from y = 40 to 80, first is 3 + 40 / 16 = 5 and
    // last is 3 + 79 / 16 = 7. The bottom is exclusive, hence the minus one. An empty tree gives
    // last = -1 and the loop does not run.
    int last = std::min(static_cast<int>(rows.size()) - 1, top + std::max(0, static_cast<int>(update.bottom) - 1) / ih);
    for (int r = first; r <= last; ++r) paint_row(dc, rows[static_cast<size_t>(r)]);
  }
  // Sent whenever the parent asked for it, even if it also skipped the default drawing.
  if (dc.control_answer & CDRF_NOTIFYPOSTPAINT)
    custom_draw(dc, CDDS_POSTPAINT, dc.client, nullptr, nullptr, nullptr, nullptr);
  SelectObject(hdc, old_font);
}

}  // namespace hb::cc::tv
