// Icons and cursors: making them from resource images and bitmaps,
// reading them back, copying and drawing them.
#include "gdi/icons.h"

#include <png.h>

#include <cstring>

#include "gdi/bitmaps.h"
#include "gdi/raster.h"
#include "gdi/window_services.h"

namespace hb::gdi {

// Builds icons and cursors as pairs of surfaces, a 32-bit colour image and a 1-bit mask, and draws
// them. Resource bytes, PNG data and bitmaps are brought to that form, mostly through to_argb and
// to_mask, and new_icon then registers the pair under a handle. Drawing looks the handle up and
// hands the pair to draw_masked, which uses alpha when the image has some and the mask otherwise.
// The entry points that touch objects hold the GDI lock while they do so; the helpers do not take
// it, so their callers must.
std::unique_ptr<surface> to_argb(const surface& src, int w, int h) {
  auto s = surface::make(w, h, 32, true);
  if (src.bpp == 32 && src.width == w && src.height == h) {
    // Already ARGB at its size: the rows as they are.
    for (int y = 0; y < h; ++y) std::memcpy(s->row(y), src.row(y), static_cast<size_t>(w) * 4);
    return s;
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Nearest sampling by integer scaling: from 32 to 16 pixels wide, x = 5 reads column 10. As
      // x stays below w, sx stays below src.width.
      int sx = x * src.width / w, sy = y * src.height / h;
      uint32_t v = src.get(sx, sy);
      // Only a 32-bit source can carry alpha. Clearing the top byte for the others keeps has_alpha
      // from taking it for alpha.
      if (src.bpp != 32) v &= 0xFFFFFF;
      s->set(x, y, v);
    }
  return s;
}

std::unique_ptr<surface> to_mask(const surface& src, int w, int h) {
  auto s = surface::make(w, h, 1, true);
  // The table counts as reversed when entry 0 has more red than entry 1. Such a source cannot take
  // the byte copy below, because every bit has to be flipped.
  bool reversed = src.bpp == 1 && src.palette.size() == 2 && src.palette[0].rgbRed > src.palette[1].rgbRed;
  if (src.bpp == 1 && !reversed && src.width == w && src.height == h) {
    // A mask at its size: whole bytes of each row, then the bits of the last.
    size_t whole = static_cast<size_t>(w) / 8;
    int rest = w % 8;
    for (int y = 0; y < h; ++y) {
      std::memcpy(s->row(y), src.row(y), whole);
      // Keeps the leading pixels of the last byte and clears its unused bits. With rest = 3,
      // 0xFF00 >> 3 is 0x1FE0, whose low byte 0xE0 keeps the top three bits.
      if (rest) s->row(y)[whole] = static_cast<uint8_t>(src.row(y)[whole] & (0xFF00 >> rest));
    }
    return s;
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int sx = x * src.width / w, sy = y * src.height / h;
      // In a source with more than one bit per pixel, any colour but black counts as 1; its alpha
      // is left out of the test.
      uint32_t bit = src.bpp == 1 ? src.get_index(sx, sy) : ((src.get(sx, sy) & 0xFFFFFF) != 0);
      // A mono source with a reversed colour table still means "white = 1".
      if (reversed) bit ^= 1;
      s->set_index(x, y, bit);
    }
  return s;
}

// One non-zero alpha byte is enough. An image whose alpha is 0 throughout counts as having none,
// otherwise it would draw as fully invisible instead of going through its mask.
bool has_alpha(const surface& s) {
  if (s.bpp != 32) return false;
  for (int y = 0; y < s.height; ++y) {
    const uint8_t* r = s.row(y);
    for (int x = 0; x < s.width; ++x)
      if (r[x * 4 + 3]) return true;
  }
  return false;
}

// Takes ownership of both surfaces and gives them to the object table. The hotspot is stored for
// icons too, though GetIconInfo reports the centre for those.
HICON new_icon(std::unique_ptr<surface> color, std::unique_ptr<surface> mask, bool is_icon,
               DWORD hx, DWORD hy) {
  auto o = std::make_unique<icon_obj>();
  o->color = std::move(color);
  o->mask = std::move(mask);
  o->is_icon = is_icon;
  o->hot_x = hx;
  o->hot_y = hy;
  return static_cast<HICON>(add(std::move(o)));
}

// d is in surface coordinates, and the image is stretched to fill it. With use_alpha set the mask
// is not consulted; with neither alpha nor mask every pixel is copied as opaque.
void draw_masked(const draw_target& t, RECT d, const surface& color, const surface* mask,
                 bool use_alpha) {
  int w = d.right - d.left, h = d.bottom - d.top;
  // An empty rectangle must stop here, since w and h are divisors below.
  if (w <= 0 || h <= 0) return;
  surface& dst = *t.surf;
  for (const RECT& c : t.clip) {
    RECT r = intersect(d, c);
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        // Measured from d and not from the clipped r, so a partly hidden image keeps its scale and
        // position. For a 32-pixel image drawn 16 wide at d.left = 100, x = 105 reads column 10.
        int sx = (x - d.left) * color.width / w, sy = (y - d.top) * color.height / h;
        uint32_t s = color.get(sx, sy);
        uint32_t dv = dst.get(x, y);
        if (use_alpha) {
          uint32_t a = s >> 24;
          if (!a) continue;
          uint32_t out = 0;
          for (int k = 0; k < 3; ++k) {
            uint32_t sc = (s >> (8 * k)) & 0xFF, dc = (dv >> (8 * k)) & 0xFF;
            // Blends straight, not premultiplied, colour; the 127 rounds to nearest. Source 200
            // over 100 with a = 128 gives (25600 + 12700 + 127) / 255 = 150, and a = 255 gives
            // back the source exactly.
            out |= ((sc * a + dc * (255 - a) + 127) / 255) << (8 * k);
          }
          dst.set(x, y, out);
          continue;
        }
        // The mask position is scaled from the colour position, so the mask may differ in size
        // from the image.
        bool transparent = mask && mask->get_index(sx * mask->width / color.width, sy * mask->height / color.height);
        // (dest AND mask) XOR image: a transparent pixel keeps the dest, XORed with the image.
        uint32_t out = transparent ? ((dv ^ s) & 0xFFFFFF) : (s & 0xFFFFFF);
        dst.set(x, y, out);
      }
  }
}

}  // namespace hb::gdi

