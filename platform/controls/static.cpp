// The static control: text, icon, bitmap, frames and etched lines.
#include <cstdlib>

#include "controls/control_base.h"
#include "win/resources.h"

namespace hb::ctl {
namespace {

// Implements a window class whose look and behaviour follow the type bits of its style.
// static_proc attaches a static_state to the window at WM_NCCREATE, loads a named picture at
// WM_CREATE and detaches the state at WM_NCDESTROY, so the handlers between may use it unchecked.
// Setters store a handle there and invalidate; paint later reads the state, the style and the
// window text afresh. Icons and bitmaps go through set_image, which may also resize the control to
// the picture.
struct static_state {
  HFONT font = nullptr;
  HANDLE image = nullptr;  // icon or bitmap
};

DWORD kind(HWND hwnd) { return style_of(hwnd) & SS_TYPEMASK; }

// "#n" or a name: the icon or bitmap a template's static names.
HANDLE load_named_image(HINSTANCE instance, const char* text, bool icon) {
  // No name means no image; callers then leave the current one in place.
  if (!text || !*text) return nullptr;
  LPCSTR name = text;
  // "#101" becomes resource id 101; other text is looked up as a resource name.
  if (text[0] == '#') name = MAKEINTRESOURCEA(std::atoi(text + 1));
  if (icon) return LoadIconA(instance, name);
  return LoadBitmapA(instance, name);
}

// Takes the control's size from the picture, unless the style asks for the picture to be centred
// or the control to keep its own size. A null image changes nothing.
void fit_to_image(HWND hwnd, HANDLE image, DWORD k) {
  if (!image || (style_of(hwnd) & (SS_CENTERIMAGE | SS_REALSIZECONTROL))) return;
  int w = 0, h = 0;
  if (k == SS_ICON) {
    ICONINFO ii{};
    if (!GetIconInfo(static_cast<HICON>(image), &ii)) return;
    BITMAP bm{};
    // An icon without a colour bitmap keeps two masks stacked in one bitmap, so a 32 by 64 mask
    // means an icon 32 high.
    GetObjectA(ii.hbmColor ? ii.hbmColor : ii.hbmMask, sizeof bm, &bm);
    w = bm.bmWidth;
    h = ii.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
    // GetIconInfo hands out new bitmaps that the caller must delete, or each call would leak two
    // GDI objects.
    if (ii.hbmColor) DeleteObject(ii.hbmColor);
    if (ii.hbmMask) DeleteObject(ii.hbmMask);
  } else {
    BITMAP bm{};
    if (!GetObjectA(image, sizeof bm, &bm)) return;
    w = bm.bmWidth;
    h = bm.bmHeight;
  }
  SetWindowPos(hwnd, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Returns the previous handle without destroying it, so STM_SETICON and STM_SETIMAGE can give it
// back to the sender. A null image is accepted and clears the picture at the next paint.
HANDLE set_image(HWND hwnd, HANDLE image) {
  auto* s = state<static_state>(hwnd);
  HANDLE old = s->image;
  s->image = image;
  fit_to_image(hwnd, image, kind(hwnd));
  InvalidateRect(hwnd, nullptr, TRUE);
  return old;
}

void paint(HWND hwnd, HDC dc) {
  auto* s = state<static_state>(hwnd);
  RECT r;
  GetClientRect(hwnd, &r);
  DWORD style = style_of(hwnd);
  DWORD k = style & SS_TYPEMASK;
  // The parent does the whole drawing here: neither the background nor the font is prepared, and
  // the handler returns before any other type is considered.
  if (k == SS_OWNERDRAW) {
    DRAWITEMSTRUCT di{ODT_STATIC, static_cast<UINT>(id_of(hwnd)), 0, ODA_DRAWENTIRE,
                      IsWindowEnabled(hwnd) ? 0u : static_cast<UINT>(ODS_DISABLED), hwnd, dc, r, 0};
    SendMessageA(GetParent(hwnd), WM_DRAWITEM, static_cast<WPARAM>(id_of(hwnd)), reinterpret_cast<LPARAM>(&di));
    return;
  }
  switch (k) {
    case SS_ETCHEDHORZ: {
      // The line is two pixels thick at the top, however tall the control is.
      RECT line{r.left, r.top, r.right, r.top + 2};
      DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP | BF_BOTTOM);
      return;
    }
    case SS_ETCHEDVERT: {
      RECT line{r.left, r.top, r.left + 2, r.bottom};
      DrawEdge(dc, &line, EDGE_ETCHED, BF_LEFT | BF_RIGHT);
      return;
    }
    case SS_ETCHEDFRAME:
      DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT);
      return;
    // The colours in the style names are nominal: the fills and frames use system colours and so
    // follow the user's scheme.
    case SS_BLACKRECT: FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME)); return;
    case SS_GRAYRECT: FillRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW)); return;
    case SS_WHITERECT: FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW)); return;
    case SS_BLACKFRAME: FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME)); return;
    case SS_GRAYFRAME: FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW)); return;
    case SS_WHITEFRAME: FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOW)); return;
  }
  // Must come before the text is drawn, since the parent may set colours on the DC while
  // answering. The brush can be null, in which case the background is not filled.
  HBRUSH brush = control_brush(hwnd, dc, WM_CTLCOLORSTATIC);
  if (k == SS_ICON || k == SS_BITMAP) {
    if (brush) FillRect(dc, &r, brush);
    if (!s->image) return;
    if (k == SS_ICON) {
      int x = 0, y = 0;
      if (style & SS_CENTERIMAGE) {
        x = (r.right - GetSystemMetrics(SM_CXICON)) / 2;
        y = (r.bottom - GetSystemMetrics(SM_CYICON)) / 2;
      }
      DrawIconEx(dc, x, y, static_cast<HICON>(s->image), 0, 0, 0, nullptr, DI_NORMAL);
    } else {
      BITMAP bm{};
      GetObjectA(s->image, sizeof bm, &bm);
      HDC mem = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(mem, s->image);
      // A bitmap 40 wide in a client area of 100 starts at 30; one 140 wide starts at -20 and
      // loses 20 pixels on both sides.
      int x = (style & SS_CENTERIMAGE) ? (r.right - bm.bmWidth) / 2 : 0;
      int y = (style & SS_CENTERIMAGE) ? (r.bottom - bm.bmHeight) / 2 : 0;
      BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
      // The bitmap has to leave the memory DC before that DC is deleted, as it can be selected
      // into only one DC at a time.
      SelectObject(mem, old);
      DeleteDC(mem);
    }
    return;
  }
  if (brush) FillRect(dc, &r, brush);
  // BF_ADJUST shrinks r by the edge, so the text below is laid out inside it.
  if (style & SS_SUNKEN) DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  std::string text = window_text(hwnd);
  UINT fmt = DT_NOCLIP | DT_EXPANDTABS;
  if (k == SS_CENTER) fmt |= DT_CENTER | DT_WORDBREAK;
  else if (k == SS_RIGHT) fmt |= DT_RIGHT | DT_WORDBREAK;
  else if (k == SS_LEFT) fmt |= DT_WORDBREAK;
  else fmt |= DT_SINGLELINE;
  if (style & SS_NOPREFIX) fmt |= DT_NOPREFIX;
  // DrawText honours DT_VCENTER only for a single line, so centring gives up word wrapping.
  if (style & SS_CENTERIMAGE) fmt |= DT_VCENTER | DT_SINGLELINE;
  switch (style & SS_ELLIPSISMASK) {
    case SS_ENDELLIPSIS: fmt |= DT_END_ELLIPSIS | DT_SINGLELINE; break;
    case SS_PATHELLIPSIS: fmt |= DT_PATH_ELLIPSIS | DT_SINGLELINE; break;
    case SS_WORDELLIPSIS: fmt |= DT_WORD_ELLIPSIS | DT_SINGLELINE; break;
  }
  HGDIOBJ old = SelectObject(dc, font_or_default(s->font));
  SetBkMode(dc, TRANSPARENT);
  // Set after control_brush, so grey wins over a text colour chosen by the parent.
  if (!IsWindowEnabled(hwnd)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, fmt);
  SelectObject(dc, old);
}

}  // namespace

