// A hot-trackable area of the side bar (a pane caption or a toolbar button)
// in content coordinates. The container's hot list refers to these without
// owning them.
#pragma once

#include <cstdint>

#include <windows.h>

class hilight_obj {
 public:
  RECT hot_rect{};
  uint8_t hot = 0;

  virtual ~hilight_obj() = default;

  const RECT& get_hot_rect() const { return hot_rect; }
  void set_hot_rect(const RECT& r) { hot_rect = r; }
  bool is_hot() const { return hot != 0; }
  // Whether the flag changed.
  bool set_hot(bool flag) {
    bool changed = (hot != 0) != flag;
    hot = flag ? 1 : 0;
    return changed;
  }
  // The hot list's release: the list never owns its areas.
  static void free(hilight_obj*) {}
};
