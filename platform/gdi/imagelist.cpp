// Image lists: equal-sized 32-bit images, each with a 1-bit mask, drawn
// with alpha (32-bit lists), through the mask, blended or as the mask.

#include "win/imagelist.h"

#include "gdi/icons.h"
#include "gdi/raster.h"

// Keeps lists of equal-sized images, each a colour surface with a mask, and draws them pixel by
// pixel. A handle is the list's own address, so the entry points look it up in a registry through
// valid before using it. Bitmap strips are cut up by add_strip, while icons are scaled to the
// list's size. The registry has its own mutex, which valid releases before the GDI lock is taken
// for work on the images.
struct _IMAGELIST {
  int cx = 0, cy = 0;
  UINT flags = 0;
  int grow = 4;
  // With CLR_NONE, a draw that asks for the default background leaves the destination showing
  // through masked pixels.
  COLORREF bk = CLR_NONE;
  // Both surfaces measure exactly cx by cy of the list, which the drawing loops rely on when they
  // index them. The mask is made even for lists without ILC_MASK.
  struct Image {
    std::unique_ptr<hb::gdi::Surface> color;  // 32-bit, alpha kept for ILC_COLOR32
    std::unique_ptr<hb::gdi::Surface> mask;   // 1 = transparent
    // The result of has_alpha, kept when the image is stored so that drawing need not scan the
    // pixels each time.
    bool alpha = false;
  };
  std::vector<Image> images;
};

using namespace hb::gdi;

namespace {

// Allocated once and not freed, so the mutex remains usable while static objects are being
// destroyed at exit.
std::mutex& lists_lock() {
  static std::mutex* m = new std::mutex;
  return *m;
}
std::vector<HIMAGELIST>& lists() {
  static auto* v = new std::vector<HIMAGELIST>;
  return *v;
}
// Compares addresses without following the pointer, so a handle that was already destroyed can be
// tested too.
bool valid(HIMAGELIST h) {
  std::lock_guard<std::mutex> g(lists_lock());
  return h && std::find(lists().begin(), lists().end(), h) != lists().end();
}

// The mask drops the lowest bit, which is ILC_MASK: flags 0x21 give 0x20, which is ILC_COLOR32.
bool color32(const _IMAGELIST* l) { return (l->flags & 0xFE) == ILC_COLOR32; }

// Cuts a strip bitmap into images of the list's size and appends them.
int add_strip(HIMAGELIST l, const Surface& img, const Surface* mask, bool masked_by_colour, uint32_t key) {
  // A strip 70 wide in a list of 16 gives 4 images, and the last 6 columns are dropped. A strip
  // narrower than one image still gives one.
  int n = std::max(1, img.width / l->cx);
  int first = static_cast<int>(l->images.size());
  for (int i = 0; i < n; ++i) {
    _IMAGELIST::Image im;
    im.color = Surface::make(l->cx, l->cy, 32, true);
    im.mask = Surface::make(l->cx, l->cy, 1, true);
    for (int y = 0; y < l->cy; ++y)
      for (int x = 0; x < l->cx; ++x) {
        int sx = i * l->cx + x;
        if (!img.in(sx, y)) continue;
        uint32_t v = img.get(sx, y);
        // Alpha survives only from a 32-bit bitmap into a 32-bit list; otherwise a stray top byte
        // could be taken for alpha.
        if (img.bpp != 32 || !color32(l)) v &= 0xFFFFFF;
        bool transparent = false;
        if (masked_by_colour) {
          // The key is compared without the top byte, so a pixel's alpha does not keep it from
          // matching.
          transparent = (v & 0xFFFFFF) == key;
          if (transparent) v = 0;  // masked pixels become black, as the platform does
        } else if (mask && mask->in(sx, y)) {
          transparent = mask->bpp == 1 ? mask->get_index(sx, y) != 0 : (mask->get(sx, y) & 0xFFFFFF) != 0;
        }
        im.color->set(x, y, v);
        im.mask->set_index(x, y, transparent ? 1 : 0);
      }
    // A 32-bit list can still hold images whose alpha is 0 throughout; those are drawn through
    // their mask.
    im.alpha = color32(l) && has_alpha(*im.color);
    l->images.push_back(std::move(im));
  }
  return first;
}

}  // namespace

WINBASEAPI HIMAGELIST WINAPI ImageList_Create(int cx, int cy, UINT flags, int initial, int grow) {
  if (cx <= 0 || cy <= 0) return nullptr;
  auto* l = new _IMAGELIST;
  l->cx = cx;
  l->cy = cy;
  l->flags = flags;
  l->grow = grow > 0 ? grow : 4;
  // The initial count only reserves room; the new list still holds no images.
  l->images.reserve(initial > 0 ? static_cast<size_t>(initial) : 4);
  std::lock_guard<std::mutex> g(lists_lock());
  lists().push_back(l);
  return l;
}

