// Regions as y-x bands of rectangles and the set operations on them.
#include "gdi/region.h"

#include <algorithm>
#include <cmath>

namespace hb::gdi {
namespace {

using span_list = std::vector<std::pair<int, int>>;

// The x spans of a region inside the band that starts at y.
span_list spans_at(const std::vector<RECT>& rects, int y) {
  // Rectangles hold their top row but not their bottom one. Callers cut the bands at each top and
  // bottom edge, so a rectangle found at y covers the whole band.
  span_list s;
  for (const RECT& r : rects)
    if (r.top <= y && y < r.bottom) s.emplace_back(r.left, r.right);
  std::sort(s.begin(), s.end());
  return s;
}

// Cuts the line at each span end and tests every piece by its left edge, as membership cannot
// change inside a piece. [0,10) and [5,15) give the cuts 0, 5, 10, 15: RGN_AND keeps [5,10),
// RGN_XOR keeps [0,5) and [10,15), RGN_OR joins all three into [0,15). A mode other than these
// three gives a minus b.
span_list combine_spans(const span_list& a, const span_list& b, int mode) {
  std::vector<int> xs;
  for (auto& p : a) xs.insert(xs.end(), {p.first, p.second});
  for (auto& p : b) xs.insert(xs.end(), {p.first, p.second});
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  auto inside = [](const span_list& s, int x) {
    for (auto& p : s)
      if (p.first <= x && x < p.second) return true;
    return false;
  };
  span_list out;
  for (size_t i = 0; i + 1 < xs.size(); ++i) {
    bool ia = inside(a, xs[i]), ib = inside(b, xs[i]);
    bool on = mode == RGN_AND ? (ia && ib) : mode == RGN_OR ? (ia || ib) : mode == RGN_XOR ? (ia != ib) : (ia && !ib);
    if (!on) continue;
    if (!out.empty() && out.back().second == xs[i])
      out.back().second = xs[i + 1];
    else
      out.emplace_back(xs[i], xs[i + 1]);
  }
  return out;
}

}  // namespace

void band_region::set_rect(const RECT& r) {
  rects_.clear();
  // Swapped corners are put in order; a rectangle without area leaves the region empty.
  RECT n{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
  if (!rect_empty(n)) rects_.push_back(n);
}

// Rows are (top y, spans) in increasing y; a row lasts until the next one.
band_region band_region::from_rows(std::vector<std::pair<int, span_list>>& rows) {
  band_region out;
  // The last row only ends the one before it, and its own spans are not read. Rows at 0 and 1 with
  // equal spans, then others at 2, become one band from 0 to 2.
  for (size_t i = 0; i + 1 < rows.size(); ++i) {
    int top = rows[i].first, bottom = rows[i + 1].first;
    // Merge with the band above when its spans are identical.
    size_t j = i;
    while (j + 2 < rows.size() && rows[j + 1].second == rows[i].second) {
      ++j;
      bottom = rows[j + 1].first;
    }
    for (auto& s : rows[i].second) out.rects_.push_back(RECT{s.first, top, s.second, bottom});
    i = j;
  }
  return out;
}

band_region band_region::combine(const band_region& a, const band_region& b, int mode) {
  std::vector<int> ys;
  for (auto& r : a.rects_) ys.insert(ys.end(), {r.top, r.bottom});
  for (auto& r : b.rects_) ys.insert(ys.end(), {r.top, r.bottom});
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  std::vector<std::pair<int, span_list>> rows;
  for (size_t i = 0; i < ys.size(); ++i) {
    span_list s = i + 1 < ys.size()
                      ? combine_spans(spans_at(a.rects_, ys[i]), spans_at(b.rects_, ys[i]), mode)
                      : span_list{};
    // The empty row already stored reaches down to the next stored one, so another adds nothing.
    // It can also serve as the closing row.
    if (!rows.empty() && rows.back().second.empty() && s.empty()) continue;
    rows.emplace_back(ys[i], std::move(s));
  }
  return from_rows(rows);
}

// Scans row by row and keeps the pixels whose centre lies inside. Rows outside ylo to yhi - 1 are
// skipped, so a huge polygon costs no more than the wanted range. Fewer than three points give an
// empty region.
band_region band_region::polygon(const POINT* pts, int count, int fill_mode, int ylo, int yhi) {
  std::vector<std::pair<int, span_list>> rows;
  if (count < 3) return band_region();
  int ymin = pts[0].y, ymax = pts[0].y;
  for (int i = 1; i < count; ++i) {
    ymin = std::min<int>(ymin, pts[i].y);
    ymax = std::max<int>(ymax, pts[i].y);
  }
  ymin = std::max(ymin, ylo);
  ymax = std::min(ymax, yhi - 1);
  if (ymin > ymax) return band_region();
  for (int y = ymin; y <= ymax; ++y) {
    double cy = y + 0.5;
    std::vector<std::pair<double, int>> cross;  // x, winding direction
    for (int i = 0; i < count; ++i) {
      const POINT& p = pts[i];
      const POINT& q = pts[(i + 1) % count];
      if (p.y == q.y) continue;
      double y0 = p.y, y1 = q.y;
      // The half-open test ignores the edge's direction and takes each crossing once; horizontal
      // edges were skipped above, so the division below is never by zero.
      if ((cy >= y0 && cy < y1) || (cy >= y1 && cy < y0)) {
        double x = p.x + (cy - y0) * (q.x - p.x) / (y1 - y0);
        cross.emplace_back(x, q.y > p.y ? 1 : -1);
      }
    }
    // Pairing and winding both walk from left to right, so the crossings must be in x order.
    std::sort(cross.begin(), cross.end());
    span_list spans;
    int wind = 0;
    for (size_t i = 0; i + 1 < cross.size(); ++i) {
      wind += cross[i].second;
      bool in = fill_mode == WINDING ? wind != 0 : (i % 2) == 0;
      if (!in) continue;
      // The first pixel whose centre is at or right of the crossing: 2.5 gives 2, and 2.6 gives 3.
      // The right end uses the same rule but is exclusive, so shapes sharing an edge neither
      // overlap nor leave a gap.
      int x0 = static_cast<int>(std::ceil(cross[i].first - 0.5));
      int x1 = static_cast<int>(std::ceil(cross[i + 1].first - 0.5));
      if (x1 <= x0) continue;
      if (!spans.empty() && spans.back().second >= x0)
        spans.back().second = std::max(spans.back().second, x1);
      else
        spans.emplace_back(x0, x1);
    }
    if (!rows.empty() && rows.back().second.empty() && spans.empty()) continue;
    rows.emplace_back(y, std::move(spans));
  }
  // Closes the last scanned row, which from_rows would otherwise not turn into rectangles.
  rows.emplace_back(ymax + 1, span_list{});
  return from_rows(rows);
}

RECT band_region::box() const {
  if (rects_.empty()) return RECT{0, 0, 0, 0};
  RECT b = rects_[0];
  for (auto& r : rects_) {
    b.left = std::min(b.left, r.left);
    b.top = std::min(b.top, r.top);
    b.right = std::max(b.right, r.right);
    b.bottom = std::max(b.bottom, r.bottom);
  }
  return b;
}

int band_region::kind() const {
  // Counting is enough because equal bands and touching spans are merged when a region is built; a
  // plain rectangle left in two pieces would count as complex.
  return rects_.empty() ? NULLREGION : rects_.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

bool band_region::contains(int x, int y) const {
  for (auto& r : rects_)
    if (r.left <= x && x < r.right && r.top <= y && y < r.bottom) return true;
  return false;
}

bool band_region::intersects(const RECT& q) const {
  for (auto& r : rects_)
    if (!rect_empty(intersect(r, q))) return true;
  return false;
}

void band_region::offset(int dx, int dy) {
  // A shift keeps order and gaps, so the bands need no rebuilding.
  for (auto& r : rects_) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
  }
}

}  // namespace hb::gdi
