// Drawing runs of text on a target.
#pragma once

#include <string>

#include "gdi/dc.h"
#include "gdi/fonts.h"

namespace hb::gdi {

sized_face& dc_face(dc_obj* d);
// Draws glyphs with the cell's top-left at surface (sx, top), in the text
// colour; advances may be given per character. Underlines the characters at
// the listed indexes (prefix marks); without glyphs only those underlines
// are drawn. Returns the run's width.
int draw_run(const draw_target& t, sized_face& f, int sx, int top, const std::u32string& text,
             const std::vector<int>* advances = nullptr,
             const std::vector<size_t>* underline_at = nullptr, const RECT* clip = nullptr,
             bool glyphs = true);

}  // namespace hb::gdi
