// The header control ("SysHeader32"): column captions that can be clicked,
// resized by their dividers and dragged to another place, each step told
// to the parent, which may refuse it.

#include "commctrl/header.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "commctrl/common.h"

namespace hb::cc {
namespace {

// Keeps a row of column captions and turns mouse input on them into notifications and changes of
// width or order. Items are stored by index, while a separate order list maps display positions to
// those indexes; painting, hit testing and dropping walk that list from the left. A button press
// picks a mode from what hit finds and takes the capture, mouse moves update that mode, and the
// release ends it and applies the result. Changes of an item through change_item can be refused by
// the parent, and a list view parent is told to lay itself out again.
constexpr int kDividerSlop = 4;
constexpr int kMargin = 6;

// A press on a divider goes straight to tracking. A press on a caption starts as pressing and
// becomes dragging only once the mouse has moved far enough and the parent agrees.
enum class mode { idle, pressing, tracking, dragging };

struct header {
  HWND hwnd = nullptr;
  std::vector<header_item> items;
  std::vector<int> order;  // display position -> index
  HIMAGELIST images = nullptr;
  HFONT font = nullptr;
  // A value of 0 means not measured yet; header_height fills it in on demand.
  int height = 0;  // wanted height, measured when the font is set
  int bitmap_margin = kMargin;
  mode state = mode::idle;
  int active = -1;  // item pressed, tracked or dragged
  int start_x = 0;
  // The width when tracking began. Each new width is worked out from this and start_x, not from
  // the previous move, so clamping at 0 causes no drift.
  int start_width = 0;
  int drag_x = 0;
  bool inside = false;  // the pressed item is under the mouse
};

// The pointer lives in the window's extra bytes at offset 0, so the class must reserve room for
// one. It is null before WM_NCCREATE and after WM_NCDESTROY.
header* get(HWND hwnd) { return reinterpret_cast<header*>(GetWindowLongPtrA(hwnd, 0)); }

DWORD style_of(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE)); }

// Copies the display positions back into the items, where HDI_ORDER reads them. It must run after
// each change of h.order: with order {2, 0, 1}, item 2 gets position 0, item 0 gets 1 and item 1
// gets 2.
void sync_orders(header& h) {
  for (size_t k = 0; k < h.order.size(); ++k) h.items[static_cast<size_t>(h.order[k])].order = static_cast<int>(k);
}

// Adds up the widths in display order until the item is reached, so its left edge depends on the
// columns shown before it, not on those with lower indexes. An index not in the order list gives
// an empty rectangle.
RECT item_rect(const header& h, int index) {
  RECT cr{};
  GetClientRect(h.hwnd, &cr);
  int x = 0;
  for (int idx : h.order) {
    int w = h.items[static_cast<size_t>(idx)].width;
    if (idx == index) return RECT{x, 0, x + w, cr.bottom};
    x += w;
  }
  return RECT{0, 0, 0, 0};
}

// Which item a point lies on, and whether on its right divider.
int hit(const header& h, POINT p, UINT* flags) {
  RECT cr{};
  GetClientRect(h.hwnd, &cr);
  UINT f = 0;
  if (p.y < cr.top) f |= HHT_ABOVE;
  if (p.y >= cr.bottom) f |= HHT_BELOW;
  if (p.x < cr.left) f |= HHT_TOLEFT;
  if (p.x >= cr.right) f |= HHT_TORIGHT;
  if (f) {
    *flags = f;
    return -1;
  }
  // Dividers first: the nearest right edge within reach, the later one on a tie
  // so that a column of width 0 can be pulled open again.
  int x = 0, best = -1, best_d = kDividerSlop + 1;
  // With widths 100 and 0, both right edges lie at 100. A point at 102 is 2 away from each, and
  // the <= lets the second column win, which is then reported as HHT_ONDIVOPEN.
  for (int idx : h.order) {
    x += h.items[static_cast<size_t>(idx)].width;
    int d = std::abs(p.x - x);
    if (d <= best_d && d <= kDividerSlop) {
      best = idx;
      best_d = d;
    }
  }
  if (best >= 0) {
    *flags = h.items[static_cast<size_t>(best)].width == 0 ? HHT_ONDIVOPEN : HHT_ONDIVIDER;
    return best;
  }
  x = 0;
  // No divider is in reach, so the point belongs to the column whose half-open span holds it.
  // Columns of width 0 can't match here.
  for (int idx : h.order) {
    int w = h.items[static_cast<size_t>(idx)].width;
    if (p.x >= x && p.x < x + w) {
      *flags = HHT_ONHEADER;
      return idx;
    }
    x += w;
  }
  *flags = HHT_NOWHERE;
  return -1;
}

