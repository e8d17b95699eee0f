// Icons: a 32-bit colour image (alpha kept) and a 1-bit mask.
#pragma once

#include "gdi/objects.h"

namespace hb::gdi {

// Copies any bitmap into a new 32-bit top-down surface of w x h (stretched
// by nearest sampling when the sizes differ); alpha kept from 32-bit sources.
std::unique_ptr<surface> to_argb(const surface& src, int w, int h);
// Same for a mask: 1 bit per pixel.
std::unique_ptr<surface> to_mask(const surface& src, int w, int h);
bool has_alpha(const surface& argb);
HICON new_icon(std::unique_ptr<surface> color, std::unique_ptr<surface> mask, bool is_icon,
               DWORD hx, DWORD hy);
// Draws an image with its mask or alpha at a surface rectangle of a target.
struct draw_target;
void draw_masked(const draw_target& t, RECT dst, const surface& color, const surface* mask,
                 bool use_alpha);

}  // namespace hb::gdi
