// Painting a status pane's lines into its body.
#pragma once

#include <cstdint>

#include "items/paint_context.h"

class xpstatus_pane;
class pane_body;

// The first line bold, the others plain; from the top, or with style bit 1
// placed against the body's bottom.
void draw_status_lines(xpstatus_pane& pane, pane_body& body, const paint_context& ctx,
                       int32_t style_bits);