// Returns the parent's answer, whose meaning depends on the code; for the asking notifications,
// nonzero refuses. The parent gets the caller's own item through pitem, so what it writes there is
// seen by the caller.
LRESULT send_header_notify(header& h, UINT code, int index, HDITEMA* item, int button = 0) {
  NMHEADERA nm{};
  nm.iItem = index;
  nm.iButton = button;
  nm.pitem = item;
  return notify(h.hwnd, &nm.hdr, code);
}

void fill_item(const header_item& it, HDITEMA* out) {
  UINT m = out->mask;
  if (m & HDI_WIDTH) out->cxy = it.width;
  if (m & HDI_TEXT) {
    // For a callback text the marker itself is handed back in pszText, and the caller's buffer is
    // not filled.
    if (it.text_callback) out->pszText = LPSTR_TEXTCALLBACKA;
    else copy_text(it.text, out->pszText, out->cchTextMax);
  }
  if (m & HDI_FORMAT) out->fmt = it.fmt;
  if (m & HDI_LPARAM) out->lParam = it.param;
  if (m & HDI_BITMAP) out->hbm = it.bitmap;
  if (m & HDI_IMAGE) out->iImage = it.image;
  if (m & HDI_ORDER) out->iOrder = it.order;
}

// Writes only the members the mask names, without asking or telling the parent. The index must be
// valid; the callers check it.
void apply_item(header& h, int index, const HDITEMA& in) {
  auto& it = h.items[static_cast<size_t>(index)];
  UINT m = in.mask;
  if (m & HDI_WIDTH) it.width = std::max(0, in.cxy);
  if (m & HDI_TEXT) {
    // LPSTR_TEXTCALLBACKA is a marker and not a readable string, so it must be recognised before
    // the text is copied. A null pointer leaves an empty caption.
    it.text_callback = in.pszText == LPSTR_TEXTCALLBACKA;
    it.text = (in.pszText && !it.text_callback) ? in.pszText : "";
  }
  if (m & HDI_FORMAT) it.fmt = in.fmt;
  if (m & HDI_LPARAM) it.param = in.lParam;
  if (m & HDI_BITMAP) it.bitmap = in.hbm;
  if (m & HDI_IMAGE) it.image = in.iImage;
  if ((m & HDI_ORDER) && in.iOrder >= 0 && in.iOrder < static_cast<int>(h.order.size())) {
    // Removing first makes iOrder the final position: moving item 0 to position 2 in {0, 1, 2}
    // gives {1, 2} and then {1, 2, 0}. As iOrder is below the old size, the insertion point is at
    // most the end of the shortened list.
    h.order.erase(std::find(h.order.begin(), h.order.end(), index));
    h.order.insert(h.order.begin() + in.iOrder, index);
    sync_orders(h);
  }
}

// The list view that owns a header lays itself out again after a change.
void tell_owner(header& h) {
  HWND parent = GetParent(h.hwnd);
  char cls[32] = {};
  if (parent && GetClassNameA(parent, cls, sizeof cls) && lstrcmpiA(cls, WC_LISTVIEWA) == 0)
    SendMessageA(parent, kLvRelayout, 0, 0);
}

// A change of an item asked of the parent first (HDN_ITEMCHANGING may refuse).
bool change_item(header& h, int index, const HDITEMA& in) {
  if (index < 0 || index >= static_cast<int>(h.items.size())) return false;
  // The parent gets a copy, so what it writes there doesn't change the values applied below, which
  // come from in.
  HDITEMA copy = in;
  if (send_header_notify(h, HDN_ITEMCHANGINGA, index, &copy)) return false;
  apply_item(h, index, in);
  send_header_notify(h, HDN_ITEMCHANGEDA, index, &copy);
  InvalidateRect(h.hwnd, nullptr, TRUE);
  tell_owner(h);
  return true;
}

