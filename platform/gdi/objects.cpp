/*
 * Keeps the drawing objects of the GDI layer in one handle table and implements calls that create,
 * inspect and delete them. Creating functions fill an object and pass it to add, which returns the
 * handle; later calls turn that handle back into a pointer through find. Deleting an object that a
 * device context still holds may only mark it, and unref frees it once the last slot lets go. The
 * table helpers take no lock themselves, so callers must hold lock() for as long as they use a
 * pointer from find.
 */
#include "gdi/objects.h"

#include <cstring>
#include <unordered_map>

#include <hb_testing.h>

namespace hb::gdi {
namespace {

struct Table {
  std::unordered_map<uintptr_t, std::unique_ptr<Object>> objects;
  // Handles rise by 4 from here and are not reused after a removal, so a stale handle finds
  // nothing rather than a newer object.
  uintptr_t next = 0x10000;
  std::map<int, HGDIOBJ> stock;
  HGDIOBJ sys_brushes[31] = {};
};

Table& table() {
  static Table* t = new Table;  // outlives every static destructor that may free objects
  return *t;
}

}  // namespace

// Recursive, so a thread that holds it can call another function that takes it. Never destroyed,
// so calls made during exit still find a usable mutex.
std::recursive_mutex& lock() {
  static std::recursive_mutex* m = new std::recursive_mutex;
  return *m;
}

HGDIOBJ add(std::unique_ptr<Object> obj) {
  Table& t = table();
  uintptr_t h = t.next;
  t.next += 4;
  t.objects.emplace(h, std::move(obj));
  return reinterpret_cast<HGDIOBJ>(h);
}

Object* find(HGDIOBJ h) {
  Table& t = table();
  auto it = t.objects.find(reinterpret_cast<uintptr_t>(h));
  return it == t.objects.end() ? nullptr : it->second.get();
}

bool remove(HGDIOBJ h) { return table().objects.erase(reinterpret_cast<uintptr_t>(h)) > 0; }

// Looks at the current state and the saved ones of each DC, since a handle replaced in st may
// still sit in a saved state. Pass a live handle: empty slots hold nullptr, so a null h would
// match them.
bool selected_anywhere(HGDIOBJ h) {
  for (auto& [key, obj] : table().objects) {
    if (obj->kind != Kind::DC) continue;
    auto* d = static_cast<DcObj*>(obj.get());
    auto holds = [h](const DcState& s) { return s.bitmap == h || s.brush == h || s.pen == h || s.font == h; };
    if (holds(d->st)) return true;
    for (auto& s : d->saved)
      if (holds(s)) return true;
  }
  return false;
}

// The slot must already hold its new value when this runs; otherwise selected_anywhere still sees
// h and the object stays in the table.
void unref(HGDIOBJ h) {
  Object* o = find(h);
  if (o && o->delete_pending && !selected_anywhere(h)) remove(h);
}

// --- Stock objects ---------------------------------------------------------

namespace {

HGDIOBJ make_stock_brush(UINT style, COLORREF c) {
  auto b = std::make_unique<BrushObj>();
  b->style = style;
  b->color = c;
  // The flag makes DeleteObject report success without freeing, and keeps the brush out of
  // count_live.
  b->stock = true;
  return add(std::move(b));
}

HGDIOBJ make_stock_pen(UINT style, COLORREF c) {
  auto p = std::make_unique<PenObj>();
  p->style = style;
  p->color = c;
  p->stock = true;
  return add(std::move(p));
}

HGDIOBJ make_stock_font(const char* face, int height, int weight, BYTE pitch) {
  auto f = std::make_unique<FontObj>();
  f->lf.lfHeight = height;
  f->lf.lfWeight = weight;
  f->lf.lfPitchAndFamily = pitch;
  f->lf.lfCharSet = DEFAULT_CHARSET;
  // Copies at most LF_FACESIZE - 1 characters; lf starts zeroed, so the last byte stays a
  // terminator even for a longer name.
  std::strncpy(f->lf.lfFaceName, face, LF_FACESIZE - 1);
  f->stock = true;
  return add(std::move(f));
}

}  // namespace

// The first request for an id makes the object and later ones return the same handle. Ids with
// equal settings, such as the three fixed fonts, still get a handle each because the cache goes by
// id. Unknown ids and DEFAULT_PALETTE give nullptr and are not cached.
HGDIOBJ stock(int id) {
  Table& t = table();
  auto it = t.stock.find(id);
  if (it != t.stock.end()) return it->second;
  HGDIOBJ h = nullptr;
  switch (id) {
    case WHITE_BRUSH: h = make_stock_brush(BS_SOLID, RGB(255, 255, 255)); break;
    case LTGRAY_BRUSH: h = make_stock_brush(BS_SOLID, RGB(192, 192, 192)); break;
    case GRAY_BRUSH: h = make_stock_brush(BS_SOLID, RGB(128, 128, 128)); break;
    case DKGRAY_BRUSH: h = make_stock_brush(BS_SOLID, RGB(64, 64, 64)); break;
    case BLACK_BRUSH: h = make_stock_brush(BS_SOLID, RGB(0, 0, 0)); break;
    case NULL_BRUSH: h = make_stock_brush(BS_NULL, 0); break;
    case DC_BRUSH: h = make_stock_brush(BS_SOLID, RGB(255, 255, 255)); break;
    case WHITE_PEN: h = make_stock_pen(PS_SOLID, RGB(255, 255, 255)); break;
    case BLACK_PEN: h = make_stock_pen(PS_SOLID, 0); break;
    case NULL_PEN: h = make_stock_pen(PS_NULL, 0); break;
    case DC_PEN: h = make_stock_pen(PS_SOLID, 0); break;
    case SYSTEM_FONT: h = make_stock_font("System", 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS); break;
    case DEVICE_DEFAULT_FONT: h = make_stock_font("System", 16, FW_NORMAL, VARIABLE_PITCH | FF_SWISS); break;
    case ANSI_VAR_FONT: h = make_stock_font("MS Sans Serif", 13, FW_NORMAL, VARIABLE_PITCH | FF_SWISS); break;
    // A negative lfHeight asks for a character height and a positive one for a cell height, so -11
    // here and 13 above are different measures.
    case DEFAULT_GUI_FONT: h = make_stock_font("MS Shell Dlg", -11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS); break;
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT: h = make_stock_font("Courier", 13, FW_NORMAL, FIXED_PITCH | FF_MODERN); break;
    case DEFAULT_PALETTE: h = nullptr; break;
    default: return nullptr;
  }
  if (h) t.stock[id] = h;
  return h;
}

// Each system colour brush is a fixed object whose colour follows the table.
HBRUSH sys_color_brush(int index) {
  if (index < 0 || index > 30) return nullptr;
  Table& t = table();
  // Made once and then kept, so an index gives the same handle each time. The range check above
  // matches the 31 slots of the array.
  if (!t.sys_brushes[index]) t.sys_brushes[index] = make_stock_brush(BS_SOLID, 0);
  return static_cast<HBRUSH>(t.sys_brushes[index]);
}

// Type 0 counts every object that is not stock. Objects waiting for a delayed delete are still in
// the table and so still count.
int count_live(UINT type) {
  int n = 0;
  for (auto& [key, obj] : table().objects) {
    if (obj->stock) continue;
    UINT t = 0;
    switch (obj->kind) {
      case Kind::Bitmap: t = OBJ_BITMAP; break;
      case Kind::Brush: t = OBJ_BRUSH; break;
      case Kind::Pen: t = static_cast<PenObj*>(obj.get())->ext ? OBJ_EXTPEN : OBJ_PEN; break;
      case Kind::Font: t = OBJ_FONT; break;
      case Kind::Region: t = OBJ_REGION; break;
      case Kind::Icon: t = HbGdiIconType(); break;
      case Kind::DC: t = static_cast<DcObj*>(obj.get())->memory ? OBJ_MEMDC : OBJ_DC; break;
    }
    if (type == 0 || type == t) ++n;
  }
  return n;
}

}  // namespace hb::gdi