// Finding and erasing happen under one hold of the mutex, so of two calls with the same handle
// only one gets to the delete.
WINBASEAPI BOOL WINAPI ImageList_Destroy(HIMAGELIST h) {
  {
    std::lock_guard<std::mutex> g(lists_lock());
    auto it = std::find(lists().begin(), lists().end(), h);
    if (!h || it == lists().end()) return FALSE;
    lists().erase(it);
  }
  delete h;
  return TRUE;
}

WINBASEAPI int WINAPI ImageList_Add(HIMAGELIST h, HBITMAP image, HBITMAP mask) {
  if (!valid(h)) return -1;
  Guard g(lock());
  BitmapObj* b = bitmap(image);
  if (!b) return -1;
  // The mask bitmap is looked up only for lists made with ILC_MASK; without one the images are
  // stored as opaque.
  BitmapObj* m = (h->flags & ILC_MASK) ? bitmap(mask) : nullptr;
  return add_strip(h, *b->surf, m ? m->surf.get() : nullptr, false, 0);
}

WINBASEAPI int WINAPI ImageList_AddMasked(HIMAGELIST h, HBITMAP image, COLORREF key) {
  if (!valid(h)) return -1;
  Guard g(lock());
  BitmapObj* b = bitmap(image);
  if (!b) return -1;
  // CLR_DEFAULT takes the top left pixel as the key. A given colour is converted first, so that it
  // compares with what get returns.
  uint32_t k = key == CLR_DEFAULT ? (b->surf->get(0, 0) & 0xFFFFFF) : argb_from_colorref(key);
  return add_strip(h, *b->surf, nullptr, (h->flags & ILC_MASK) != 0, k);
}

// An index of -1 appends, and any other must name an existing image. The icon's pixels are copied,
// so the icon may be destroyed afterwards.
WINBASEAPI int WINAPI ImageList_ReplaceIcon(HIMAGELIST h, int i, HICON hicon) {
  if (!valid(h)) return -1;
  Guard g(lock());
  IconObj* o = icon(hicon);
  if (!o || i < -1 || i >= static_cast<int>(h->images.size())) return -1;
  _IMAGELIST::Image im;
  im.color = to_argb(*o->color, h->cx, h->cy);
  im.mask = to_mask(*o->mask, h->cx, h->cy);
  if (!color32(h)) {
    for (int y = 0; y < h->cy; ++y)
      for (int x = 0; x < h->cx; ++x) im.color->set(x, y, im.color->get(x, y) & 0xFFFFFF);
  }
  im.alpha = color32(h) && has_alpha(*im.color);
  if (i == -1) {
    h->images.push_back(std::move(im));
    return static_cast<int>(h->images.size()) - 1;
  }
  h->images[i] = std::move(im);
  return i;
}

WINBASEAPI BOOL WINAPI ImageList_Replace(HIMAGELIST h, int i, HBITMAP image, HBITMAP mask) {
  if (!valid(h)) return FALSE;
  Guard g(lock());
  BitmapObj* b = bitmap(image);
  if (!b || i < 0 || i >= static_cast<int>(h->images.size())) return FALSE;
  BitmapObj* m = bitmap(mask);
  std::vector<_IMAGELIST::Image> saved;
  add_strip(h, *b->surf, m ? m->surf.get() : nullptr, false, 0);
  h->images[i] = std::move(h->images.back());
  h->images.resize(h->images.size() - std::max(1, b->surf->width / h->cx));
  return TRUE;
}

WINBASEAPI BOOL WINAPI ImageList_Remove(HIMAGELIST h, int i) {
  if (!valid(h)) return FALSE;
  Guard g(lock());
  if (i == -1) {
    h->images.clear();
    return TRUE;
  }
  if (i < 0 || i >= static_cast<int>(h->images.size())) return FALSE;
  // The images behind the removed one move down, so their indices drop by one.
  h->images.erase(h->images.begin() + i);
  return TRUE;
}