bool set_width(header& h, int index, int width) {
  HDITEMA in{};
  in.mask = HDI_WIDTH;
  in.cxy = width;
  return change_item(h, index, in);
}

int insert_item(header& h, int index, const HDITEMA* in) {
  if (!in) return -1;
  int n = static_cast<int>(h.items.size());
  // An index past the end appends, and a negative one inserts at the front; the index really used
  // is returned.
  index = std::clamp(index, 0, n);
  header_item it;
  h.items.insert(h.items.begin() + index, it);
  // Items at or after the new index have moved up by one, so the order list must follow before the
  // new entry is added. Inserting index 1 into order {1, 0} first gives {2, 0}, then, at position
  // 1, {2, 1, 0}.
  for (int& o : h.order)
    if (o >= index) ++o;
  int pos = index;
  if ((in->mask & HDI_ORDER) && in->iOrder >= 0 && in->iOrder <= n) pos = in->iOrder;
  h.order.insert(h.order.begin() + std::min(pos, n), index);
  HDITEMA copy = *in;
  // The position has been settled above, so apply_item must not move the item again.
  copy.mask &= ~HDI_ORDER;
  apply_item(h, index, copy);
  sync_orders(h);
  InvalidateRect(h.hwnd, nullptr, TRUE);
  return index;
}

bool delete_item(header& h, int index) {
  if (index < 0 || index >= static_cast<int>(h.items.size())) return false;
  h.items.erase(h.items.begin() + index);
  // The entry is removed before the renumbering, while index still names the deleted item.
  // Deleting item 0 from order {2, 0, 1} leaves {2, 1}, which becomes {1, 0}.
  h.order.erase(std::find(h.order.begin(), h.order.end(), index));
  for (int& o : h.order)
    if (o > index) --o;
  sync_orders(h);
  InvalidateRect(h.hwnd, nullptr, TRUE);
  return true;
}

// The display position a dragged item lands on for a point.
int drop_order(const header& h, int x) {
  int pos = 0, left = 0;
  for (size_t k = 0; k < h.order.size(); ++k) {
    int w = h.items[static_cast<size_t>(h.order[k])].width;
    if (x < left + w / 2) return static_cast<int>(k);
    left += w;
    pos = static_cast<int>(k);
  }
  return pos;
}

// Draws a filled triangle 8 wide and 4 high around cy, starting at x; up puts the tip above the
// base. Pen and brush share one colour, so the outline doesn't stand out.
void draw_sort_arrow(HDC hdc, int x, int cy, bool up) {
  COLORREF c = GetSysColor(COLOR_BTNSHADOW);
  HBRUSH br = CreateSolidBrush(c);
  HPEN pen = CreatePen(PS_SOLID, 1, c);
  HGDIOBJ ob = SelectObject(hdc, br), op = SelectObject(hdc, pen);
  POINT pts[3];
  if (up) {
    pts[0] = {x, cy + 2};
    pts[1] = {x + 8, cy + 2};
    pts[2] = {x + 4, cy - 2};
  } else {
    pts[0] = {x, cy - 2};
    pts[1] = {x + 8, cy - 2};
    pts[2] = {x + 4, cy + 2};
  }
  Polygon(hdc, pts, 3);
  SelectObject(hdc, ob);
  SelectObject(hdc, op);
  DeleteObject(br);
  DeleteObject(pen);
}