using namespace hb::gdi;

WINBASEAPI int HbGdiObjectCount(UINT type) {
  Guard g(lock());
  return count_live(type);
}

// Icons have no GDI object type of their own; tests count them under this one.
WINBASEAPI UINT HbGdiIconType(void) { return 0x100; }

WINBASEAPI HGDIOBJ WINAPI GetStockObject(int i) {
  Guard g(lock());
  return stock(i);
}

WINBASEAPI DWORD WINAPI GetObjectType(HGDIOBJ h) {
  Guard g(lock());
  Object* o = find(h);
  // A handle marked for deletion is already invalid to callers, although the object exists until
  // its last DC slot lets go.
  if (!o || o->delete_pending) {
    set_last_error(ERROR_INVALID_HANDLE);
    return 0;
  }
  switch (o->kind) {
    case Kind::Bitmap: return OBJ_BITMAP;
    case Kind::Brush: return OBJ_BRUSH;
    case Kind::Pen: return static_cast<PenObj*>(o)->ext ? OBJ_EXTPEN : OBJ_PEN;
    case Kind::Font: return OBJ_FONT;
    case Kind::Region: return OBJ_REGION;
    case Kind::DC: return static_cast<DcObj*>(o)->memory ? OBJ_MEMDC : OBJ_DC;
    case Kind::Icon: return 0;
  }
  return 0;
}

