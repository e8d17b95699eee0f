// A region as a list of non-overlapping rectangles in y-x bands, with the
// set operations of CombineRgn.
#pragma once

#include <algorithm>
#include <vector>

#include "win/gdi_types.h"

namespace hb::gdi {

class band_region {
 public:
  band_region() = default;
  explicit band_region(const RECT& r) { set_rect(r); }

  void set_rect(const RECT& r);
  void clear() { rects_.clear(); }
  // Rows outside [ylo, yhi) are left out (drawing passes its visible band).
  static band_region polygon(const POINT* pts, int count, int fill_mode, int ylo = -(1 << 27),
                             int yhi = 1 << 27);

  bool empty() const { return rects_.empty(); }
  const std::vector<RECT>& rects() const { return rects_; }
  RECT box() const;
  // NULLREGION, SIMPLEREGION or COMPLEXREGION.
  int kind() const;
  bool contains(int x, int y) const;
  bool intersects(const RECT& r) const;
  void offset(int dx, int dy);

  // mode is RGN_AND, RGN_OR, RGN_XOR or RGN_DIFF.
  static band_region combine(const band_region& a, const band_region& b, int mode);
  bool operator==(const band_region& o) const {
    return std::equal(rects_.begin(), rects_.end(), o.rects_.begin(), o.rects_.end(), [](const RECT& a, const RECT& b) {
      return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    });
  }

 private:
  static band_region from_rows(std::vector<std::pair<int, std::vector<std::pair<int, int>>>>& rows);
  std::vector<RECT> rects_;
};

inline RECT intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (r.left >= r.right || r.top >= r.bottom) r = RECT{0, 0, 0, 0};
  return r;
}
inline bool rect_empty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

}  // namespace hb::gdi
