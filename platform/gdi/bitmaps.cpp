// Bitmaps, DIB sections and the DIB transfer functions.
#include "gdi/bitmaps.h"

#include <cstring>

#include "gdi/dc.h"

namespace hb::gdi {

// Wraps pixel surfaces in bitmap objects and copies pixels between them and memory supplied by the
// caller. The creation functions check the sizes, build a surface and give up its ownership here,
// where it becomes a registered object with a handle. The transfer functions look the handle up
// under the shared lock and work on its surface, viewing the caller's DIB memory as a second
// surface where one is involved. The `dib` flag set here later decides whether the colour table
// functions accept the bitmap. Some entry points call others while holding the lock, so it has to
// be re-entrant.
HBITMAP new_bitmap(std::unique_ptr<surface> surf, bool dib) {
  auto b = std::make_unique<bitmap_obj>();
  b->surf = std::move(surf);
  b->dib = dib;
  return static_cast<HBITMAP>(add(std::move(b)));
}

// Takes whole rows when depth, size and, up to 8 bits, the number of palette entries agree;
// otherwise each pixel goes through map_pixel and only the area common to both surfaces is
// written.
void convert_surface(const surface& src, surface& dst, const color_mapping& m) {
  if (src.bpp == dst.bpp && src.width == dst.width && src.height == dst.height &&
      (src.bpp > 8 || src.palette.size() == dst.palette.size())) {
    // The rows carry raw indices, so the source's table has to come along or the same indices
    // would show other colours.
    if (src.bpp <= 8) dst.palette = src.palette;
    size_t n = std::min(src.stride, dst.stride);
    for (int y = 0; y < src.height; ++y) std::memcpy(dst.row(y), src.row(y), n);
    return;
  }
  for (int y = 0; y < dst.height && y < src.height; ++y)
    for (int x = 0; x < dst.width && x < src.width; ++x) dst.set(x, y, map_pixel(src, x, y, dst, m));
}

}  // namespace hb::gdi

using namespace hb::gdi;

namespace {
bool valid_bpp(int bpp) { return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32; }
// Bitmaps beyond this many pixels are refused rather than exhausting memory.
constexpr long long kMaxPixels = 1LL << 28;
// Widening before the multiplication matters: 65536 by 65536 would overflow an int. 16384 by 16384
// is exactly the limit and still passes.
bool too_big(int w, int h) { return static_cast<long long>(w) * h > kMaxPixels; }
}  // namespace