void draw_item(header& h, HDC hdc, const header_item& it, RECT r, bool pressed) {
  fill(hdc, r, GetSysColor(COLOR_BTNFACE));
  RECT edge = r;
  DrawEdge(hdc, &edge, pressed ? BDR_SUNKENOUTER : EDGE_RAISED, BF_RECT | (pressed ? BF_FLAT : BF_SOFT));
  RECT in{r.left + kMargin, r.top + 2, r.right - kMargin, r.bottom - 2};
  if (pressed) in = RECT{in.left + 1, in.top + 1, in.right + 1, in.bottom + 1};
  // The margins take 12 pixels, so a column that narrow or narrower shows only its background and
  // edge.
  if (in.right <= in.left) return;
  int cy = (r.top + r.bottom) / 2;
  // The picture: an image of the image list or a bitmap.
  int pic_w = 0, pic_h = 0;
  // An image from the list takes precedence; the bitmap is used only when no image can be drawn.
  bool has_image = (it.fmt & HDF_IMAGE) && h.images && it.image >= 0;
  BITMAP bm{};
  bool has_bitmap = !has_image && (it.fmt & HDF_BITMAP) && it.bitmap && GetObjectA(it.bitmap, sizeof bm, &bm);
  if (has_image) ImageList_GetIconSize(h.images, &pic_w, &pic_h);
  else if (has_bitmap) pic_w = bm.bmWidth, pic_h = bm.bmHeight;
  bool arrow = (it.fmt & (HDF_SORTUP | HDF_SORTDOWN)) != 0;
  const int arrow_w = arrow ? 8 + kMargin : 0;
  bool pic_right = (it.fmt & HDF_BITMAP_ON_RIGHT) != 0;
  const std::string& text = it.text;  // a text callback shows nothing: no header here asks for one
  // For a column from 0 to 100 the inner width is 88; a sort arrow takes 14 of it, which leaves 74
  // for text. A text 30 wide then uses 44 in all, so it starts at 50 when right-aligned and at 28
  // when centred.
  int avail = in.right - in.left - arrow_w - (pic_w ? pic_w + h.bitmap_margin : 0);
  // Text is measured if the format asks for it, or if it names neither a bitmap nor an image. The
  // font must already be selected into hdc, as paint does.
  int tw = (it.fmt & HDF_STRING) || !(it.fmt & (HDF_BITMAP | HDF_IMAGE)) ? text_width(hdc, text) : 0;
  int used = std::min(tw, std::max(avail, 0)) + (pic_w ? pic_w + h.bitmap_margin : 0) + arrow_w;
  int x = in.left;
  switch (it.fmt & HDF_JUSTIFYMASK) {
    case HDF_RIGHT: x = std::max(in.left, in.right - used); break;
    case HDF_CENTER: x = std::max(in.left, in.left + (in.right - in.left - used) / 2); break;
  }
  auto draw_pic = [&](int px) {
    // A picture that would cross the inner right edge is left out, not clipped.
    if (px + pic_w > in.right) return;
    if (has_image) ImageList_Draw(h.images, it.image, hdc, px, cy - pic_h / 2, ILD_TRANSPARENT);
    else if (has_bitmap) {
      HDC mem = CreateCompatibleDC(hdc);
      HGDIOBJ old = SelectObject(mem, it.bitmap);
      BitBlt(hdc, px, cy - pic_h / 2, pic_w, pic_h, mem, 0, 0, SRCCOPY);
      SelectObject(mem, old);
      DeleteDC(mem);
    }
  };
  if (pic_w && !pic_right) {
    draw_pic(x);
    x += pic_w + h.bitmap_margin;
  }
  if (tw > 0 && avail > 0) {
    RECT tr{x, in.top, x + std::min(tw, avail), in.bottom};
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
    DrawTextA(hdc, text.c_str(), -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | DT_LEFT);
    // Moves x to the end of the text, so that a picture on the right and the arrow follow it
    // directly.
    x = tr.right;
  }
  if (pic_w && pic_right) {
    x += h.bitmap_margin;
    draw_pic(x);
    x += pic_w;
  }
  // The arrow is drawn only if its 8 pixels after the margin end inside the edge: in a column
  // ending at 100, x may be at most 84.
  if (arrow && x + kMargin + 8 <= r.right - 2) draw_sort_arrow(hdc, x + kMargin, cy, (it.fmt & HDF_SORTUP) != 0);
}

