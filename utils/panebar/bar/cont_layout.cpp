// The side bar's column: the layout pass, relayout, the animation step and
// scrolling.
#include <algorithm>
#include <cstdlib>

#include "bar/panebar_cont.h"

namespace {

bool same_rect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// One step of value p towards its goal t, never past it.
int step_towards(int p, int t, double e, double speed, int k) {
  int s = static_cast<int>(e * speed + k);
  if (2 * s >= std::abs(p - t)) s = static_cast<int>(e * 2);
  if (s == 0) s = 1;
  return p < t ? std::min(p + s, t) : std::max(p - s, t);
}

// Fast while far from the target, in small steps over the last stretch.
void animate_rect(RECT& cur, const RECT& tgt, int a, int b, double speed) {
  if (same_rect(cur, tgt)) return;
  const int cur_h = cur.bottom - cur.top, tgt_h = tgt.bottom - tgt.top;
  const int d = cur_h != tgt_h ? cur_h : std::abs(cur.top - tgt.top);
  const int m = static_cast<int>((a + b) * 0.4);
  const int k = (d && m) ? 5 * std::max(d, m) / std::min(d, m) : 1;
  const double e = (b - a) * 0.01;
  const int top = step_towards(cur.top, tgt.top, e, speed, k);
  cur.bottom += top - cur.top;
  cur.top = top;
  cur.bottom = step_towards(cur.bottom, tgt.bottom, e, speed, k);
}

}  // namespace

int panebar_cont::client_height() const {
  RECT client{};
  GetClientRect(window, &client);
  return client.bottom - client.top;
}

int panebar_cont::layout_pass(int step) {
  RECT client{};
  GetClientRect(window, &client);
  const int s = scroll_pos;
  int flags = RELAYOUT_DONE;
  const int left = layout.inset, right = client.right - layout.inset;
  int y = layout.top;
  for (auto* n = panes.first; n; n = n->next) {
    panebar_pane* pane = n->data;
    RECT cur = pane->get_rect();
    pane->set_rect(cur, s);
    pane->set_drawn_rect(cur);
    RECT tgt = pane->get_target_rect();
    if (same_rect(cur, tgt) && IsRectEmpty(&cur)) {
      RECT rect{left, y, right, y + pane->measure()};
      pane->set_rect(rect, s);
      pane->set_target_rect(rect);
      pane->set_drawn_rect(rect);
      pane->set_dirty(true);
      flags |= RELAYOUT_REPAINT;
      cur = rect;
    } else {
      tgt = RECT{left, y, right, y + pane->measure()};
      if (step == 1) {
        OffsetRect(&cur, 0, tgt.top - cur.top);
        animate_rect(cur, tgt, pane->get_height(), pane->get_height() + pane->get_expanded_height(),
                     layout.speed);
        pane->set_rect(cur, s);
        if (same_rect(cur, tgt)) {
          pane->set_animating(false);
          pane->set_drawn_rect(cur);
        } else {
          pane->set_dirty(true);
          flags |= RELAYOUT_ANIMATE;
        }
      } else {
        pane->set_target_rect(tgt);
        if (tgt.right != cur.right) {
          cur.right = tgt.right;
          pane->set_rect(cur, s);
          pane->set_dirty(true);
          flags |= RELAYOUT_REPAINT;
        }
        if (!same_rect(tgt, cur)) {
          pane->set_dirty(true);
          pane->set_drawn_rect(cur);
          flags |= RELAYOUT_ANIMATE;
        }
      }
    }
    y = cur.bottom;
    if (client.bottom < cur.bottom) flags |= RELAYOUT_SCROLL;
    y += layout.gap;
  }
  content_height = y;
  // The column's end stays at the window's bottom.
  if ((flags & RELAYOUT_SCROLL) && content_height < client.bottom + s - client.top)
    scroll_pos = content_height + client.top - client.bottom;
  return flags;
}

void panebar_cont::update_scroll_range(int flags, bool second_pass) {
  if (flags & RELAYOUT_SCROLL) {
    const int limit = std::max(0, content_height - client_height());
    scroll_max = limit;
    SetScrollRange(window, SB_VERT, scroll_min, scroll_max, TRUE);
    if (second_pass) layout_pass(0);
    scroll_pos = std::clamp(scroll_pos, 0, std::max(0, content_height - client_height()));
  } else if (scroll_min != scroll_max) {
    scroll_pos = 0;
    scroll_min = scroll_max = 0;
    SetScrollRange(window, SB_VERT, 0, 0, TRUE);
    if (second_pass) layout_pass(0);
  }
}

void panebar_cont::set_animation_timer(bool run) {
  if (run && !animating) {
    SetTimer(window, PANEBAR_ANIMATION_TIMER, layout.step_ms, nullptr);
    animating = 1;
  } else if (!run && animating) {
    KillTimer(window, PANEBAR_ANIMATION_TIMER);
    animating = 0;
  }
}

int panebar_cont::relayout(int flags) {
  if (!window) return flags;
  flags |= layout_pass(0);
  update_scroll_range(flags, true);
  set_animation_timer((flags & RELAYOUT_ANIMATE) != 0);
  if (flags & RELAYOUT_REPAINT) InvalidateRect(window, nullptr, FALSE);
  return flags;
}

void panebar_cont::animation_tick() {
  const int flags = layout_pass(1);
  update_scroll_range(flags, false);
  set_animation_timer((flags & RELAYOUT_ANIMATE) != 0);
  InvalidateRect(window, nullptr, FALSE);
}

void panebar_cont::scroll_by(int delta) {
  scroll_pos = std::clamp(scroll_pos + delta, 0, std::max(0, content_height - client_height()));
  if (GetScrollPos(window, SB_VERT) != scroll_pos) SetScrollPos(window, SB_VERT, scroll_pos, TRUE);
  relayout(0);
  InvalidateRect(window, nullptr, FALSE);
}

LRESULT panebar_cont::on_vscroll(UINT code, int pos, HWND) {
  int delta = 0;
  switch (code) {
    case SB_LINEUP: delta = -10; break;
    case SB_LINEDOWN: delta = 10; break;
    case SB_PAGEUP: delta = -client_height(); break;
    case SB_PAGEDOWN: delta = client_height(); break;
    case SB_THUMBTRACK: delta = pos - scroll_pos; break;
  }
  scroll_by(delta);
  return 0;
}