LRESULT CALLBACK static_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_NCCREATE:
      // Breaks out to DefWindowProcA, whose result lets the creation go on.
      attach<static_state>(hwnd);
      break;
    case WM_CREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTA*>(lparam);
      DWORD k = kind(hwnd);
      if (k == SS_ICON || k == SS_BITMAP) {
        HANDLE img = load_named_image(cs->hInstance, cs->lpszName, k == SS_ICON);
        if (img) set_image(hwnd, img);
      }
      return 0;
    }
    case WM_NCDESTROY:
      detach<static_state>(hwnd);
      break;
    case WM_NCHITTEST:
      // Without SS_NOTIFY the mouse falls through to the window beneath, so real clicks arrive
      // only at statics that report them.
      return (style_of(hwnd) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_SETFONT:
      state<static_state>(hwnd)->font = reinterpret_cast<HFONT>(wparam);
      if (LOWORD(lparam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(state<static_state>(hwnd)->font);
    case WM_SETTEXT: {
      // The default handler stores the text first, because paint reads it back from the window.
      // For picture types the text also names a new image; if it can't be loaded, the old one
      // stays.
      LRESULT r = DefWindowProcA(hwnd, msg, wparam, lparam);
      DWORD k = kind(hwnd);
      if (k == SS_ICON || k == SS_BITMAP) {
        auto* text = reinterpret_cast<LPCSTR>(lparam);
        HANDLE img = load_named_image(reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(hwnd, GWLP_HINSTANCE)), text,
                                      k == SS_ICON);
        if (img) set_image(hwnd, img);
      }
      InvalidateRect(hwnd, nullptr, TRUE);
      return r;
    }
    case WM_ENABLE:
      if (style_of(hwnd) & SS_NOTIFY) notify(hwnd, wparam ? STN_ENABLE : STN_DISABLE);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_LBUTTONDOWN:
      if (style_of(hwnd) & SS_NOTIFY) notify(hwnd, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (style_of(hwnd) & SS_NOTIFY) notify(hwnd, STN_DBLCLK);
      return 0;
    case STM_SETICON:
      return reinterpret_cast<LRESULT>(set_image(hwnd, reinterpret_cast<HANDLE>(wparam)));
    case STM_GETICON:
      return reinterpret_cast<LRESULT>(state<static_state>(hwnd)->image);
    case STM_SETIMAGE:
      // An image of the wrong kind is refused with 0 and the state stays untouched.
      if ((wparam == IMAGE_ICON && kind(hwnd) != SS_ICON) || (wparam == IMAGE_BITMAP && kind(hwnd) != SS_BITMAP))
        return 0;
      return reinterpret_cast<LRESULT>(set_image(hwnd, reinterpret_cast<HANDLE>(lparam)));
    case STM_GETIMAGE:
      return reinterpret_cast<LRESULT>(state<static_state>(hwnd)->image);
    case WM_ERASEBKGND:
    case WM_PAINT:
      return paint_message(hwnd, msg, paint);
  }
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

}  // namespace hb::ctl
