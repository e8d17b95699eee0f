// Fitting a dialog to its translated texts: measuring, growing, moving, aligning columns.
#include "base/resources/dialog_layout.h"

#include <algorithm>

namespace {

constexpr DWORD ws_visible = 0x10000000;
constexpr DWORD bs_multiline = 0x2000;
constexpr DWORD bs_groupbox = 7;
constexpr int combo_height = 14;   // in the moves
constexpr int combo_extent = 12;   // in the dialog's extent

using item = _dialog_item_data;

bool visible(const item* r) { return (r->style & ws_visible) != 0; }
bool is_button(const item* r) { return r->is_class(item::class_button); }
bool is_static(const item* r) { return r->is_class(item::class_static); }
bool is_combo(const item* r) { return r->is_class(item::class_combobox); }
bool is_group(const item* r) { return is_button(r) && (r->style & 0xF) == bs_groupbox; }
bool is_line(const item* r) {
  return is_static(r) && r->rect.cy == 1 && !r->text.is_number && r->text.text.empty() && (r->style & 0x10);
}

// Heights as the moves see them.
int cy(const item* r) { return is_combo(r) ? combo_height : r->rect.cy; }
int cy0(const item* r) { return is_combo(r) ? combo_height : r->loaded.cy; }
int right(const item* r) { return r->rect.x + r->rect.cx; }
int right0(const item* r) { return r->loaded.x + r->loaded.cx; }
int bottom(const item* r) { return r->rect.y + cy(r); }
int extent_bottom(const item* r) { return r->rect.y + (is_combo(r) ? combo_extent : r->rect.cy); }

SHORT clamp16(int v) { return static_cast<SHORT>(std::clamp(v, -32768, 32767)); }

int mul_div(int n, int num, int den) {
  if (den == 0) return 0;
  long long v = static_cast<long long>(n) * num;
  // Rounds half away from zero, as the platform's MulDiv does.
  long long q = (v >= 0) == (den > 0) ? (2 * v + den) / (2 * den) : (2 * v - den) / (2 * den);
  return static_cast<int>(q);
}

}  // namespace

void dialog_layout::measure(text_measurer& m) {
  const int bx = m.base_x(), by = m.base_y();
  if (bx <= 0 || by <= 0) return;
  for (auto* n = dialog_.items.first; n; n = n->next) {
    item* r = n->data;
    if (!visible(r) || !r->text.is_text()) continue;
    bool wrap = false;
    if (is_static(r)) wrap = (r->style & 0xB) != 0xB && (r->style & 0xC) != 0xC;
    if (is_button(r) && (r->style & bs_multiline)) wrap = true;
    const int limit = wrap ? mul_div(r->loaded.cx, bx, 4) : 0;
    SIZE now = m.measure(r->text.text, wrap, limit);
    SIZE was = m.measure(r->loaded_text, wrap, limit);
    r->w = clamp16(mul_div(now.cx, 4, bx));
    r->h = clamp16(mul_div(now.cy, 8, by));
    r->w0 = clamp16(mul_div(was.cx, 4, bx));
    r->h0 = clamp16(mul_div(was.cy, 8, by));
  }
}

bool dialog_layout::budget(int depth) { return depth <= max_depth && ++moves_ <= max_moves; }

void dialog_layout::adjust() {
  int old_right = 0, old_bottom = 0;
  bool any = false;
  for (auto* n = dialog_.items.first; n; n = n->next) {
    const item* r = n->data;
    if (!visible(r)) continue;
    old_right = any ? std::max(old_right, right0(r)) : right0(r);
    old_bottom = any ? std::max(old_bottom, extent_bottom(r)) : extent_bottom(r);
    any = true;
  }

  for (auto* n = dialog_.items.first; n; n = n->next) {
    item* r = n->data;
    int m;
    const DWORD kind = r->style & 0xF;
    if (is_button(r)) {
      if (kind == 2 || kind == 3 || kind == 4 || kind == 5 || kind == 6 || kind == 9)
        m = (r->style & bs_multiline) ? 12 : r->loaded.cx - r->w0;
      else if (kind == 0 || kind == 1)
        m = 12;
      else
        m = 5;
    } else {
      m = std::min(r->loaded.cx - r->w0, 5);
    }
    int dx = 0, dy = 0;
    if (r->w + m > r->rect.cx) {
      dx = r->w + m - r->rect.cx;
      r->rect.cx = clamp16(r->w + m);
    }
    if (r->h > r->h0) {
      int grown = is_static(r) ? r->h + 1 : r->h + (r->rect.cy - r->h0);
      dy = grown - r->rect.cy;
      r->rect.cy = clamp16(grown);
    }
    if (dx) {
      align_column(r);
      push_right(r);
    }
    if (dy) push_down(r, dy, 0, true);
  }

  int new_right = old_right, new_bottom = old_bottom;
  for (auto* n = dialog_.items.first; n; n = n->next) {
    const item* r = n->data;
    if (!visible(r)) continue;
    new_right = std::max(new_right, right(r));
    new_bottom = std::max(new_bottom, extent_bottom(r));
  }
  dialog_.rect.cx = clamp16(dialog_.rect.cx + new_right - old_right);
  dialog_.rect.cy = clamp16(dialog_.rect.cy + new_bottom - old_bottom);
  for (auto* n = dialog_.items.first; n; n = n->next) {
    if (is_line(n->data)) n->data->rect.cx = clamp16(dialog_.rect.cx - n->data->rect.x - 10);
  }
}