using namespace hb::gdi;

namespace {

// Large icons may hold a PNG image in place of the DIB: colour and alpha
// from the PNG, the mask set where the alpha is 0.
HICON icon_from_png(const BYTE* bits, DWORD size, bool is_icon, DWORD hx, DWORD hy, int cx, int cy) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, bits, size)) return nullptr;
  // BGRA puts alpha in byte 3 of each pixel, where has_alpha and the top-byte shifts look for it.
  img.format = PNG_FORMAT_BGRA;
  // The size is checked before the surface is allocated. From here until the read finishes,
  // leaving early has to free the libpng state.
  if (img.width == 0 || img.height == 0 || img.width > 1024 || img.height > 1024) {
    png_image_free(&img);
    return nullptr;
  }
  auto full = surface::make(static_cast<int>(img.width), static_cast<int>(img.height), 32, true);
  if (!png_image_finish_read(&img, nullptr, full->bits, full->stride, nullptr)) {
    png_image_free(&img);
    set_last_error(ERROR_INVALID_DATA);
    return nullptr;
  }
  int w = cx ? cx : full->width, h = cy ? cy : full->height;
  auto colour = to_argb(*full, w, h);
  auto mask = surface::make(w, h, 1, true);
  // The mask is taken from the scaled image, not the original, so that it matches the stored alpha
  // pixel for pixel.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) mask->set_index(x, y, (colour->get(x, y) >> 24) == 0 ? 1 : 0);
  return new_icon(std::move(colour), std::move(mask), is_icon, hx, hy);
}

