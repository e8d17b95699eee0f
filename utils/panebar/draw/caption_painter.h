// Painting a pane's caption: background, focus rectangle, title, arrow and icon.
#pragma once

#include "items/paint_context.h"

class panebar_pane;

void draw_caption(panebar_pane& pane, const paint_context& ctx);
