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

enum class object_kind { Bitmap, Brush, Pen, Font, Region, Icon, DC };

struct gdi_object {
  explicit gdi_object(object_kind k) : kind(k) {}
  virtual ~gdi_object() = default;
  object_kind kind;
  bool stock = false;           // never freed, never counted
  bool delete_pending = false;  // deleted while selected: freed when deselected
};

struct bitmap_obj : gdi_object {
  bitmap_obj() : gdi_object(object_kind::Bitmap) {}
  std::unique_ptr<surface> surf;
  bool dib = false;  // a DIB section (GetObject fills DIBSECTION, palette used for mono)
  HDC selected_in = nullptr;
};

struct brush_obj : gdi_object {
  brush_obj() : gdi_object(object_kind::Brush) {}
  UINT style = BS_SOLID;
  COLORREF color = 0;
  ULONG_PTR hatch = 0;
  std::unique_ptr<surface> pattern;  // BS_PATTERN / BS_DIBPATTERN
  bool pattern_mono = false;         // mono DDB pattern: 0 = text colour, 1 = back colour
};

struct pen_obj : gdi_object {
  pen_obj() : gdi_object(object_kind::Pen) {}
  UINT style = PS_SOLID;
  int width = 1;
  COLORREF color = 0;
  bool ext = false;
};

struct font_obj : gdi_object {
  font_obj() : gdi_object(object_kind::Font) {}
  LOGFONTA lf{};
};

struct region_obj : gdi_object {
  region_obj() : gdi_object(object_kind::Region) {}
  band_region rgn;
};

struct icon_obj : gdi_object {
  icon_obj() : gdi_object(object_kind::Icon) {}
  bool is_icon = true;
  DWORD hot_x = 0, hot_y = 0;
  std::unique_ptr<surface> color;  // null for a monochrome icon (mask holds both halves)
  std::unique_ptr<surface> mask;   // 1 bit per pixel
};

// What GetDC / BeginPaint / CreateCompatibleDC draw on.
struct dc_state {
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
  std::optional<band_region> clip;  // device coordinates relative to the DC's origin
};

struct dc_obj : gdi_object {
  dc_obj() : gdi_object(object_kind::DC) {}
  bool memory = false;       // CreateCompatibleDC
  HWND hwnd = nullptr;       // window DCs
  bool whole_window = false;  // GetWindowDC
  bool paint = false;        // BeginPaint
  // Window and screen DCs draw on a shared surface; memory DCs on the
  // selected bitmap's.
  std::shared_ptr<surface> window_surface;
  // A screen DC's size; its pixels are made when something first draws on
  // or reads them (a DC that only measures text needs none).
  SIZE screen{0, 0};
  POINT origin{0, 0};              // where device (0, 0) lies on the surface
  std::optional<band_region> sys_clip;  // surface coordinates (visible area, update area)
  dc_state st;
  std::vector<dc_state> saved;
};

std::recursive_mutex& lock();
using gdi_guard = std::lock_guard<std::recursive_mutex>;

HGDIOBJ add(std::unique_ptr<gdi_object> obj);
gdi_object* find(HGDIOBJ h);
template <class T>
T* find_as(HGDIOBJ h, object_kind k) {
  gdi_object* o = find(h);
  return o && o->kind == k && !o->delete_pending ? static_cast<T*>(o) : nullptr;
}
inline bitmap_obj* bitmap(HGDIOBJ h) {
  return find_as<bitmap_obj>(h, object_kind::Bitmap);
}
inline brush_obj* brush(HGDIOBJ h) {
  return find_as<brush_obj>(h, object_kind::Brush);
}
inline pen_obj* pen(HGDIOBJ h) {
  return find_as<pen_obj>(h, object_kind::Pen);
}
inline font_obj* font(HGDIOBJ h) {
  return find_as<font_obj>(h, object_kind::Font);
}
inline region_obj* region(HGDIOBJ h) {
  return find_as<region_obj>(h, object_kind::Region);
}
inline icon_obj* icon(HGDIOBJ h) {
  return find_as<icon_obj>(h, object_kind::Icon);
}
inline dc_obj* dc(HDC h) {
  return find_as<dc_obj>(h, object_kind::DC);
}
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
