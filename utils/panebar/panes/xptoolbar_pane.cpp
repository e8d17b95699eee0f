// The toolbar pane: its buttons, their rows, clicks, Space and the focus walks.
#include "panes/xptoolbar_pane.h"

#include <new>

#include "draw/draw_manager.h"
#include "panes/button_font.h"

// Lays out a column of owned buttons below the caption and routes clicks, Space and focus steps to
// them. set_rect measures each button's text and stores its row as the hot rectangle;
// on_lbutton_up tests clicks against those rows, so a layout has to come before a click can find a
// button. Focus is held by the caption or by the buttons themselves, and the focus walks find
// their position by asking them. The handlers return RELAYOUT codes that tell the caller what to
// redo.
void free_button(xptoolbar_button* button) {
  delete button;
}

int xptoolbar_pane::set_info(const panebar_pane_info* info) {
  if (!info || info->type != 1) return 0;
  apply_info(info);
  return 1;
}

bool xptoolbar_pane::has_focus() const {
  if (caption_focused()) return true;
  for (auto* n = buttons.first; n; n = n->next)
    if (n->data->has_focus()) return true;
  return false;
}

bool xptoolbar_pane::set_focus(bool flag) {
  bool changed = panebar_caption::set_focus(flag);
  // The |= does not short-circuit, so every button loses its focus even after one has reported a
  // change. Setting focus touches the caption only.
  if (!flag)
    for (auto* n = buttons.first; n; n = n->next) changed |= n->data->set_focus(false);
  return changed;
}

int xptoolbar_pane::draw(draw_manager* manager, const paint_context& ctx) {
  return manager ? manager->draw_toolbar_pane(*this, ctx) : 0;
}

// Sums the row heights stored by the last set_rect. A caption of 25 with rows of 23 and 36 gives
// 25 + 5 + 59 + 5 = 94.
int32_t xptoolbar_pane::get_expanded_height() const {
  if (!buttons.first) return get_height();
  int32_t rows = 0;
  for (auto* n = buttons.first; n; n = n->next) rows += n->data->get_height();
  return get_height() + 5 + rows + 5;
}

void xptoolbar_pane::set_rect(const RECT& r, int scroll) {
  panebar_pane::set_rect(r, scroll);
  if (!buttons.first) return;
  HDC screen = GetDC(nullptr);
  {
    // The inner scope ends the font's life before ReleaseDC gives back the DC it was made with.
    button_font font(screen);
    // Only the bottom matters at first: the loop starts each row at the previous bottom. With
    // r.top 100, a caption of 25 and text 13 high, the first row is 130 to 153 and the second
    // starts at 153.
    RECT row{r.left, 0, r.right, r.top + get_height() + 5};
    for (auto* n = buttons.first; n; n = n->next) {
      xptoolbar_button& b = *n->data;
      // DT_CALCRECT with DT_WORDBREAK keeps this width and extends the bottom, so it must be the
      // width left for text: 200 wide with an indent of 10 leaves 150.
      RECT text{0, 0, (r.right - r.left) - 40 - b.effective_indent(), 0};
      DrawTextA(screen, b.text.c_str(), -1, &text, DT_CALCRECT | DT_WORDBREAK);
      const int t = text.bottom - text.top;
      b.set_height(t + 10);
      row.top = row.bottom;
      row.bottom = row.top + 10 + t;
      b.set_hot_rect(row);
    }
  }
  ReleaseDC(nullptr, screen);
}

int xptoolbar_pane::on_lbutton_up(const event_lbuttonup& e) {
  const POINT p = e.get_point();
  if (in_caption(p)) {
    flip_expanded();
    set_animating(true);
    panebar_caption::set_focus(true);
    return RELAYOUT_ANIMATE;
  }
  int result = 0;
  for (auto* n = buttons.first; n; n = n->next) {
    const RECT& h = n->data->get_hot_rect();
    // Right and bottom are exclusive, so a point on the edge shared by two rows belongs to the
    // lower one only.
    if (p.x < h.left || p.x >= h.right || p.y < h.top || p.y >= h.bottom)
      result = n->data->on_focus_off(event_focus_off{});
    else
      result |= n->data->on_lbutton_up(e);
  }
  return result;
}

int xptoolbar_pane::on_focus_change(const event_focus_change& e) {
  if (!is_expanded()) return panebar_caption::on_focus_change(e);
  return e.direction == 0 ? focus_backward() : focus_forward();
}

// With buttons A and B the steps are none, B, A, caption, none.
int xptoolbar_pane::focus_backward() {
  if (caption_focused()) {
    panebar_caption::set_focus(false);
    return RELAYOUT_REPAINT;
  }
  for (auto* n = buttons.last; n; n = n->prev) {
    if (!n->data->has_focus()) continue;
    n->data->set_focus(false);
    if (n->prev)
      n->prev->data->set_focus(true);
    else
      panebar_caption::set_focus(true);
    return RELAYOUT_REPAINT;
  }
  if (buttons.last)
    buttons.last->data->set_focus(true);
  else
    panebar_caption::set_focus(true);
  return RELAYOUT_REPAINT;
}

// The reverse walk: none, caption, A, B, none. Having no focus after a step means the walk has
// left the pane.
int xptoolbar_pane::focus_forward() {
  if (caption_focused()) {
    panebar_caption::set_focus(false);
    if (buttons.first) buttons.first->data->set_focus(true);
    return RELAYOUT_REPAINT;
  }
  for (auto* n = buttons.first; n; n = n->next) {
    if (!n->data->has_focus()) continue;
    n->data->set_focus(false);
    if (n->next) n->next->data->set_focus(true);
    return RELAYOUT_REPAINT;
  }
  panebar_caption::set_focus(true);
  return RELAYOUT_REPAINT;
}

int xptoolbar_pane::on_press_space(const event_press_space& e) {
  if (caption_focused()) {
    flip_expanded();
    set_animating(true);
  } else {
    for (auto* n = buttons.first; n; n = n->next)
      if (n->data->has_focus()) n->data->on_press_space(e);
  }
  return RELAYOUT_REPAINT;
}

xptoolbar_button* xptoolbar_pane::add_button(const panebar_button_info* info) {
  auto* button = new (std::nothrow) xptoolbar_button(this);
  if (!button) return nullptr;
  // The description is applied before the button joins the list, so holds() is still false for it
  // during set_info.
  button->set_info(info);
  buttons.add(button);
  return button;
}

bool xptoolbar_pane::remove_last_button() {
  if (!buttons.last) return false;
  buttons.remove_node(buttons.last);
  return true;
}

void xptoolbar_pane::remove_all_buttons() {
  set_animating(true);
  buttons.clear();
}

xptoolbar_button* xptoolbar_pane::next_button(const xptoolbar_button* button) const {
  for (auto* n = buttons.first; n; n = n->next)
    if (n->data == button) return n->next ? n->next->data : nullptr;
  return nullptr;
}

// Compares addresses without reading through the argument, so a pointer to a deleted button is not
// dereferenced.
bool xptoolbar_pane::holds(const xptoolbar_button* button) const {
  for (auto* n = buttons.first; n; n = n->next)
    if (n->data == button) return true;
  return false;
}
