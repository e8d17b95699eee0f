// The side bar's input: hot tracking, clicks, focus and the keyboard walk.
#include <algorithm>
#include <vector>

#include "bar/panebar_cont.h"

int panebar_cont::send_to_all(const event_base& e) {
  int flags = 0;
  for (auto* n = panes.first; n; n = n->next) flags |= e.dispatch(*n->data);
  return flags;
}

LRESULT panebar_cont::on_mouse_move(POINT* pt) {
  if (!animating) {
    bool changed = false;
    for (auto* n = hot_items.first; n; n = n->next) {
      RECT r = n->data->get_hot_rect();
      OffsetRect(&r, 0, -scroll_pos);
      changed |= n->data->set_hot(PtInRect(&r, *pt) != 0);
    }
    if (changed) InvalidateRect(window, nullptr, FALSE);
  }
  if (hover_armed) {
    hover_armed = 0;
    SetTimer(window, PANEBAR_HOVER_TIMER, PANEBAR_HOVER_MS, nullptr);
  }
  return default_proc();
}

LRESULT panebar_cont::on_timer(UINT_PTR id) {
  if (id == PANEBAR_ANIMATION_TIMER) {
    animation_tick();
  } else if (id == PANEBAR_HOVER_TIMER) {
    POINT cursor{};
    GetCursorPos(&cursor);
    if (WindowFromPoint(cursor) != window) {
      KillTimer(window, PANEBAR_HOVER_TIMER);
      hover_armed = 1;
      bool any = false;
      for (auto* n = hot_items.first; n; n = n->next) {
        any |= n->data->is_hot();
        n->data->set_hot(false);
      }
      if (any) InvalidateRect(window, nullptr, FALSE);
    }
  }
  return 0;
}

LRESULT panebar_cont::on_lbutton_up(POINT* pt) {
  mouse_focus = 1;
  prev_focus = SetFocus(window);
  keyboard_mode = 0;
  const POINT content{pt->x, pt->y + scroll_pos};
  panebar_pane* hit = nullptr;
  for (auto* n = panes.first; n && !hit; n = n->next) {
    RECT r = n->data->get_rect();
    if (PtInRect(&r, content)) hit = n->data;
  }
  const int off = send_to_all(event_focus_off());
  if (hit) relayout(event_lbuttonup(content).dispatch(*hit));
  relayout(off);
  InvalidateRect(window, nullptr, FALSE);
  return default_proc();
}

LRESULT panebar_cont::on_set_focus(HWND losing) {
  prev_focus = losing;
  if (panes.first && (event_focus_on().dispatch(*panes.first->data) & RELAYOUT_REPAINT)) {
    relayout(0);
    InvalidateRect(window, nullptr, FALSE);
  }
  return default_proc();
}

LRESULT panebar_cont::on_kill_focus(HWND) {
  keyboard_mode = 0;
  send_to_all(event_focus_off());
  relayout(0);
  InvalidateRect(window, nullptr, FALSE);
  mouse_focus = 0;
  return default_proc();
}

LRESULT panebar_cont::on_get_dlg_code(MSG* msg) {
  constexpr LRESULT wanted = DLGC_WANTARROWS | DLGC_WANTTAB;
  if (!msg || msg->message != WM_KEYDOWN) return wanted;
  int flags = 0;
  switch (msg->wParam) {
    case VK_TAB: flags = move_focus((GetKeyState(VK_SHIFT) & 0x8000) == 0); break;
    case VK_UP: flags = move_focus(false); break;
    case VK_DOWN: flags = move_focus(true); break;
    case VK_SPACE:
      flags = press_space();
      if (flags) relayout(flags);
      return wanted;
    default: return wanted;
  }
  if (flags & RELAYOUT_REPAINT) {
    relayout(flags);
    InvalidateRect(window, nullptr, FALSE);
  }
  return wanted;
}

int panebar_cont::move_focus(bool forward) {
  keyboard_mode = 1;
  std::vector<panebar_pane*> walk;
  for (auto* n = panes.first; n; n = n->next) walk.push_back(n->data);
  if (!forward) std::reverse(walk.begin(), walk.end());
  const event_focus_change change(forward ? 1 : 0);
  int flags = 0;
  panebar_pane* stopped = nullptr;
  for (size_t i = 0; i < walk.size(); ++i) {
    if (!walk[i]->has_focus()) continue;
    flags |= change.dispatch(*walk[i]);
    if (walk[i]->has_focus()) {
      stopped = walk[i];
    } else if (i + 1 < walk.size()) {
      flags |= change.dispatch(*walk[i + 1]);
      stopped = walk[i + 1];
    }
    break;
  }
  if (!stopped) {
    // Leaving the bar: the dialog moves on the way the walk went.
    PostMessageA(parent, WM_NEXTDLGCTL, forward ? 0 : 1, 0);
    return flags | RELAYOUT_REPAINT;
  }
  bring_into_view(stopped);
  return flags | RELAYOUT_REPAINT;
}

void panebar_cont::bring_into_view(const panebar_pane* pane) {
  RECT client{};
  GetClientRect(window, &client);
  RECT r = pane->get_rect();
  OffsetRect(&r, 0, -scroll_pos);
  RECT shown{};
  IntersectRect(&shown, &r, &client);
  if (shown.bottom - shown.top == r.bottom - r.top) return;
  if (r.bottom > client.bottom) {
    const int d = r.bottom - client.bottom;
    scroll_pos += d;
    for (int i = 0; i < (d + 9) / 10; ++i) SendMessageA(window, WM_VSCROLL, SB_LINEDOWN, 0);
  } else if (r.top < client.top) {
    const int d = client.top - r.top;
    scroll_pos -= d;
    for (int i = 0; i < (d + 9) / 10 + 1; ++i) SendMessageA(window, WM_VSCROLL, SB_LINEUP, 0);
  }
}

int panebar_cont::press_space() {
  for (auto* n = panes.first; n; n = n->next)
    if (n->data->has_focus()) return event_press_space().dispatch(*n->data);
  return 0;
}
