// Pixel operations under a target's clip: brush fills with raster
// operations, pen pixels with mix modes.
#pragma once

#include "gdi/dc.h"

namespace hb::gdi {

// Ternary raster operation (the index byte of a ROP3 code) on 24-bit colours.
uint32_t rop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d);
// Binary mix mode (R2_*) on 24-bit colours.
uint32_t rop2(int mode, uint32_t p, uint32_t d);

// The brush colour (argb) at surface point (sx, sy); false for a null brush
// or a transparent pixel of a hatch in TRANSPARENT mode.
bool brush_at(const draw_target& t, const brush_obj* b, int sx, int sy, uint32_t& out);

// Fills a surface rectangle with a brush through a ROP3 code (PATCOPY etc.).
void fill_surface_rect(const draw_target& t, RECT r, const brush_obj* b, uint8_t rop = 0xF0);
// Fills every rectangle of a region given in device coordinates.
void fill_device_region(const draw_target& t, const band_region& rgn, const brush_obj* b,
                        uint8_t rop = 0xF0);
// A pen pixel at a surface point, through the DC's mix mode.
void plot(const draw_target& t, int sx, int sy, uint32_t argb);
// Writes one colour over a surface rectangle (clipped; alpha kept 0 in 32 bits).
void solid_rect(const draw_target& t, RECT r, uint32_t argb);

}  // namespace hb::gdi