void dialog_layout::align_column(item* r, int depth) {
  if (!budget(depth)) return;
  int c = r->rect.cx;
  for (auto* n = dialog_.items.first; n; n = n->next) {
    const item* o = n->data;
    if (o->loaded.x != r->loaded.x || o->loaded.cx != r->loaded.cx) continue;
    c = std::max(c, std::min(o->loaded.cx - o->w0, 5) + o->w);
  }
  for (auto* n = dialog_.items.first; n; n = n->next) {
    item* o = n->data;
    if (o->loaded.x != r->loaded.x || o->loaded.cx != r->loaded.cx) continue;
    if (o == r && c == r->rect.cx) continue;
    if (o != r && o->rect.x == r->rect.x && o->rect.cx == c) continue;
    o->rect.x = r->rect.x;
    o->rect.cx = clamp16(c);
    push_right(o, depth + 1);
  }
}

void dialog_layout::push_right(item* r, int depth) {
  if (!budget(depth)) return;
  for (auto* n = dialog_.items.first; n; n = n->next) {
    item* o = n->data;
    if (o == r || !visible(o)) continue;
    // Only controls that shared a band with r as loaded.
    if (!(o->loaded.y < r->loaded.y + cy0(r) && o->loaded.y + cy0(o) > r->loaded.y)) continue;
    if (is_group(r) && o->loaded.x > r->loaded.x && right0(o) < right0(r) && o->rect.x < r->rect.x + 5) {
      o->rect.x = clamp16(r->rect.x + 5);
      align_column(o, depth + 1);
      push_right(o, depth + 1);
    } else if (is_group(o) && right(o) < right(r) + 5 && right0(r) > o->loaded.x && right0(r) < right0(o)) {
      o->rect.cx = clamp16(right(r) + 5 - o->rect.x);
      align_column(o, depth + 1);
      push_right(o, depth + 1);
    } else if (right(r) + 5 > o->rect.x && right0(r) < o->loaded.x) {
      const int gap = std::min(o->loaded.x - right0(r), 5);
      const int x = right(r) + gap;
      const int old_right = right(o);
      int least = std::min(o->w + 5, static_cast<int>(o->rect.cx));
      if (is_button(o) || (o->w == 0 && !is_line(o))) least = o->rect.cx;
      o->rect.cx = clamp16(std::max(old_right - x, least));
      o->rect.x = clamp16(x);
      align_column(o, depth + 1);
      if (right(o) != old_right) push_right(o, depth + 1);
    }
  }
}

void dialog_layout::push_down(item* r, int dy, int depth, bool own_growth) {
  if (!budget(depth)) return;
  for (auto* n = dialog_.items.first; n; n = n->next) {
    item* o = n->data;
    if (o == r || !visible(o)) continue;
    if (!(right(r) >= o->rect.x && r->rect.x <= right(o))) continue;
    if (is_group(r) && o->loaded.y > r->loaded.y && o->loaded.y + cy0(o) <= r->loaded.y + cy0(r)) {
      if (!own_growth) o->rect.y = clamp16(o->rect.y + dy);
      continue;
    }
    if (is_group(o) && r->loaded.y > o->loaded.y && r->loaded.y + cy0(r) < o->loaded.y + cy0(o) &&
        bottom(r) > bottom(o) - 5) {
      o->rect.cy = clamp16(bottom(r) + 5 - o->rect.y);
      push_down(o, 0, depth + 1);
    }
    if (r->loaded.y + cy0(r) < o->loaded.y && bottom(r) >= o->rect.y - 1) {
      const int moved = bottom(r) + 1 - o->rect.y;
      o->rect.y = clamp16(bottom(r) + 1);
      push_down(o, moved, depth + 1);
    }
  }
}

void _dialog_data::align_column(_dialog_item_data* item) { dialog_layout(*this).align_column(item); }

void _dialog_data::push_right(_dialog_item_data* item) { dialog_layout(*this).push_right(item); }

void _dialog_data::push_down(_dialog_item_data* item, int dy) { dialog_layout(*this).push_down(item, dy); }