int default_icon_size() {
  int v = wm().GetSystemMetrics ? wm().GetSystemMetrics(SM_CXICON) : 0;
  return v > 0 ? v : 32;
}

}  // namespace

// Takes the image part of a resource: for a cursor a 4-byte hotspot first, then either a PNG or a
// DIB whose header is followed by colour table, colour rows and mask rows.
WINBASEAPI HICON WINAPI CreateIconFromResourceEx(PBYTE bits, DWORD size, BOOL is_icon, DWORD ver, int cx, int cy,
                                                 UINT flags) {
  if (!bits || size < sizeof(BITMAPINFOHEADER)) {
    set_last_error(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Asked before this function takes the GDI lock, so the window service call does not run under
  // it here.
  int default_size = default_icon_size();
  gdi_guard g(lock());
  DWORD hx = 0, hy = 0;
  if (!is_icon) {
    if (size < 4 + sizeof(BITMAPINFOHEADER)) return nullptr;
    // The hotspot is two little-endian 16-bit values: bytes 05 00 0A 00 give hx = 5 and hy = 10.
    // The DIB or PNG starts right after them.
    hx = bits[0] | (bits[1] << 8);
    hy = bits[2] | (bits[3] << 8);
    bits += 4;
    size -= 4;
  }
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (std::memcmp(bits, kPng, 8) == 0) return icon_from_png(bits, size, is_icon != 0, hx, hy, cx, cy);
  BITMAPINFOHEADER h;
  std::memcpy(&h, bits, sizeof(h));
  // biHeight counts the colour and mask rows together, so its limit of 2048 allows an image 1024
  // pixels high.
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight <= 0 || h.biWidth > 1024 ||
      h.biHeight > 2048 || h.biCompression != BI_RGB) {
    set_last_error(ERROR_INVALID_DATA);
    return nullptr;
  }
  int w = h.biWidth, ih = h.biHeight / 2;
  int bpp = h.biBitCount;
  // A biClrUsed of 0 stands for a full table, such as 16 entries at 4 bits; above 8 bits no table
  // is counted.
  size_t colors = bpp <= 8 ? (h.biClrUsed ? h.biClrUsed : (1u << bpp)) : 0;
  size_t xor_size = static_cast<size_t>(surface::stride_for(w, bpp)) * ih;
  size_t and_size = static_cast<size_t>(surface::stride_for(w, 1)) * ih;
  // For a 32x32 image at 4 bits: 40 header + 64 table + 512 colour + 128 mask = 744 bytes.
  size_t need = h.biSize + colors * 4 + xor_size + and_size;
  // A 32-bit image may come without its mask rows, as long as the colour rows are complete.
  if (need > size && !(bpp == 32 && h.biSize + xor_size <= size)) {
    set_last_error(ERROR_INVALID_DATA);
    return nullptr;
  }
  // The colour rows as a DIB view (height halved).
  std::vector<uint8_t> info(h.biSize + colors * 4);
  // The header and table are copied because the height has to be changed, and the caller's bytes
  // must stay as they are.
  std::memcpy(info.data(), bits, info.size());
  auto* bi = reinterpret_cast<BITMAPINFO*>(info.data());
  bi->bmiHeader.biHeight = ih;
  auto xr = surface::view(bi, bits + info.size());
  if (!xr) return nullptr;
  // The mask rows follow (may be missing for 32-bit images).
  std::unique_ptr<surface> mask_view;
  std::vector<uint8_t> zero_mask;
  struct {
    BITMAPINFOHEADER hdr;
    RGBQUAD colors[2];
  } mi{};
  mi.hdr = h;
  mi.hdr.biSize = sizeof(BITMAPINFOHEADER);
  mi.hdr.biBitCount = 1;
  mi.hdr.biHeight = ih;
  mi.hdr.biClrUsed = 2;
  // Entry 0 stays black and entry 1 is white, so to_mask sees a table in normal order and a set
  // bit means transparent.
  mi.colors[1] = RGBQUAD{255, 255, 255, 0};
  const uint8_t* and_bits = bits + info.size() + xor_size;
  if (info.size() + xor_size + and_size > size) {
    // A mask of zeros marks every pixel opaque, which leaves transparency to the alpha channel.
    zero_mask.assign(and_size, 0);
    and_bits = zero_mask.data();
  }
  mask_view = surface::view(reinterpret_cast<BITMAPINFO*>(&mi), and_bits);
  if (cx == 0) cx = (flags & LR_DEFAULTSIZE) ? default_size : w;
  if (cy == 0) cy = (flags & LR_DEFAULTSIZE) ? default_size : ih;
  auto color = to_argb(*xr, cx, cy);
  auto mask = to_mask(*mask_view, cx, cy);
  return new_icon(std::move(color), std::move(mask), is_icon != 0, hx, hy);
}

WINBASEAPI HICON WINAPI CreateIconFromResource(PBYTE bits, DWORD size, BOOL is_icon, DWORD ver) {
  return CreateIconFromResourceEx(bits, size, is_icon, ver, 0, 0, LR_DEFAULTCOLOR);
}

// The pixels are copied into new surfaces, so the icon does not depend on the caller's bitmaps
// afterwards. The mask bitmap is required, the colour bitmap optional.
WINBASEAPI HICON WINAPI CreateIconIndirect(PICONINFO ii) {
  if (!ii) return nullptr;
  gdi_guard g(lock());
  bitmap_obj* mask = bitmap(ii->hbmMask);
  bitmap_obj* color = bitmap(ii->hbmColor);
  if (!mask) {
    set_last_error(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::unique_ptr<surface> c, m;
  if (color) {
    int w = color->surf->width, h = color->surf->height;
    c = to_argb(*color->surf, w, h);
    m = to_mask(*mask->surf, w, h);
  } else {
    // A monochrome icon: the mask holds the AND half above the XOR half.
    int w = mask->surf->width, h = mask->surf->height / 2;
    if (h <= 0) return nullptr;
    c = surface::make(w, h, 32, true);
    m = surface::make(w, h, 1, true);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        m->set_index(x, y, mask->surf->get(x, y) & 1);
        // The top byte stays 0, so the icon draws through its mask. There a white image pixel
        // under a set mask bit inverts the destination, and a black one leaves it alone.
        c->set(x, y, mask->surf->get(x, y + h) & 0xFFFFFF);
      }
  }
  return new_icon(std::move(c), std::move(m), ii->fIcon != 0, ii->xHotspot, ii->yHotspot);
}

WINBASEAPI BOOL WINAPI GetIconInfo(HICON h, PICONINFO ii) {
  gdi_guard g(lock());
  icon_obj* o = icon(h);
  if (!o || !ii) {
    set_last_error(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  ii->fIcon = o->is_icon;
  ii->xHotspot = o->is_icon ? static_cast<DWORD>(o->color->width / 2) : o->hot_x;
  ii->yHotspot = o->is_icon ? static_cast<DWORD>(o->color->height / 2) : o->hot_y;
  // Both bitmaps are fresh copies under new handles, which the caller has to delete.
  ii->hbmColor = new_bitmap(o->color->clone(), false);
  ii->hbmMask = new_bitmap(o->mask->clone(), false);
  return TRUE;
}

WINBASEAPI HICON WINAPI CopyIcon(HICON h) {
  gdi_guard g(lock());
  icon_obj* o = icon(h);
  if (!o) {
    set_last_error(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return new_icon(o->color->clone(), o->mask->clone(), o->is_icon, o->hot_x, o->hot_y);
}

WINBASEAPI BOOL WINAPI DestroyIcon(HICON h) {
  gdi_guard g(lock());
  // The handle has to be an icon's before remove is reached, so this call does not delete other
  // kinds of object.
  if (!icon(h)) {
    set_last_error(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  remove(h);
  return TRUE;
}

// paint_nonclient calls this through draw_caption_icon with the GDI lock already held, so that
// lock must allow nested entry by the same thread.
WINBASEAPI BOOL WINAPI DrawIconEx(HDC hdc, int x, int y, HICON h, int cx, int cy, UINT step, HBRUSH flicker,
                                  UINT flags) {
  int default_size = default_icon_size();
  gdi_guard g(lock());
  icon_obj* o = icon(h);
  draw_target t;
  if (!o || !make_target(hdc, t)) return FALSE;
  if (cx == 0) cx = (flags & DI_DEFAULTSIZE) ? default_size : o->color->width;
  if (cy == 0) cy = (flags & DI_DEFAULTSIZE) ? default_size : o->color->height;
  // Flags naming neither mask nor image are treated as asking for both.
  if (!(flags & DI_NORMAL)) flags |= DI_NORMAL;
  POINT p = t.to_surface(x, y);
  RECT d{p.x, p.y, p.x + cx, p.y + cy};
  if ((flags & DI_NORMAL) == DI_MASK) {
    // draw_masked reads its image as colour, so the mask is first widened to 32 bits and then
    // copied as an opaque picture.
    auto m = to_argb(*o->mask, o->mask->width, o->mask->height);
    draw_masked(t, d, *m, nullptr, false);
    return TRUE;
  }
  if ((flags & DI_NORMAL) == DI_IMAGE) {
    draw_masked(t, d, *o->color, nullptr, false);
    return TRUE;
  }
  draw_masked(t, d, *o->color, o->mask.get(), has_alpha(*o->color));
  return TRUE;
}

WINBASEAPI BOOL WINAPI DrawIcon(HDC hdc, int x, int y, HICON h) {
  return DrawIconEx(hdc, x, y, h, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
}

WINBASEAPI HANDLE WINAPI CopyImage(HANDLE h, UINT type, int cx, int cy, UINT flags) {
  gdi_guard g(lock());
  if (type == IMAGE_BITMAP) {
    bitmap_obj* b = bitmap(h);
    if (!b) {
      set_last_error(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    int w = cx ? cx : b->surf->width, hh = cy ? cy : b->surf->height;
    std::unique_ptr<surface> s;
    bool dib = b->dib;
    if (flags & LR_CREATEDIBSECTION) dib = true;
    // Only a copy at the same size keeps the source's format. Once stretched, a 1-bit bitmap stays
    // 1-bit and others become 32-bit, so an 8-bit source loses its colour table.
    if (w == b->surf->width && hh == b->surf->height) {
      s = b->surf->clone();
    } else if (b->surf->bpp == 1) {
      s = to_mask(*b->surf, w, hh);
    } else {
      s = to_argb(*b->surf, w, hh);
    }
    if (flags & LR_MONOCHROME && s->bpp != 1) {
      auto m = surface::make(w, hh, 1, s->top_down);
      color_mapping map;
      map.mono_bk = 0xFFFFFF;
      convert_surface(*s, *m, map);
      s = std::move(m);
    }
    HANDLE out = new_bitmap(std::move(s), dib);
    // The original goes only after the copy is registered, since the pixels were read from it.
    if (flags & LR_COPYDELETEORG) DeleteObject(h);
    return out;
  }
  if (type == IMAGE_ICON || type == IMAGE_CURSOR) {
    icon_obj* o = icon(h);
    if (!o) {
      set_last_error(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    int w = cx ? cx : o->color->width, hh = cy ? cy : o->color->height;
    // Whether the result is an icon or a cursor comes from the source object, not from type.
    HICON out = new_icon(to_argb(*o->color, w, hh), to_mask(*o->mask, w, hh), o->is_icon, o->hot_x, o->hot_y);
    if (flags & LR_COPYDELETEORG) remove(h);
    return out;
  }
  set_last_error(ERROR_INVALID_PARAMETER);
  return nullptr;
}
