// The drawing objects and the one table that holds them. Every public
// function takes the table's lock for its whole run (drawing is serialised).
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "core/last_error.h"
#include "gdi/region.h"
#include "gdi/surface.h"
#include "win/gdi.h"

namespace hb::gdi {

enum class Kind { Bitmap, Brush, Pen, Font, Region, Icon, DC };

struct Object {
  explicit Object(Kind k) : kind(k) {}
  virtual ~Object() = default;
  Kind kind;
  bool stock = false;           // never freed, never counted
  bool delete_pending = false;  // deleted while selected: freed when deselected
};

struct BitmapObj : Object {
  BitmapObj() : Object(Kind::Bitmap) {}
  std::unique_ptr<Surface> surf;
  bool dib = false;  // a DIB section (GetObject fills DIBSECTION, palette used for mono)
  HDC selected_in = nullptr;
};

struct BrushObj : Object {
  BrushObj() : Object(Kind::Brush) {}
  UINT style = BS_SOLID;
  COLORREF color = 0;
  ULONG_PTR hatch = 0;
  std::unique_ptr<Surface> pattern;  // BS_PATTERN / BS_DIBPATTERN
  bool pattern_mono = false;         // mono DDB pattern: 0 = text colour, 1 = back colour
};

struct PenObj : Object {
  PenObj() : Object(Kind::Pen) {}
  UINT style = PS_SOLID;
  int width = 1;
  COLORREF color = 0;
  bool ext = false;
};

struct FontObj : Object {
  FontObj() : Object(Kind::Font) {}
  LOGFONTA lf{};
};

struct RegionObj : Object {
  RegionObj() : Object(Kind::Region) {}
  Region rgn;
};

struct IconObj : Object {
  IconObj() : Object(Kind::Icon) {}
  bool is_icon = true;
  DWORD hot_x = 0, hot_y = 0;
  std::unique_ptr<Surface> color;  // null for a monochrome icon (mask holds both halves)
  std::unique_ptr<Surface> mask;   // 1 bit per pixel
};

// What GetDC / BeginPaint / CreateCompatibleDC draw on.
struct DcState {
  HGDIOBJ bitmap = nullptr;
  HGDIOBJ brush = nullptr;
  HGDIOBJ pen = nullptr;
  HGDIOBJ font = nullptr;
  COLORREF text = 0;
  COLORREF bk = 0xFFFFFF;
  int bk_mode = OPAQUE;
  int rop2 = R2_COPYPEN;
  int stretch_mode = BLACKONWHITE;
  int poly_fill = ALTERNATE;
  UINT text_align = 0;
  int graphics_mode = GM_COMPATIBLE;
  int map_mode = MM_TEXT;
  POINT window_org{0, 0};
  POINT viewport_org{0, 0};
  POINT pos{0, 0};
  POINT brush_org{0, 0};
  COLORREF dc_brush = 0xFFFFFF;
  COLORREF dc_pen = 0;
  std::optional<Region> clip;  // device coordinates relative to the DC's origin
};

struct DcObj : Object {
  DcObj() : Object(Kind::DC) {}
  bool memory = false;       // CreateCompatibleDC
  HWND hwnd = nullptr;       // window DCs
  bool whole_window = false;  // GetWindowDC
  bool paint = false;        // BeginPaint
  // Window and screen DCs draw on a shared surface; memory DCs on the
  // selected bitmap's.
  std::shared_ptr<Surface> window_surface;
  POINT origin{0, 0};              // where device (0, 0) lies on the surface
  std::optional<Region> sys_clip;  // surface coordinates (visible area, update area)
  DcState st;
  std::vector<DcState> saved;
};

std::recursive_mutex& lock();
using Guard = std::lock_guard<std::recursive_mutex>;

HGDIOBJ add(std::unique_ptr<Object> obj);
Object* find(HGDIOBJ h);
template <class T>
T* find_as(HGDIOBJ h, Kind k) {
  Object* o = find(h);
  return o && o->kind == k && !o->delete_pending ? static_cast<T*>(o) : nullptr;
}
inline BitmapObj* bitmap(HGDIOBJ h) { return find_as<BitmapObj>(h, Kind::Bitmap); }
inline BrushObj* brush(HGDIOBJ h) { return find_as<BrushObj>(h, Kind::Brush); }
inline PenObj* pen(HGDIOBJ h) { return find_as<PenObj>(h, Kind::Pen); }
inline FontObj* font(HGDIOBJ h) { return find_as<FontObj>(h, Kind::Font); }
inline RegionObj* region(HGDIOBJ h) { return find_as<RegionObj>(h, Kind::Region); }
inline IconObj* icon(HGDIOBJ h) { return find_as<IconObj>(h, Kind::Icon); }
inline DcObj* dc(HDC h) { return find_as<DcObj>(h, Kind::DC); }
// Frees an object (no checks). Returns false for unknown handles.
bool remove(HGDIOBJ h);
// Called when a handle leaves a DC slot: frees it when a delete was waiting.
void unref(HGDIOBJ h);
bool selected_anywhere(HGDIOBJ h);

// Stock objects (made on first use) and the system colour brushes.
HGDIOBJ stock(int id);
HBRUSH sys_color_brush(int index);

// The screen's profile.
int screen_bpp();
int screen_logpixels();

using hb::set_last_error;

}  // namespace hb::gdi