WINBASEAPI BOOL WINAPI ImageList_DrawEx(HIMAGELIST h, int i, HDC hdc, int x, int y, int dx, int dy, COLORREF bk,
                                        COLORREF fg, UINT style) {
  if (!valid(h)) return FALSE;
  Guard g(lock());
  Target t;
  if (i < 0 || i >= static_cast<int>(h->images.size()) || !make_target(hdc, t)) return FALSE;
  const _IMAGELIST::Image& im = h->images[i];
  // dx and dy can only cut the image, not stretch it: in a list of 16, dx = 10 draws 10 columns
  // and dx = 40 draws 16.
  int w = dx > 0 ? std::min(dx, h->cx) : h->cx, hh = dy > 0 ? std::min(dy, h->cy) : h->cy;
  POINT p = t.to_surface(x, y);
  if (bk == CLR_DEFAULT) bk = h->bk;
  bool masked = (h->flags & ILC_MASK) != 0;
  bool transparent = (style & ILD_TRANSPARENT) || bk == CLR_NONE;
  COLORREF blend_to = fg == CLR_DEFAULT || fg == CLR_NONE ? GetSysColor(COLOR_HIGHLIGHT) : fg;
  // The weights are out of 255, so 128 is about half and 64 about a quarter. ILD_BLEND50 wins when
  // both styles are set.
  int blend = (style & ILD_BLEND50) ? 128 : (style & ILD_BLEND25) ? 64 : 0;
  if (fg == CLR_NONE) blend = 0;
  Surface& dst = *t.surf;
  for (int yy = 0; yy < hh; ++yy)
    for (int xx = 0; xx < w; ++xx) {
      int sx = p.x + xx, sy = p.y + yy;
      if (!t.visible(sx, sy)) continue;
      bool mask_bit = masked && im.mask->get_index(xx, yy);
      if (style & ILD_MASK) {
        dst.set(sx, sy, mask_bit ? 0xFFFFFF : 0);
        continue;
      }
      uint32_t c = im.color->get(xx, yy);
      uint32_t a = 255;
      // For an image with alpha the mask is ignored, unless ILD_PRESERVEALPHA is set; then a stays
      // 255 and the mask decides.
      if (im.alpha && !(style & ILD_PRESERVEALPHA)) {
        a = c >> 24;
      } else if (mask_bit) {
        if (transparent) continue;
        c = argb_from_colorref(bk);
      }
      if (blend) {
        uint32_t bt = argb_from_colorref(blend_to), out = 0;
        for (int k = 0; k < 3; ++k) {
          uint32_t cc = (c >> (8 * k)) & 0xFF, bb = (bt >> (8 * k)) & 0xFF;
          // With blend = 128, a channel of 200 blended towards 0 becomes 200 * 127 / 255 = 99. The
          // top byte is carried over unchanged below.
          out |= ((cc * (255 - blend) + bb * blend) / 255) << (8 * k);
        }
        c = (c & 0xFF000000) | out;
      }
      if (a == 0) {
        if (!transparent) dst.set(sx, sy, argb_from_colorref(bk));
        continue;
      }
      // An alpha image drawn with a background colour is blended over that colour and not over the
      // destination. Without alpha a is 255, so base carries no weight.
      uint32_t base = (transparent || !im.alpha) ? dst.get(sx, sy) : argb_from_colorref(bk);
      uint32_t out = 0;
      for (int k = 0; k < 3; ++k) {
        uint32_t cc = (c >> (8 * k)) & 0xFF, bb = (base >> (8 * k)) & 0xFF;
        out |= ((cc * a + bb * (255 - a) + 127) / 255) << (8 * k);
      }
      dst.set(sx, sy, out);
    }
  return TRUE;
}

// Zero sizes mean the whole image, and the CLR_DEFAULT colours mean the list's background and the
// system highlight.
WINBASEAPI BOOL WINAPI ImageList_Draw(HIMAGELIST h, int i, HDC hdc, int x, int y, UINT style) {
  return ImageList_DrawEx(h, i, hdc, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, style);
}

WINBASEAPI BOOL WINAPI ImageList_GetIconSize(HIMAGELIST h, int* cx, int* cy) {
  if (!valid(h) || !cx || !cy) return FALSE;
  *cx = h->cx;
  *cy = h->cy;
  return TRUE;
}

WINBASEAPI BOOL WINAPI ImageList_SetIconSize(HIMAGELIST h, int cx, int cy) {
  if (!valid(h) || cx <= 0 || cy <= 0) return FALSE;
  Guard g(lock());
  h->cx = cx;
  h->cy = cy;
  // Images of the old size cannot stay, because drawing would index them by the new cx and cy.
  h->images.clear();  // the platform removes every image
  return TRUE;
}

WINBASEAPI int WINAPI ImageList_GetImageCount(HIMAGELIST h) {
  if (!valid(h)) return 0;
  Guard g(lock());
  return static_cast<int>(h->images.size());
}

// Returns the colour that was set before. CLR_NONE can therefore mean either an invalid handle or
// a list that had no background.
WINBASEAPI COLORREF WINAPI ImageList_SetBkColor(HIMAGELIST h, COLORREF c) {
  if (!valid(h)) return CLR_NONE;
  Guard g(lock());
  COLORREF old = h->bk;
  h->bk = c;
  return old;
}

WINBASEAPI COLORREF WINAPI ImageList_GetBkColor(HIMAGELIST h) {
  if (!valid(h)) return CLR_NONE;
  Guard g(lock());
  return h->bk;
}

WINBASEAPI HICON WINAPI ImageList_GetIcon(HIMAGELIST h, int i, UINT flags) {
  if (!valid(h)) return nullptr;
  Guard g(lock());
  if (i < 0 || i >= static_cast<int>(h->images.size())) return nullptr;
  const _IMAGELIST::Image& im = h->images[i];
  // The icon gets its own copies of both surfaces, so it outlives changes to the list and has to
  // be destroyed by the caller.
  return new_icon(im.color->clone(), im.mask->clone(), true, 0, 0);
}
