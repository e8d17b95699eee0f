// Painting of the toolbar in the classic look, flat or raised, with the
// custom-draw cycle: the parent is asked before the control and, when it
// wants them, before and after each button, and may draw a button itself.
#include <algorithm>
#include <vector>

#include "commctrl/toolbar.h"

namespace hb::cc::tb {
namespace {

// Draws the toolbar's divider, separators and buttons, and fills its background. The paint
// function selects the font, asks the parent through custom_draw and walks the buttons that touch
// the update rectangle; the parent's CDRF_ answers decide whether the default drawing runs and
// which further notices are sent. For a button, draw_button lays out the content and calls
// draw_frame, then the image drawing, then draw_text. These read the rectangles stored in the
// buttons, so the layout must be current before painting.
bool intersects(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool flat(const toolbar& tb) {
  return (style(tb) & TBSTYLE_FLAT) != 0;
}

// Enabled is reported by its absence: a state of ENABLED and CHECKED gives CDIS_CHECKED alone,
// while a state of 0 gives CDIS_DISABLED.
UINT item_state(const toolbar& tb, int i) {
  const button& b = tb.buttons[static_cast<size_t>(i)];
  UINT s = 0;
  if (i == tb.hot) s |= CDIS_HOT;
  if (b.state & TBSTATE_PRESSED) s |= CDIS_SELECTED;
  if (!(b.state & TBSTATE_ENABLED)) s |= CDIS_DISABLED;
  if (b.state & TBSTATE_CHECKED) s |= CDIS_CHECKED;
  if (b.state & TBSTATE_INDETERMINATE) s |= CDIS_INDETERMINATE;
  return s;
}

// One notice serves both levels: a negative i means the whole control and leaves the item fields
// zero. The result is the parent's answer, a set of CDRF_ flags.
LRESULT custom_draw(toolbar& tb, HDC hdc, DWORD stage, const RECT& rc, int i) {
  NMTBCUSTOMDRAW cd{};
  cd.nmcd.dwDrawStage = stage;
  cd.nmcd.hdc = hdc;
  cd.nmcd.rc = rc;
  if (i >= 0) {
    const button& b = tb.buttons[static_cast<size_t>(i)];
    // The step through UINT keeps a negative command from being sign-extended in a 64-bit field:
    // -1 becomes 0xFFFFFFFF.
    cd.nmcd.dwItemSpec = static_cast<DWORD_PTR>(static_cast<UINT>(b.command));
    cd.nmcd.lItemlParam = static_cast<LPARAM>(b.data);
    cd.nmcd.uItemState = item_state(tb, i);
  }
  cd.clrText = GetSysColor(COLOR_BTNTEXT);
  cd.clrBtnFace = GetSysColor(COLOR_BTNFACE);
  cd.clrBtnHighlight = GetSysColor(COLOR_BTNHIGHLIGHT);
  cd.clrHighlightHotTrack = GetSysColor(COLOR_HIGHLIGHT);
  cd.nStringBkMode = TRANSPARENT;
  cd.nHLStringBkMode = OPAQUE;
  cd.iListGap = kListGap;
  return cc::notify(tb.hwnd, &cd.nmcd.hdr, NM_CUSTOMDRAW);
}

// Averages each channel, rounding down: 192 and 255 give 223.
COLORREF blend(COLORREF a, COLORREF b) {
  return RGB((GetRValue(a) + GetRValue(b)) / 2, (GetGValue(a) + GetGValue(b)) / 2,
             (GetBValue(a) + GetBValue(b)) / 2);
}

// The greyed form of an image: its dark pixels embossed, a highlight one
// pixel down and right under the shadow, as disabled buttons show it.
void draw_disabled_image(HIMAGELIST list, int index, HDC hdc, int x, int y, SIZE size) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = size.cx;
  // A negative height puts the top row first, so py * size.cx + px below finds the pixel at (px,
  // py).
  bi.bmiHeader.biHeight = -size.cy;
  bi.bmiHeader.biPlanes = 1;
  // With 32 bits a pixel is one DWORD and the rows have no padding, which the plain indexing
  // relies on.
  bi.bmiHeader.biBitCount = 32;
  // Drawn once over black and once over white: a pixel that comes out the
  // same on both belongs to the image.
  DWORD* over[2] = {nullptr, nullptr};
  HBITMAP bm[2];
  HDC mem = CreateCompatibleDC(hdc);
  for (int k = 0; k < 2; ++k) {
    bm[k] =
        CreateDIBSection(hdc, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&over[k]), nullptr, 0);
    // If either bitmap fails, its pointer stays null and nothing is drawn, since the comparison
    // needs both.
    if (!bm[k] || !over[k]) continue;
    HGDIOBJ old = SelectObject(mem, bm[k]);
    RECT all{0, 0, size.cx, size.cy};
    cc::fill(mem, all, k ? RGB(255, 255, 255) : RGB(0, 0, 0));
    ImageList_Draw(list, index, mem, 0, 0, ILD_TRANSPARENT);
    // GDI may batch its drawing; it has to be finished before the bits are read through the
    // pointer.
    GdiFlush();
    SelectObject(mem, old);
  }
  DeleteDC(mem);
  if (over[0] && over[1]) {
    std::vector<bool> ink(static_cast<size_t>(size.cx * size.cy));
    for (int p = 0; p < size.cx * size.cy; ++p) {
      // The top byte is not part of the colour and could differ between the two drawings, so it is
      // masked off.
      DWORD c = over[0][p] & 0xFFFFFF;
      // Weighted brightness from 0 to 255, red being in bits 16 to 23. Grey 192 gives 192 and
      // counts as ink; pure yellow gives 226 and is left out, so light areas show the button face.
      int lum = ((c >> 16 & 0xFF) * 30 + (c >> 8 & 0xFF) * 59 + (c & 0xFF) * 11) / 100;
      ink[static_cast<size_t>(p)] = c == (over[1][p] & 0xFFFFFF) && lum < 200;
    }
    COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
    // The highlight goes first, so that the shadow wins where the two overlap.
    for (int pass = 0; pass < 2; ++pass)
      for (int py = 0; py < size.cy; ++py)
        for (int px = 0; px < size.cx; ++px)
          if (ink[static_cast<size_t>(py * size.cx + px)])
            SetPixelV(hdc, x + px + (pass ? 0 : 1), y + py + (pass ? 0 : 1), pass ? shadow : light);
  }
  for (HBITMAP b : bm)
    if (b) DeleteObject(b);
}

void draw_frame(const toolbar& tb, HDC hdc, RECT r, const button& b, bool hot) {
  bool down = (b.state & (TBSTATE_PRESSED | TBSTATE_CHECKED)) != 0;
  // A checked button at rest gets a lighter face inside its edge; while pressed it keeps the plain
  // face.
  if (b.state & TBSTATE_CHECKED && !(b.state & TBSTATE_PRESSED)) {
    RECT in{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    cc::fill(hdc, in, blend(GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNHIGHLIGHT)));
  }
  if (flat(tb)) {
    // Flat buttons show an edge only when hot, pressed or checked.
    if (down)
      DrawEdge(hdc, &r, BDR_SUNKENOUTER, BF_RECT);
    else if (hot && is_enabled(b))
      DrawEdge(hdc, &r, BDR_RAISEDINNER, BF_RECT);
  } else {
    DrawEdge(hdc, &r, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  }
}

void draw_text(const toolbar& tb, HDC hdc, const button& b, RECT r, bool list) {
  std::string text = button_text(tb, b);
  // The text's room can shrink to nothing in a narrow button, and then there is nothing to draw.
  if (text.empty() || r.right <= r.left) return;
  UINT f =
      DT_SINGLELINE | DT_END_ELLIPSIS | ((b.style & BTNS_NOPREFIX) ? DT_NOPREFIX : DT_HIDEPREFIX);
  f |= list ? (DT_LEFT | DT_VCENTER) : (DT_CENTER | DT_TOP);
  SetBkMode(hdc, TRANSPARENT);
  if (!is_enabled(b)) {
    // Disabled text is drawn twice: a highlight copy one pixel down and right, then the
    // shadow-coloured text over it by the last call.
    RECT lit{r.left + 1, r.top + 1, r.right + 1, r.bottom + 1};
    SetTextColor(hdc, GetSysColor(COLOR_BTNHIGHLIGHT));
    DrawTextA(hdc, text.c_str(), static_cast<int>(text.size()), &lit, f);
    SetTextColor(hdc, GetSysColor(COLOR_BTNSHADOW));
  } else {
    SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
  }
  DrawTextA(hdc, text.c_str(), static_cast<int>(text.size()), &r, f);
}

// A button's frame, image and text; the content moves one pixel down and
// right while the button is down.
void draw_button(toolbar& tb, HDC hdc, int i) {
  const button& b = tb.buttons[static_cast<size_t>(i)];
  RECT r = b.rect;
  draw_frame(tb, hdc, r, b, i == tb.hot);
  int shift = (b.state & (TBSTATE_PRESSED | TBSTATE_CHECKED)) ? 1 : 0;
  bool list = (style(tb) & TBSTYLE_LIST) != 0;
  // Without an image list the count is 0, so has_image is false for every index.
  int count = tb.images ? ImageList_GetImageCount(tb.images) : 0;
  bool has_image = b.image >= 0 && b.image < count;
  // In the list layout the text moves to the left edge when there is no image list. With a list, a
  // button without a valid image still keeps the room, so the texts line up.
  bool image_room = !list || tb.images;
  int ix, iy;
  RECT text_rect;
  if (list) {
    ix = r.left + kContentInset + shift;
    // Centres the image by height: a 22-pixel button with a 16-pixel image leaves 3 pixels above
    // it.
    iy = r.top + (r.bottom - r.top - tb.bitmap.cy) / 2 + shift;
    int tx = image_room ? ix + tb.bitmap.cx + kListGap : ix;
    text_rect = RECT{tx, r.top + shift, r.right - kContentInset + shift, r.bottom + shift};
  } else {
    ix = r.left + (r.right - r.left - tb.bitmap.cx) / 2 + shift;
    iy = r.top + kContentInset + shift;
    // The top comes from iy, which already contains the shift; adding it again would move the text
    // twice.
    text_rect = RECT{r.left + 1 + shift, iy + tb.bitmap.cy + kTextGap, r.right - 1 + shift,
                     r.bottom - 1 + shift};
  }
  if (has_image) {
    if (is_enabled(b))
      ImageList_Draw(tb.images, b.image, hdc, ix, iy, ILD_TRANSPARENT);
    else
      draw_disabled_image(tb.images, b.image, hdc, ix, iy, tb.bitmap);
  }
  draw_text(tb, hdc, b, text_rect, list);
}

// Flat separators are an etched line down the middle; others are a gap.
void draw_separator(const toolbar& tb, HDC hdc, const button& b) {
  if (!flat(tb)) return;
  // The two lines straddle the middle: for edges 10 and 18, x is 13, with the shadow in column 13
  // and the highlight in 14.
  int x = (b.rect.left + b.rect.right) / 2 - 1;
  cc::line(hdc, x, b.rect.top + 1, x, b.rect.bottom - 1, GetSysColor(COLOR_BTNSHADOW));
  cc::line(hdc, x + 1, b.rect.top + 1, x + 1, b.rect.bottom - 1, GetSysColor(COLOR_BTNHIGHLIGHT));
}

}  // namespace

void paint(toolbar& tb, HDC hdc, const RECT& update) {
  RECT client{};
  GetClientRect(tb.hwnd, &client);
  HGDIOBJ old_font = SelectObject(hdc, tb.font ? tb.font : cc::default_font());
  // The answer covers the whole cycle: skipping the default drawing also skips the buttons and
  // their notices.
  LRESULT control = custom_draw(tb, hdc, CDDS_PREPAINT, client, -1);
  if (!(control & CDRF_SKIPDEFAULT)) {
    if (!(style(tb) & CCS_NODIVIDER)) {
      cc::line(hdc, client.left, 0, client.right, 0, GetSysColor(COLOR_BTNSHADOW));
      cc::line(hdc, client.left, 1, client.right, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    }
    for (size_t k = 0; k < tb.buttons.size(); ++k) {
      const button& b = tb.buttons[k];
      if (!is_visible(b) || !intersects(b.rect, update)) continue;
      // Separators are drawn without asking the parent, even when it wants item notices.
      if (is_separator(b)) {
        draw_separator(tb, hdc, b);
        continue;
      }
      int i = static_cast<int>(k);
      // A parent that did not ask for item notices counts as answering 0, which means default
      // drawing.
      LRESULT item =
          (control & CDRF_NOTIFYITEMDRAW) ? custom_draw(tb, hdc, CDDS_ITEMPREPAINT, b.rect, i) : 0;
      if (!IsWindow(tb.hwnd) || k >= tb.buttons.size()) break;
      if (!(item & CDRF_SKIPDEFAULT)) draw_button(tb, hdc, i);
      // This depends on the answer for this button alone, and is sent even when the parent drew
      // the button itself.
      if (item & CDRF_NOTIFYPOSTPAINT)
        custom_draw(tb, hdc, CDDS_ITEMPOSTPAINT, tb.buttons[k].rect, i);
    }
  }
  // Sent on request even if the default drawing was skipped.
  if (control & CDRF_NOTIFYPOSTPAINT) custom_draw(tb, hdc, CDDS_POSTPAINT, client, -1);
  SelectObject(hdc, old_font);
}

void erase(toolbar& tb, HDC hdc) {
  if (style(tb) & TBSTYLE_TRANSPARENT) {
    // Nothing of its own: the parent paints its background into the
    // toolbar's place, in the parent's coordinates.
    HWND parent = GetParent(tb.hwnd);
    // With no parent to paint it, the background is left as it is.
    if (!parent) return;
    POINT at{0, 0};
    // Turns the toolbar's own origin into its place in the parent's client area.
    MapWindowPoints(tb.hwnd, parent, &at, 1);
    POINT old{};
    // For a toolbar at (0, 30) in the parent, the origin moves up by 30, so what the parent paints
    // at y 30 lands on the toolbar's top row. The old origin is put back afterwards, because later
    // drawing uses the toolbar's coordinates.
    OffsetViewportOrgEx(hdc, -at.x, -at.y, &old);
    SendMessageA(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0);
    SetViewportOrgEx(hdc, old.x, old.y, nullptr);
    return;
  }
  RECT client{};
  GetClientRect(tb.hwnd, &client);
  cc::fill(hdc, client, GetSysColor(COLOR_BTNFACE));
}

}  // namespace hb::cc::tb
