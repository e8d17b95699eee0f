// The render node's own operations: children, drawing, mouse tracking.
#include "render/render.h"

// Runs a tree of render nodes: set_rect places the children in list order, draw paints them in
// that order, and mouse calls travel down to one child. mouse_move chooses that child and keeps it
// in hot_child; the press and release calls only forward to it, so a child gets neither until a
// move has found it.
void free_render(render* node) {
  delete node;
}

render::~render() = default;

void render::clear() {
  // hot_child points into the list without owning, so it is dropped before the children are
  // deleted.
  hot_child = nullptr;
  children.clear();
}

void render::set_rect(const RECT& rect) {
  bounds = rect;
  // Sibling anchors read the previous child's bounds, so each child must be placed before the next
  // is computed.
  const render* previous = nullptr;
  for (auto* n = children.first; n; n = n->next) {
    n->data->set_rect(anchored_rect(*n->data, previous));
    previous = n->data;
  }
}

void render::draw(HDC dc) {
  for (auto* n = children.first; n; n = n->next) {
    const RECT& b = n->data->bounds;
    if (b.right >= b.left && b.bottom >= b.top) n->data->draw(dc);
  }
}

void render::draw_outline(HDC dc) {
  HPEN pen = CreatePen(PS_DASH, 1, RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(dc, pen);
  const POINT outline[5] = {{bounds.left, bounds.top},
                            {bounds.right, bounds.top},
                            {bounds.right, bounds.bottom},
                            {bounds.left, bounds.bottom},
                            {bounds.left, bounds.top}};
  Polyline(dc, outline, 5);
  SelectObject(dc, old);
  DeleteObject(pen);
}

void render::place(const RECT& rect) {
  frame_rect = rect;
  bounds = rect;
}

void render::set_spacing(POINT point) {
  spacing = point;
}

// Climbs the owner chain; a root that does not override this answers 0.
int render::ask_owner() {
  return owner ? owner->ask_owner() : 0;
}

int render::mouse_down(POINT point) {
  return hot_child ? hot_child->mouse_down(point) : 0;
}

int render::mouse_move(POINT point) {
  render* found = nullptr;
  // There is no early exit: where children overlap, the last match wins, which is also the one
  // drawn on top.
  for (auto* n = children.first; n; n = n->next) {
    const RECT& b = n->data->bounds;
    if (point.x >= b.left && point.x < b.right && point.y >= b.top && point.y < b.bottom)
      found = n->data;
  }
  if (found != hot_child) {
    if (hot_child) hot_child->mouse_leave();
    if (found) found->mouse_enter();
    hot_child = found;
  }
  return hot_child ? hot_child->mouse_move(point) : 0;
}

int render::mouse_enter() {
  return 0;
}

int render::mouse_leave() {
  return hot_child ? hot_child->mouse_leave() : 0;
}

int render::mouse_up(POINT point) {
  return hot_child ? hot_child->mouse_up(point) : 0;
}

void render::set_anchor_ref(render* node, int edge) {
  if (edge >= 0 && edge < 4) anchor_ref[edge] = node;
}

void render::set_anchor_offset(POINT offset, int edge) {
  if (edge >= 0 && edge < 4) anchor_offset[edge] = offset;
}

// The anchor_ref pointers are copied as they are, so both nodes then depend on the same reference
// nodes staying alive.
void render::copy_render_part(const render& other) {
  owner = other.owner;
  flag = other.flag;
  frame_rect = other.frame_rect;
  bounds = other.bounds;
  spacing = other.spacing;
  for (int e = 0; e < 4; ++e) {
    anchor[e] = other.anchor[e];
    anchor_offset[e] = other.anchor_offset[e];
    anchor_ref[e] = other.anchor_ref[e];
  }
}