void paint(header& h) {
  PAINTSTRUCT ps{};
  HDC hdc = BeginPaint(h.hwnd, &ps);
  RECT cr{};
  GetClientRect(h.hwnd, &cr);
  HGDIOBJ old_font = SelectObject(hdc, h.font ? h.font : default_font());
  NMCUSTOMDRAW cd{};
  cd.dwDrawStage = CDDS_PREPAINT;
  cd.hdc = hdc;
  cd.rc = cr;
  // The answer steers the rest of the painting: it can suppress the default drawing, or ask for a
  // notification for each item or after the whole header.
  LRESULT answer = notify(h.hwnd, &cd.hdr, NM_CUSTOMDRAW);
  if (!(answer & CDRF_SKIPDEFAULT)) {
    int right = 0;
    for (int idx : h.order) {
      const header_item& it = h.items[static_cast<size_t>(idx)];
      RECT r = item_rect(h, idx);
      right = std::max(right, static_cast<int>(r.right));
      // Hidden columns are skipped before the item notifications, so a custom-drawing parent isn't
      // asked about them.
      if (r.right <= r.left) continue;
      bool pressed = h.state == mode::pressing && h.active == idx && h.inside;
      LRESULT item_answer = 0;
      if (answer & CDRF_NOTIFYITEMDRAW) {
        NMCUSTOMDRAW ic{};
        ic.dwDrawStage = CDDS_ITEMPREPAINT;
        ic.hdc = hdc;
        ic.rc = r;
        ic.dwItemSpec = static_cast<DWORD_PTR>(idx);
        ic.uItemState = pressed ? CDIS_SELECTED : 0;
        ic.lItemlParam = it.param;
        item_answer = notify(h.hwnd, &ic.hdr, NM_CUSTOMDRAW);
      }
      if (!(item_answer & CDRF_SKIPDEFAULT)) draw_item(h, hdc, it, r, pressed);
      if (item_answer & CDRF_NOTIFYPOSTPAINT) {
        NMCUSTOMDRAW ic{};
        ic.dwDrawStage = CDDS_ITEMPOSTPAINT;
        ic.hdc = hdc;
        ic.rc = r;
        ic.dwItemSpec = static_cast<DWORD_PTR>(idx);
        ic.lItemlParam = it.param;
        notify(h.hwnd, &ic.hdr, NM_CUSTOMDRAW);
      }
    }
    // The strip to the right of the last column is drawn as one empty raised caption.
    // WM_ERASEBKGND paints nothing, so this area has to be filled here.
    if (right < cr.right) {
      RECT rest{right, cr.top, cr.right, cr.bottom};
      fill(hdc, rest, GetSysColor(COLOR_BTNFACE));
      DrawEdge(hdc, &rest, EDGE_RAISED, BF_RECT | BF_SOFT);
    }
    if (h.state == mode::dragging && h.active >= 0) {
      // Where the dragged column would land.
      int pos = drop_order(h, h.drag_x), x = 0;
      for (int k = 0; k < pos; ++k) x += h.items[static_cast<size_t>(h.order[static_cast<size_t>(k)])].width;
      RECT mark{x, cr.top, x + 2, cr.bottom};
      fill(hdc, mark, GetSysColor(COLOR_HIGHLIGHT));
    }
  }
  if (answer & CDRF_NOTIFYPOSTPAINT) {
    NMCUSTOMDRAW pc{};
    pc.dwDrawStage = CDDS_POSTPAINT;
    pc.hdc = hdc;
    pc.rc = cr;
    notify(h.hwnd, &pc.hdr, NM_CUSTOMDRAW);
  }
  SelectObject(hdc, old_font);
  EndPaint(h.hwnd, &ps);
}

void end_mode(header& h) {
  // The state is reset before the capture is released, because ReleaseCapture sends
  // WM_CAPTURECHANGED at once, and its handler then finds nothing left to cancel. Callers that
  // still need the active item must save it first.
  h.state = mode::idle;
  h.active = -1;
  if (GetCapture() == h.hwnd) ReleaseCapture();
  InvalidateRect(h.hwnd, nullptr, TRUE);
}

