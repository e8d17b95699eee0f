// Making a pane of a kind (0 plain, 1 toolbar, 2 status, 3 window) for the
// side bar window it will live in.
#pragma once

#include <memory>

#include "items/panebar_pane.h"

// Null for an unknown kind or when the pane cannot be allocated.
std::unique_ptr<panebar_pane> make_pane(int kind, HWND side_bar);
