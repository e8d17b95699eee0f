// Placing a child node's edges by its anchoring modes.
#include "render/render.h"

namespace {

LONG& edge_of(RECT& r, int e) {
  return e == 0 ? r.left : e == 1 ? r.top : e == 2 ? r.right : r.bottom;
}
LONG edge_of(const RECT& r, int e) {
  return e == 0 ? r.left : e == 1 ? r.top : e == 2 ? r.right : r.bottom;
}

struct anchor_input {
  const RECT& frame;  // the parent's designed rectangle
  const RECT& now;    // the parent's new bounds
  const render& child;
  const render* previous;
  const RECT& placed;  // the child's edges computed so far
};

// The sibling modes fall through 8 -> 13 -> 11 -> 12 -> 9 while there is no
// previous sibling.
LONG sibling_edge(int mode, const anchor_input& in) {
  const render* p = in.previous;
  const RECT& cf = in.child.frame_rect;
  for (;;) {
    switch (mode) {
      case ANCHOR_BELOW_SIBLING:
        if (p) return p->bounds.bottom + in.child.spacing.y;
        mode = ANCHOR_RIGHT_OF_SIBLING;
        break;
      case ANCHOR_RIGHT_OF_SIBLING:
        if (p) return p->bounds.right + in.child.spacing.x;
        mode = ANCHOR_SIBLING_TOP;
        break;
      case ANCHOR_SIBLING_TOP:
        if (p) return p->bounds.top + in.child.spacing.y;
        mode = ANCHOR_SIBLING_MIDDLE;
        break;
      case ANCHOR_SIBLING_MIDDLE:
        if (p) return ((p->bounds.top + p->bounds.bottom) >> 1) + in.child.spacing.y;
        mode = ANCHOR_LEFT_PLUS_WIDTH;
        break;
      case ANCHOR_TOP_PLUS_HEIGHT: return in.placed.top + (cf.bottom - cf.top);
      default: return in.placed.left + (cf.right - cf.left);
    }
  }
}

LONG anchored_edge(int e, const anchor_input& in) {
  const RECT& F = in.frame;
  const RECT& C = in.now;
  const LONG v = edge_of(in.child.frame_rect, e);
  const int mode = in.child.anchor[e];
  const render* ref = in.child.anchor_ref[e];
  const POINT off = in.child.anchor_offset[e];
  switch (mode) {
    case ANCHOR_LEFT: return C.left + v - F.left;
    case ANCHOR_TOP: return C.top + v - F.top;
    case ANCHOR_RIGHT: return C.right + v - F.right;
    case ANCHOR_BOTTOM: return C.bottom + v - F.bottom;
    case ANCHOR_PROPORTIONAL:
      if (e == 0 || e == 2) return C.left + MulDiv(v - F.left, C.right - C.left, F.right - F.left);
      return C.top + MulDiv(v - F.top, C.bottom - C.top, F.bottom - F.top);
    case ANCHOR_MIRROR_X: return ((F.left + F.right) >> 1) + ((C.left + C.right) >> 1) - v;
    case ANCHOR_MIRROR_Y: return ((F.top + F.bottom) >> 1) + ((C.top + C.bottom) >> 1) - v;
    case ANCHOR_BELOW_SIBLING:
    case ANCHOR_LEFT_PLUS_WIDTH:
    case ANCHOR_TOP_PLUS_HEIGHT:
    case ANCHOR_SIBLING_TOP:
    case ANCHOR_SIBLING_MIDDLE:
    case ANCHOR_RIGHT_OF_SIBLING: return sibling_edge(mode, in);
    // A reference anchor without its node keeps the designed edge rather
    // than reading through a null pointer.
    case ANCHOR_REF_LEFT: return ref ? ref->bounds.left + off.x : v;
    case ANCHOR_REF_TOP: return ref ? ref->bounds.top + off.y : v;
    case ANCHOR_REF_RIGHT: return ref ? ref->bounds.right + off.x : v;
    case ANCHOR_REF_BOTTOM: return ref ? ref->bounds.bottom + off.y : v;
    case ANCHOR_KEEP: return edge_of(in.child.bounds, e);
    default: return v;
  }
}

}  // namespace

RECT render::anchored_rect(const render& child, const render* previous) const {
  // Edges are computed left, top, right, bottom: modes 9 and 10 use the left
  // and top already placed.
  RECT placed = child.frame_rect;
  anchor_input in{frame_rect, bounds, child, previous, placed};
  for (int e = 0; e < 4; ++e) edge_of(placed, e) = anchored_edge(e, in);
  return placed;
}