WINBASEAPI BOOL WINAPI DeleteObject(HGDIOBJ h) {
  Guard g(lock());
  Object* o = find(h);
  if (!o || o->kind == Kind::DC || o->kind == Kind::Icon) {
    set_last_error(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (o->stock) return TRUE;
  // A second delete before the object is freed reports success and changes nothing.
  if (o->delete_pending) return TRUE;
  if (o->kind == Kind::Bitmap && static_cast<BitmapObj*>(o)->selected_in) {
    // A bitmap in a memory DC stays until it is selected out.
    return FALSE;
  }
  // For example, deleting a pen that a DC still holds sets the mark and returns TRUE; when the DC
  // has taken another pen and unref runs for this one, it is removed.
  if (selected_anywhere(h)) {
    o->delete_pending = true;
    return TRUE;
  }
  remove(h);
  return TRUE;
}

WINBASEAPI int WINAPI GetObjectA(HANDLE h, int c, LPVOID pv) {
  Guard g(lock());
  Object* o = find(h);
  if (!o || o->delete_pending) {
    set_last_error(ERROR_INVALID_HANDLE);
    return 0;
  }
  // Copies as much as fits and returns the byte count. A null pv asks for the full size; a c of 4
  // on a pen copies just its style and returns 4; a c of zero or less copies nothing and returns
  // 0.
  auto give = [&](const void* data, int size) {
    if (!pv) return size;
    int n = c < size ? c : size;
    if (n <= 0) return 0;
    std::memcpy(pv, data, n);
    return n;
  };
  switch (o->kind) {
    case Kind::Bitmap: {
      auto* b = static_cast<BitmapObj*>(o);
      const Surface& s = *b->surf;
      DIBSECTION ds{};
      ds.dsBm.bmType = 0;
      ds.dsBm.bmWidth = s.width;
      ds.dsBm.bmHeight = s.height;
      // Rows of a device-dependent bitmap are reported padded to 16 bits: 17 pixels at 1 bit give
      // (17 + 15) / 16 * 2 = 4 bytes. A DIB section reports its real stride.
      ds.dsBm.bmWidthBytes = b->dib ? s.stride : ((s.width * s.bpp + 15) / 16) * 2;
      ds.dsBm.bmPlanes = 1;
      ds.dsBm.bmBitsPixel = static_cast<WORD>(s.bpp);
      ds.dsBm.bmBits = b->dib ? s.bits : nullptr;
      if (b->dib) {
        ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
        ds.dsBmih.biWidth = s.width;
        ds.dsBmih.biHeight = s.top_down ? -s.height : s.height;
        ds.dsBmih.biPlanes = 1;
        ds.dsBmih.biBitCount = static_cast<WORD>(s.bpp);
        ds.dsBmih.biCompression = BI_RGB;
        ds.dsBmih.biSizeImage = static_cast<DWORD>(s.byte_size());
        ds.dsBmih.biClrUsed = s.bpp <= 8 ? static_cast<DWORD>(s.palette.size()) : 0;
        // The long form needs a buffer that holds all of it. A smaller one gets the plain BITMAP,
        // and so does a size query with a null pv, even for a DIB section.
        if (pv && c >= static_cast<int>(sizeof(DIBSECTION))) return give(&ds, sizeof(DIBSECTION));
      }
      return give(&ds.dsBm, sizeof(BITMAP));
    }
    case Kind::Brush: {
      auto* b = static_cast<BrushObj*>(o);
      LOGBRUSH lb{b->style, b->color, b->hatch};
      return give(&lb, sizeof(lb));
    }
    case Kind::Pen: {
      auto* p = static_cast<PenObj*>(o);
      LOGPEN lp{p->style, POINT{p->width, 0}, p->color};
      return give(&lp, sizeof(lp));
    }
    case Kind::Font: return give(&static_cast<FontObj*>(o)->lf, sizeof(LOGFONTA));
    default: set_last_error(ERROR_INVALID_HANDLE); return 0;
  }
}

// --- Brushes and pens --------------------------------------------------------

WINBASEAPI HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
  Guard g(lock());
  auto b = std::make_unique<BrushObj>();
  // Drops the top byte, which can carry a palette flag: PALETTERGB's 0x02FF0000 becomes 0xFF0000.
  b->color = color & 0xFFFFFF;
  return static_cast<HBRUSH>(add(std::move(b)));
}

WINBASEAPI HBRUSH WINAPI CreateHatchBrush(int iHatch, COLORREF color) {
  if (iHatch < HS_HORIZONTAL || iHatch > HS_DIAGCROSS) return nullptr;
  Guard g(lock());
  auto b = std::make_unique<BrushObj>();
  b->style = BS_HATCHED;
  b->color = color & 0xFFFFFF;
  b->hatch = static_cast<ULONG_PTR>(iHatch);
  return static_cast<HBRUSH>(add(std::move(b)));
}

WINBASEAPI HBRUSH WINAPI CreatePatternBrush(HBITMAP hbm) {
  Guard g(lock());
  BitmapObj* src = bitmap(hbm);
  if (!src) {
    set_last_error(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  auto b = std::make_unique<BrushObj>();
  b->style = BS_PATTERN;
  // The brush owns a copy of the pixels, so drawing on the bitmap or deleting it later leaves the
  // brush as it was.
  b->pattern = src->surf->clone();
  b->pattern_mono = src->surf->bpp == 1 && !src->dib;
  // Kept as a plain value that GetObjectA hands back in lbHatch; it does not keep the bitmap
  // alive.
  b->hatch = reinterpret_cast<ULONG_PTR>(hbm);
  return static_cast<HBRUSH>(add(std::move(b)));
}

WINBASEAPI HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* plb) {
  if (!plb) return nullptr;
  // lbHatch is read by style: a hatch number for BS_HATCHED, a bitmap handle for BS_PATTERN. The
  // functions called here take the lock themselves.
  switch (plb->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(plb->lbColor);
    case BS_HATCHED: return CreateHatchBrush(static_cast<int>(plb->lbHatch), plb->lbColor);
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(plb->lbHatch));
    case BS_NULL: {
      Guard g(lock());
      auto b = std::make_unique<BrushObj>();
      b->style = BS_NULL;
      return static_cast<HBRUSH>(add(std::move(b)));
    }
    default: set_last_error(ERROR_INVALID_PARAMETER); return nullptr;
  }
}

WINBASEAPI HPEN WINAPI CreatePen(int iStyle, int cWidth, COLORREF color) {
  if ((iStyle & PS_STYLE_MASK) > PS_ALTERNATE) return nullptr;
  Guard g(lock());
  auto p = std::make_unique<PenObj>();
  p->style = static_cast<UINT>(iStyle) & PS_STYLE_MASK;
  // Zero and negative widths become 1.
  p->width = cWidth < 1 ? 1 : cWidth;
  // Wide pens draw solid, as the platform's cosmetic styles apply to width 1 only.
  if (p->width > 1 && p->style >= PS_DASH && p->style <= PS_DASHDOTDOT) p->style = PS_SOLID;
  p->color = color & 0xFFFFFF;
  return static_cast<HPEN>(add(std::move(p)));
}

WINBASEAPI HPEN WINAPI CreatePenIndirect(const LOGPEN* plpen) {
  if (!plpen) return nullptr;
  // Only the x of lopnWidth counts, which is why GetObjectA reports y as 0.
  return CreatePen(static_cast<int>(plpen->lopnStyle), plpen->lopnWidth.x, plpen->lopnColor);
}

WINBASEAPI HPEN WINAPI ExtCreatePen(DWORD iPenStyle, DWORD cWidth, const LOGBRUSH* plbrush, DWORD cStyle,
                                    const DWORD* pstyle) {
  if (!plbrush) return nullptr;
  Guard g(lock());
  auto p = std::make_unique<PenObj>();
  p->style = iPenStyle & PS_STYLE_MASK;
  p->width = cWidth < 1 ? 1 : static_cast<int>(cWidth);
  p->color = plbrush->lbStyle == BS_NULL ? 0 : plbrush->lbColor & 0xFFFFFF;
  // A null brush leaves nothing to draw with, so the pen becomes a null pen whatever style was
  // asked for.
  if (plbrush->lbStyle == BS_NULL) p->style = PS_NULL;
  p->ext = true;
  return static_cast<HPEN>(add(std::move(p)));
}
