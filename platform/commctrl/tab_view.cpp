// The tab control's geometry: one row of tabs along the top (all as wide as
// the widest with TCS_FIXEDWIDTH), the page below with its border, and the
// display area inside it.
#include <algorithm>

#include "commctrl/tabctrl.h"

namespace hb::cc::tab {
namespace {

constexpr int kPadding = 6;    // each side of a tab's label
constexpr int kFirstLeft = 2;  // the row starts this far in, room for the selected tab
constexpr int kInset = 4;      // the page's border and margin round the display area
constexpr int kMinWidth = 40;

int label_width(const tab_state& s, const item& it) {
  // Prefix marks are not drawn.
  std::string shown;
  for (size_t k = 0; k < it.text.size(); ++k) {
    if (it.text[k] == '&' && k + 1 < it.text.size()) ++k;
    shown += it.text[k];
  }
  return cc::text_width(s.font, shown);
}

int tab_width(const tab_state& s, size_t i) {
  if (style(s) & TCS_FIXEDWIDTH) {
    int widest = 0;
    for (const item& it : s.items) widest = std::max(widest, label_width(s, it));
    return std::max(kMinWidth, widest + 2 * kPadding);
  }
  return std::max(kMinWidth, label_width(s, s.items[i]) + 2 * kPadding);
}

}  // namespace

int tab_height(const tab_state& s) { return cc::text_height(s.font) + 7; }

bool item_rect(const tab_state& s, int i, RECT* out) {
  if (!out || i < 0 || i >= static_cast<int>(s.items.size())) return false;
  int x = kFirstLeft;
  for (int k = 0; k < i; ++k) x += tab_width(s, static_cast<size_t>(k));
  *out = RECT{x, 2, x + tab_width(s, static_cast<size_t>(i)), tab_height(s)};
  return true;
}

int hit_test(const tab_state& s, POINT p) {
  for (int i = 0; i < static_cast<int>(s.items.size()); ++i) {
    RECT r{};
    item_rect(s, i, &r);
    if (i == s.current) {
      // The selected tab stands out round its place.
      InflateRect(&r, 2, 0);
      r.top = 0;
    }
    if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) return i;
  }
  return -1;
}

void adjust_rect(const tab_state& s, bool larger, RECT* r) {
  if (!r) return;
  int h = tab_height(s);
  if (larger) {
    *r = RECT{r->left - kInset, r->top - h - kInset, r->right + kInset, r->bottom + kInset};
  } else {
    *r = RECT{r->left + kInset, r->top + h + kInset, r->right - kInset, r->bottom - kInset};
  }
}

}  // namespace hb::cc::tab