void on_button_down(header& h, POINT p, bool dbl) {
  UINT flags = 0;
  int idx = hit(h, p, &flags);
  if (idx < 0) return;
  if (flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN)) {
    if (dbl) {
      send_header_notify(h, HDN_DIVIDERDBLCLICKA, idx, nullptr);
      return;
    }
    HDITEMA item{};
    item.mask = HDI_WIDTH;
    item.cxy = h.items[static_cast<size_t>(idx)].width;
    if (send_header_notify(h, HDN_BEGINTRACKA, idx, &item)) return;  // the parent refused
    h.state = mode::tracking;
    h.active = idx;
    // The starting width is read back from item after the notification, so the parent can change
    // it there.
    h.start_x = p.x;
    h.start_width = item.cxy;
    SetCapture(h.hwnd);
    return;
  }
  if (dbl) {
    send_header_notify(h, HDN_ITEMDBLCLICKA, idx, nullptr);
    return;
  }
  DWORD style = style_of(h.hwnd);
  // Without either style a caption doesn't react to a press, though its double click is still
  // reported above.
  if (!(style & (HDS_BUTTONS | HDS_DRAGDROP))) return;
  h.state = mode::pressing;
  h.active = idx;
  h.start_x = p.x;
  // With HDS_DRAGDROP alone the press can turn into a drag, but it neither looks pressed nor
  // reports a click.
  h.inside = (style & HDS_BUTTONS) != 0;
  SetCapture(h.hwnd);
  InvalidateRect(h.hwnd, nullptr, TRUE);
}

void on_mouse_move(header& h, POINT p) {
  switch (h.state) {
    case mode::tracking: {
      // A press at x = 120 on a column 100 wide gives 130 when the mouse is at 150. Far to the
      // left the result would be negative and is held at 0.
      int width = std::max(0, h.start_width + p.x - h.start_x);
      HDITEMA item{};
      item.mask = HDI_WIDTH;
      item.cxy = width;
      // A nonzero answer stops tracking at once. With HDS_FULLDRAG, widths already applied by
      // earlier moves stay.
      if (send_header_notify(h, HDN_TRACKA, h.active, &item)) {
        end_mode(h);
        return;
      }
      if (style_of(h.hwnd) & HDS_FULLDRAG) set_width(h, h.active, width);
      break;
    }
    case mode::pressing: {
      if ((style_of(h.hwnd) & HDS_DRAGDROP) && std::abs(p.x - h.start_x) > GetSystemMetrics(SM_CXDRAG)) {
        if (send_header_notify(h, HDN_BEGINDRAG, h.active, nullptr)) break;  // refused: stays a press
        h.state = mode::dragging;
        h.drag_x = p.x;
        InvalidateRect(h.hwnd, nullptr, TRUE);
        break;
      }
      RECT r = item_rect(h, h.active);
      bool inside = p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom &&
                    (style_of(h.hwnd) & HDS_BUTTONS);
      // Repaints only when the mouse crosses the item's border, not on each move.
      if (inside != h.inside) {
        h.inside = inside;
        InvalidateRect(h.hwnd, nullptr, TRUE);
      }
      break;
    }
    case mode::dragging:
      h.drag_x = p.x;
      InvalidateRect(h.hwnd, nullptr, TRUE);
      break;
    case mode::idle:
      break;
  }
}

void on_button_up(header& h, POINT p) {
  // Saved here because end_mode sets active to -1 before the notifications below are sent.
  int idx = h.active;
  switch (h.state) {
    case mode::tracking: {
      int width = std::max(0, h.start_width + p.x - h.start_x);
      HDITEMA item{};
      item.mask = HDI_WIDTH;
      item.cxy = width;
      end_mode(h);
      send_header_notify(h, HDN_ENDTRACKA, idx, &item);
      // The parent may have deleted items while handling the notification, so the index is checked
      // again. The width is skipped if it is already set, as after the last move with
      // HDS_FULLDRAG.
      if (h.items.size() > static_cast<size_t>(idx) && h.items[static_cast<size_t>(idx)].width != width)
        set_width(h, idx, width);
      break;
    }
    case mode::pressing: {
      bool inside = h.inside;
      end_mode(h);
      // Releasing outside the pressed caption cancels the click.
      if (inside) send_header_notify(h, HDN_ITEMCLICKA, idx, nullptr);
      break;
    }
    case mode::dragging: {
      int target = drop_order(h, p.x);
      end_mode(h);
      HDITEMA item{};
      item.mask = HDI_ORDER;
      item.iOrder = target;
      // The parent can refuse the move and keep the old order, or change the target through
      // iOrder. The index is checked again in case items were deleted meanwhile.
      if (!send_header_notify(h, HDN_ENDDRAG, idx, &item) && idx < static_cast<int>(h.items.size())) {
        apply_item(h, idx, item);
        InvalidateRect(h.hwnd, nullptr, TRUE);
        tell_owner(h);
      }
      break;
    }
    case mode::idle:
      break;
  }
}