WINBASEAPI HBITMAP WINAPI CreateBitmap(int w, int h, UINT planes, UINT bpp, const VOID* bits) {
  if (w < 0 || h < 0 || planes != 1 || !valid_bpp(static_cast<int>(bpp))) {
    set_last_error(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (too_big(w, h)) {
    set_last_error(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  gdi_guard g(lock());
  // An empty size still yields a usable handle, a 1 by 1 mono bitmap, whatever depth was asked for
  // and without reading `bits`.
  if (w == 0 || h == 0)
    return static_cast<HBITMAP>(new_bitmap(surface::make(1, 1, 1, true), false));
  auto s = surface::make(w, h, static_cast<int>(bpp), true);
  if (bits) {
    // Device-dependent rows are padded to 2 bytes.
    int src_stride = ((w * static_cast<int>(bpp) + 15) / 16) * 2;
    // Rows are copied one by one because the surface may pad its rows differently. For 3 pixels of
    // 24 bits the caller's row takes (72 + 15) / 16 * 2 = 10 bytes, and `bits` must hold h such
    // rows.
    for (int y = 0; y < h; ++y)
      std::memcpy(s->row(y), static_cast<const uint8_t*>(bits) + static_cast<size_t>(y) * src_stride, src_stride);
  }
  return new_bitmap(std::move(s), false);
}

WINBASEAPI HBITMAP WINAPI CreateBitmapIndirect(const BITMAP* bm) {
  if (!bm) return nullptr;
  return CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits);
}

WINBASEAPI HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
  gdi_guard g(lock());
  dc_obj* d = dc(hdc);
  if (!d || cx < 0 || cy < 0) {
    set_last_error(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (cx == 0 || cy == 0) return CreateBitmap(0, 0, 1, 1, nullptr);
  if (too_big(cx, cy)) {
    set_last_error(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // A memory DC makes bitmaps of its selected bitmap's depth (mono when
  // nothing was selected), as on the platform.
  int bpp = screen_bpp();
  if (d->memory) {
    surface* s = dc_surface(d);
    bpp = s ? s->bpp : 1;
  }
  // 16 and 24 bit devices get 32 bit bitmaps, so of the depths above 8 only 32 is made here.
  if (bpp == 16 || bpp == 24) bpp = 32;
  auto s = surface::make(cx, cy, bpp, true);
  // Indexed bitmaps share the colours of the one selected in the memory DC, so that indices mean
  // the same in both.
  if (bpp <= 8 && d->memory)
    if (surface* cur = dc_surface(d)) s->palette = cur->palette;
  return new_bitmap(std::move(s), false);
}

WINBASEAPI HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO* bmi, UINT usage, VOID** ppv, HANDLE section,
                                           DWORD offset) {
  if (!bmi) {
    set_last_error(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const BITMAPINFOHEADER& h = bmi->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0 || !valid_bpp(h.biBitCount) ||
      (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) ||
      static_cast<long long>(h.biWidth) * (h.biHeight < 0 ? -static_cast<long long>(h.biHeight) : h.biHeight) >
          (1LL << 28)) {
    set_last_error(ERROR_INVALID_PARAMETER);
    if (ppv) *ppv = nullptr;
    return nullptr;
  }
  gdi_guard g(lock());
  // The pixel limit above also refuses the most negative height, since the width is at least 1, so
  // this negation can't overflow.
  int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  auto s = surface::make(h.biWidth, height, h.biBitCount, h.biHeight < 0);
  if (h.biBitCount <= 8 && usage == DIB_RGB_COLORS) {
    // A biClrUsed of 0 means a full table, 256 entries at 8 bits. Larger counts are cut to what
    // the depth can index: 300 at 4 bits reads 16.
    size_t n = h.biClrUsed ? std::min<size_t>(h.biClrUsed, 1u << h.biBitCount) : (1u << h.biBitCount);
    // The table is found through biSize, not the size of the struct, so longer headers work too.
    const auto* colors = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(bmi) + h.biSize);
    s->palette.assign(colors, colors + n);
  }
  // The address is taken before the surface is moved away, as `s` is empty afterwards.
  void* bits = s->bits;
  HBITMAP hbm = new_bitmap(std::move(s), true);
  if (ppv) *ppv = bits;
  return hbm;
}

WINBASEAPI HBITMAP WINAPI CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* pbmih, DWORD init, const VOID* bits,
                                         const BITMAPINFO* bmi, UINT usage) {
  if (!pbmih) return nullptr;
  gdi_guard g(lock());
  int h = pbmih->biHeight < 0 ? -pbmih->biHeight : pbmih->biHeight;
  // A device-dependent bitmap of the screen's depth (or mono for a mono DIB).
  int bpp = pbmih->biBitCount == 1 ? 1 : screen_bpp() < 16 ? screen_bpp() : 32;
  HBITMAP hbm = CreateBitmap(pbmih->biWidth, h, 1, static_cast<UINT>(bpp), nullptr);
  if (hbm && (init & CBM_INIT) && bits && bmi) SetDIBits(hdc, hbm, 0, static_cast<UINT>(h), bits, bmi, usage);
  return hbm;
}

namespace {

// Fills the header (and colour table) that GetDIBits reports for a surface.
void describe(const surface& s, BITMAPINFO* bmi) {
  // Sets header fields only and leaves biSize as the caller had it. The positive height announces
  // rows stored bottom up.
  BITMAPINFOHEADER& h = bmi->bmiHeader;
  h.biWidth = s.width;
  h.biHeight = s.height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(s.bpp);
  h.biCompression = BI_RGB;
  h.biSizeImage = static_cast<DWORD>(surface::stride_for(s.width, s.bpp) * s.height);
  h.biClrUsed = 0;
  h.biClrImportant = 0;
}

}  // namespace

WINBASEAPI int WINAPI GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO bmi,
                                UINT usage) {
  gdi_guard g(lock());
  bitmap_obj* b = bitmap(hbm);
  if (!b || !bmi || !dc(hdc)) {
    set_last_error(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const surface& src = *b->surf;
  BITMAPINFOHEADER& h = bmi->bmiHeader;
  // A bit count of 0 is a query: the header is filled in, no pixels are copied and the result is
  // 1.
  if (h.biBitCount == 0) {
    describe(src, bmi);
    return 1;
  }
  if (!valid_bpp(h.biBitCount)) return 0;
  if (h.biWidth <= 0) h.biWidth = src.width;
  int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  if (height == 0) height = h.biHeight = src.height;
  h.biSizeImage = static_cast<DWORD>(surface::stride_for(h.biWidth, h.biBitCount) * height);
  RGBQUAD* colors = reinterpret_cast<RGBQUAD*>(reinterpret_cast<uint8_t*>(bmi) + h.biSize);
  std::vector<RGBQUAD> pal;
  if (h.biBitCount <= 8) {
    // The bitmap's own table serves only at equal depth. It is padded to the full 1 << biBitCount
    // entries, so at 8 bits the caller needs room for 256 of them behind the header, whatever
    // biClrUsed says.
    pal = src.bpp == h.biBitCount ? src.palette : default_palette(h.biBitCount);
    pal.resize(1u << h.biBitCount);
    if (usage == DIB_RGB_COLORS) std::memcpy(colors, pal.data(), pal.size() * sizeof(RGBQUAD));
  }
  if (!bits) return static_cast<int>(src.height);
  auto dst = surface::view(bmi, bits);
  if (!dst) return 0;
  dst->palette = pal;
  // Scan lines count from the bottom of the bitmap.
  int copied = 0;
  for (UINT i = 0; i < lines; ++i) {
    // With a source 10 rows high and `start` 2, the first pass reads row 7, and it lands in the
    // last row of the caller's image.
    int scan = static_cast<int>(start + i);
    if (scan >= src.height || scan >= dst->height) break;
    int sy = src.height - 1 - scan;
    int dy = dst->height - 1 - static_cast<int>(i);
    if (dy < 0) break;
    for (int x = 0; x < dst->width && x < src.width; ++x) {
      // Equal depths and table sizes let the raw value pass unchanged, with no search for a
      // matching colour.
      if (src.bpp == dst->bpp && src.bpp != 32 && src.palette.size() == dst->palette.size())
        dst->set_index(x, dy, src.get_index(x, sy));
      else
        dst->set(x, dy, src.get(x, sy));
    }
    ++copied;
  }
  return copied;
}

WINBASEAPI int WINAPI SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT lines, const VOID* bits,
                                const BITMAPINFO* bmi, UINT usage) {
  gdi_guard g(lock());
  bitmap_obj* b = bitmap(hbm);
  auto src = surface::view(bmi, bits);
  if (!b || !src) {
    set_last_error(ERROR_INVALID_PARAMETER);
    return 0;
  }
  surface& dst = *b->surf;
  int copied = 0;
  for (UINT i = 0; i < lines; ++i) {
    // Here `start` counts lines of the bitmap, while the buffer is read from its own bottom row:
    // with a bitmap 10 rows high and `start` 2, that row goes to row 7.
    int scan = static_cast<int>(start + i);
    if (scan >= dst.height || static_cast<int>(i) >= src->height) break;
    int dy = dst.height - 1 - scan;
    int sy = src->height - 1 - static_cast<int>(i);
    if (dst.bpp == 32 && src->bpp == 32) {
      std::memcpy(dst.row(dy), src->row(sy), static_cast<size_t>(std::min(dst.width, src->width)) * 4);
    } else {
      for (int x = 0; x < dst.width && x < src->width; ++x) dst.set(x, dy, src->get(x, sy));
    }
    ++copied;
  }
  return copied;
}

WINBASEAPI LONG WINAPI GetBitmapBits(HBITMAP hbm, LONG cb, LPVOID out) {
  gdi_guard g(lock());
  bitmap_obj* b = bitmap(hbm);
  if (!b || !out) return 0;
  const surface& s = *b->surf;
  int stride = ((s.width * s.bpp + 15) / 16) * 2;
  LONG n = 0;
  // Only whole rows are copied. Ten pixels of 24 bits take 30 bytes, so a buffer of 70 receives
  // two rows and the result is 60.
  for (int y = 0; y < s.height && n + stride <= cb; ++y, n += stride)
    std::memcpy(static_cast<uint8_t*>(out) + n, s.row(y), stride);
  return n;
}

WINBASEAPI LONG WINAPI SetBitmapBits(HBITMAP hbm, DWORD cb, const VOID* in) {
  gdi_guard g(lock());
  bitmap_obj* b = bitmap(hbm);
  if (!b || !in) return 0;
  surface& s = *b->surf;
  int stride = ((s.width * s.bpp + 15) / 16) * 2;
  LONG n = 0;
  // The layout matches GetBitmapBits, so its output can be passed back. Rows beyond `cb` keep
  // their pixels.
  for (int y = 0; y < s.height && n + stride <= static_cast<LONG>(cb); ++y, n += stride)
    std::memcpy(s.row(y), static_cast<const uint8_t*>(in) + n, stride);
  return n;
}

WINBASEAPI UINT WINAPI GetDIBColorTable(HDC hdc, UINT first, UINT count, RGBQUAD* out) {
  gdi_guard g(lock());
  dc_obj* d = dc(hdc);
  bitmap_obj* b = d ? bitmap(d->st.bitmap) : nullptr;
  if (!b || !b->dib || b->surf->bpp > 8 || !out) return 0;
  UINT n = 0;
  for (UINT i = first; i < b->surf->palette.size() && n < count; ++i) out[n++] = b->surf->palette[i];
  return n;
}

WINBASEAPI UINT WINAPI SetDIBColorTable(HDC hdc, UINT first, UINT count, const RGBQUAD* in) {
  gdi_guard g(lock());
  dc_obj* d = dc(hdc);
  bitmap_obj* b = d ? bitmap(d->st.bitmap) : nullptr;
  if (!b || !b->dib || b->surf->bpp > 8 || !in) return 0;
  UINT n = 0;
  // Replaces entries in place and can't lengthen the table: with 16 entries, `first` 10 and
  // `count` 20, six are written. Pixels keep their indices and so change colour at once.
  for (UINT i = first; i < b->surf->palette.size() && n < count; ++i) b->surf->palette[i] = in[n++];
  return n;
}
