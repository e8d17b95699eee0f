// panebar_cont's life and its window messages: creation, size, destruction,
// colour and theme changes, and the pane lookups.
#include "bar/library.h"
#include "bar/panebar_cont.h"

void free_pane(panebar_pane* pane) { delete pane; }

panebar_cont::panebar_cont() = default;

// Covers a container deleted without on_destroy, as when attach fails in the bootstrap procedure.
// After on_destroy it is a harmless second call, since untracking an absent container changes
// nothing.
panebar_cont::~panebar_cont() { untrack_container(this); }

LRESULT panebar_cont::process_message(UINT message, WPARAM wparam, LPARAM lparam) {
  LRESULT result = 0;
  if (api_message(message, wparam, lparam, &result)) return result;
  switch (message) {
    case WM_SYSCOLORCHANGE:
    case WM_THEMECHANGED:
      reload_style();
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_MOUSEWHEEL:
      // The high word is signed, hence the cast to short. Only its sign counts: each message moves
      // the column 10 pixels, however large the wheel delta.
      scroll_by(static_cast<short>(HIWORD(wparam)) > 0 ? -10 : 10);
      return 0;
  }
  return win_impl::process_message(message, wparam, lparam);
}

LRESULT panebar_cont::on_create(CREATESTRUCTA* cs) {
  parent = cs ? cs->hwndParent : nullptr;
  SetScrollRange(window, SB_VERT, scroll_min, scroll_max, FALSE);
  load_style();
  hover_armed = 1;
  return default_proc();
}

LRESULT panebar_cont::on_size(int, int, UINT) {
  // The size passed in is ignored: the bar takes its height from the parent's client area and its
  // width from the width field.
  RECT area{};
  GetClientRect(parent, &area);
  MoveWindow(window, 0, 0, width, area.bottom - area.top, TRUE);
  relayout(0);
  InvalidateRect(window, nullptr, FALSE);
  return default_proc();
}

LRESULT panebar_cont::on_destroy() {
  if (animating) KillTimer(window, PANEBAR_ANIMATION_TIMER);
  animating = 0;
  KillTimer(window, PANEBAR_HOVER_TIMER);
  image_list.reset();
  hot_items.clear();
  pane_views_.clear();
  panes.clear();
  untrack_container(this);
  return default_proc();
}

// The handle is a pane's address. It is only compared with the panes in the list and not
// dereferenced, so a value that is not in the list gives null.
panebar_pane* panebar_cont::find_pane(WPARAM handle) const {
  if (!handle) return nullptr;
  for (auto* n = panes.first; n; n = n->next)
    if (reinterpret_cast<WPARAM>(n->data) == handle) return n->data;
  return nullptr;
}

_list_t<panebar_pane*, free_pane>::node* panebar_cont::find_node(const panebar_pane* pane) const {
  if (!pane) return nullptr;
  for (auto* n = panes.first; n; n = n->next)
    if (n->data == pane) return n;
  return nullptr;
}

void panebar_cont::remove_hot(const hilight_obj* item) {
  for (auto* n = hot_items.first; n; n = n->next)
    if (n->data == item) {
      // The node is gone after this call, so the loop must not go on to read n->next.
      hot_items.remove_node(n);
      return;
    }
}
