// Render nodes: a box with a designed and a current rectangle, children placed
// by anchoring rules and a hot child for mouse tracking. The side bar's style
// images are render nodes; the style reader builds them.
#pragma once

#include <cstdint>

#include <windows.h>

#include "base/list.h"

class render;
// Deletes a child through its virtual destructor (the children list's release).
void free_render(render* node);

// Anchoring modes of one edge; see render::set_rect.
enum anchor_mode : int32_t {
  ANCHOR_FIXED = 0,
  ANCHOR_LEFT = 1,
  ANCHOR_TOP = 2,
  ANCHOR_RIGHT = 3,
  ANCHOR_BOTTOM = 4,
  ANCHOR_PROPORTIONAL = 5,
  ANCHOR_MIRROR_X = 6,
  ANCHOR_MIRROR_Y = 7,
  ANCHOR_BELOW_SIBLING = 8,
  ANCHOR_LEFT_PLUS_WIDTH = 9,
  ANCHOR_TOP_PLUS_HEIGHT = 10,
  ANCHOR_SIBLING_TOP = 11,
  ANCHOR_SIBLING_MIDDLE = 12,
  ANCHOR_RIGHT_OF_SIBLING = 13,
  ANCHOR_REF_LEFT = 14,
  ANCHOR_REF_TOP = 15,
  ANCHOR_REF_RIGHT = 16,
  ANCHOR_REF_BOTTOM = 17,
  ANCHOR_KEEP = 18,
};

class render {
 public:
  _list_t<render*, free_render> children;  // owned
  render* owner = nullptr;
  uint8_t flag = 0;
  RECT frame_rect{};       // the rectangle the node was designed for
  RECT bounds{};           // its current rectangle
  POINT spacing{};         // offsets of the sibling anchors
  int32_t anchor[4] = {};  // left, top, right, bottom
  render* hot_child = nullptr;
  POINT anchor_offset[4] = {};
  render* anchor_ref[4] = {};

  render() = default;
  render(const render&) = delete;
  render& operator=(const render&) = delete;

  virtual ~render();
  // Deletes every child.
  virtual void clear();
  virtual int kind() const = 0;
  // Sets bounds and places every child by its anchors.
  virtual void set_rect(const RECT& rect);
  // Draws the children whose bounds are not inverted.
  virtual void draw(HDC dc);
  virtual void draw_outline(HDC dc);
  virtual void place(const RECT& rect);
  virtual void set_spacing(POINT point);
  virtual int ask_owner();
  virtual int mouse_down(POINT point);
  virtual int mouse_move(POINT point);
  virtual int mouse_enter();
  virtual int mouse_leave();
  virtual int mouse_up(POINT point);
  virtual void set_anchor_ref(render* node, int edge);
  virtual void set_anchor_offset(POINT offset, int edge);

 protected:
  // The render fields of another node, its children excepted (they stay owned
  // by one node only).
  void copy_render_part(const render& other);
  // The rectangle a child gets from its anchors, the parent's bounds being
  // new_bounds and previous the sibling placed before it.
  RECT anchored_rect(const render& child, const render* previous) const;
};
