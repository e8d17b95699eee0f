// Input events the side bar hands to its items, made on the sender's stack;
// each dispatches to the matching handler of an item.
#pragma once

#include <windows.h>

class panebar_caption;

// Relayout flags answered by the handlers.
constexpr int RELAYOUT_DONE = 1, RELAYOUT_REPAINT = 2, RELAYOUT_ANIMATE = 4, RELAYOUT_SCROLL = 8;

class event_base {
 public:
  virtual ~event_base() = default;
  virtual int dispatch(panebar_caption& item) const = 0;
};

class event_press_space : public event_base {
 public:
  int dispatch(panebar_caption& item) const override;
};

class event_focus_change : public event_base {
 public:
  int direction;  // 0 backward, 1 forward
  explicit event_focus_change(int d) : direction(d) {}
  int dispatch(panebar_caption& item) const override;
};

class event_focus_off : public event_base {
 public:
  int dispatch(panebar_caption& item) const override;
};

class event_focus_on : public event_base {
 public:
  int dispatch(panebar_caption& item) const override;
};

class event_mouse : public event_base {
 public:
  explicit event_mouse(POINT p) : point_(p) {}
  POINT get_point() const { return point_; }

 private:
  POINT point_;
};

// A click released at a point in content coordinates.
class event_lbuttonup : public event_mouse {
 public:
  using event_mouse::event_mouse;
  int dispatch(panebar_caption& item) const override;
};