// Accepts only a full permutation. With exactly count values, each in range and none repeated, no
// index can be missing; {1, 1, 0} fails at the second 1, and the old order stays in place.
bool set_order(header& h, int count, const int* order) {
  if (!order || count != static_cast<int>(h.items.size())) return false;
  std::vector<int> next(order, order + count), seen(static_cast<size_t>(count), 0);
  for (int v : next) {
    if (v < 0 || v >= count || seen[static_cast<size_t>(v)]++) return false;
  }
  h.order = std::move(next);
  sync_orders(h);
  InvalidateRect(h.hwnd, nullptr, TRUE);
  tell_owner(h);
  return true;
}

// The HDM_ messages.
LRESULT hdm(header& h, UINT msg, WPARAM wp, LPARAM lp) {
  HWND hwnd = h.hwnd;
  switch (msg) {
    case HDM_GETITEMCOUNT:
      return static_cast<LRESULT>(h.items.size());
    case HDM_INSERTITEMA:
      return insert_item(h, static_cast<int>(wp), reinterpret_cast<const HDITEMA*>(lp));
    case HDM_DELETEITEM:
      return delete_item(h, static_cast<int>(wp));
    case HDM_GETITEMA: {
      auto* out = reinterpret_cast<HDITEMA*>(lp);
      int i = static_cast<int>(wp);
      if (!out || i < 0 || i >= static_cast<int>(h.items.size())) return FALSE;
      fill_item(h.items[static_cast<size_t>(i)], out);
      return TRUE;
    }
    case HDM_SETITEMA: {
      auto* in = reinterpret_cast<const HDITEMA*>(lp);
      return in ? change_item(h, static_cast<int>(wp), *in) : FALSE;
    }
    case HDM_LAYOUT: {
      auto* l = reinterpret_cast<HDLAYOUT*>(lp);
      if (!l || !l->prc || !l->pwpos) return FALSE;
      int height = (style_of(hwnd) & HDS_HIDDEN) ? 0 : header_height(hwnd);
      l->pwpos->hwnd = hwnd;
      l->pwpos->hwndInsertAfter = nullptr;
      l->pwpos->x = l->prc->left;
      l->pwpos->y = l->prc->top;
      l->pwpos->cx = l->prc->right - l->prc->left;
      l->pwpos->cy = height;
      l->pwpos->flags = SWP_NOZORDER | SWP_NOACTIVATE;
      // Takes the header's strip off the caller's rectangle: from top 0 and height 20, prc->top
      // becomes 20, and what remains is for the content below. The window itself is not moved
      // here; the caller applies pwpos.
      l->prc->top += height;
      return TRUE;
    }
    case HDM_HITTEST: {
      auto* info = reinterpret_cast<HDHITTESTINFO*>(lp);
      if (!info) return -1;
      info->iItem = hit(h, info->pt, &info->flags);
      return info->iItem;
    }
    case HDM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lp);
      int i = static_cast<int>(wp);
      if (!r || i < 0 || i >= static_cast<int>(h.items.size())) return FALSE;
      *r = item_rect(h, i);
      return TRUE;
    }
    case HDM_SETIMAGELIST: {
      HIMAGELIST old = h.images;
      h.images = reinterpret_cast<HIMAGELIST>(lp);
      InvalidateRect(hwnd, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case HDM_GETIMAGELIST:
      return reinterpret_cast<LRESULT>(h.images);
    case HDM_ORDERTOINDEX: {
      int o = static_cast<int>(wp);
      // A position out of range is returned unchanged.
      return o >= 0 && o < static_cast<int>(h.order.size()) ? h.order[static_cast<size_t>(o)] : o;
    }
    case HDM_GETORDERARRAY: {
      auto* out = reinterpret_cast<int*>(lp);
      // The caller's count must match exactly, since the copy writes one int for each item.
      if (!out || static_cast<size_t>(wp) != h.order.size()) return FALSE;
      std::copy(h.order.begin(), h.order.end(), out);
      return TRUE;
    }
    case HDM_SETORDERARRAY:
      return set_order(h, static_cast<int>(wp), reinterpret_cast<const int*>(lp));
    case HDM_SETBITMAPMARGIN: {
      int old = h.bitmap_margin;
      h.bitmap_margin = static_cast<int>(wp);
      return old;
    }
    case HDM_GETBITMAPMARGIN:
      return h.bitmap_margin;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

LRESULT dispatch(header& h, UINT msg, WPARAM wp, LPARAM lp) {
  HWND hwnd = h.hwnd;
  switch (msg) {
    case WM_SETFONT:
      h.font = reinterpret_cast<HFONT>(wp);
      // Drops the cached height, so header_height measures again with the new font.
      h.height = 0;
      if (LOWORD(lp)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(h.font);
    case WM_PAINT:
      paint(h);
      return 0;
    case WM_ERASEBKGND:
      // Reports the background as erased, because paint fills the client area itself; erasing
      // first would only add flicker.
      return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // The macros keep the sign of the coordinates. While the mouse is captured it can be left of
      // the window, where LOWORD alone would turn -10 into 65526.
      on_button_down(h, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}, msg == WM_LBUTTONDBLCLK);
      return 0;
    case WM_MOUSEMOVE:
      on_mouse_move(h, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
      return 0;
    case WM_LBUTTONUP:
      on_button_up(h, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
      return 0;
    case WM_RBUTTONUP: {
      NMHDR nm{};
      notify(hwnd, &nm, NM_RCLICK);
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Something else took the capture during a press, so the operation is dropped without a
      // notification. The capture is already gone and needs no release.
      if (reinterpret_cast<HWND>(lp) != hwnd && h.state != mode::idle) {
        h.state = mode::idle;
        h.active = -1;
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case WM_KEYDOWN:
      if (wp == VK_ESCAPE && h.state != mode::idle) end_mode(h);
      return 0;
    case WM_SETCURSOR: {
      // Outside the client area the message goes on through hdm to DefWindowProcA, which picks the
      // cursor.
      if (LOWORD(lp) != HTCLIENT) break;
      POINT p{};
      GetCursorPos(&p);
      ScreenToClient(hwnd, &p);
      UINT flags = 0;
      hit(h, p, &flags);
      SetCursor(LoadCursorA(nullptr, (flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN)) ? IDC_SIZEWE : IDC_ARROW));
      return TRUE;
    }
  }
  return hdm(h, msg, wp, lp);
}

}  // namespace

// The pointer leads into the window's live state: it shows later changes and dangles once the
// window is destroyed.
const std::vector<header_item>* header_items(HWND hwnd) {
  header* h = hwnd ? get(hwnd) : nullptr;
  return h ? &h->items : nullptr;
}

std::vector<int> header_order(HWND hwnd) {
  header* h = hwnd ? get(hwnd) : nullptr;
  return h ? h->order : std::vector<int>{};
}

// Measures once and then answers from the cache until the font changes. Without a header state it
// gives the height for the default font.
int header_height(HWND hwnd) {
  header* h = hwnd ? get(hwnd) : nullptr;
  if (!h) return text_height(default_font()) + 6;
  if (h->height <= 0) h->height = text_height(h->font ? h->font : default_font()) + 6;
  return h->height;
}

LRESULT CALLBACK header_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* h = new header;  // owned by the window; freed on WM_NCDESTROY
    h->hwnd = hwnd;
    SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(h));
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  header* h = get(hwnd);
  if (!h) return DefWindowProcA(hwnd, msg, wp, lp);
  if (msg == WM_NCDESTROY) {
    // The slot is cleared before the delete, so a message arriving later finds null in get and
    // takes the default path instead of using freed memory.
    SetWindowLongPtrA(hwnd, 0, 0);
    delete h;
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  return dispatch(*h, msg, wp, lp);
}

}  // namespace hb::cc
