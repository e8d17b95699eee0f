// panebar_cont: the object behind each side bar window. It owns the panes,
// answers the side bar's messages, lays the panes out in one scrolling
// column, animates them, paints through an off-screen buffer and turns
// mouse and keyboard input into the items' events.
#pragma once

#include <map>
#include <memory>

#include "base/list.h"
#include "interfaces/panebar.h"
#include "items/panebar_pane.h"
#include "ui/alpha_image.h"
#include "ui/win_impl.h"

void free_pane(panebar_pane* pane);

struct panebar_layout {
  int32_t inset = 10;  // between the window's sides and the panes
  int32_t top = 10;    // above the first pane
  int32_t gap = 13;    // between panes
  double speed = 3.0;  // the animation's step factor
  int32_t step_ms = 10;
};

// Timers: the animation and the check that the mouse has left.
constexpr UINT_PTR PANEBAR_ANIMATION_TIMER = 1, PANEBAR_HOVER_TIMER = 2;
constexpr UINT PANEBAR_HOVER_MS = 400;

class panebar_cont : public win_impl {
 public:
  panebar_layout layout;
  _list_t<panebar_pane*, free_pane> panes;  // display order, owned
  _list_t<hilight_obj*, hilight_obj::free> hot_items;
  HWND parent = nullptr;
  int32_t scroll_pos = 0;
  uint8_t animating = 0;
  int32_t scroll_min = 0, scroll_max = 0;
  int32_t content_height = 0;
  std::unique_ptr<alpha_image_list> image_list;
  int32_t style_bits = 0;
  HWND prev_focus = nullptr;
  uint8_t keyboard_mode = 0;
  uint8_t mouse_focus = 0;
  uint8_t hover_armed = 0;
  int32_t width = 200;

  panebar_cont();
  ~panebar_cont() override;

  LRESULT process_message(UINT message, WPARAM wparam, LPARAM lparam) override;
  LRESULT on_create(CREATESTRUCTA* cs) override;
  LRESULT on_size(int w, int h, UINT type) override;
  LRESULT on_erase_bkgnd(HDC) override { return 1; }
  LRESULT on_paint() override;
  LRESULT on_mouse_move(POINT* pt) override;
  LRESULT on_lbutton_up(POINT* pt) override;
  LRESULT on_timer(UINT_PTR id) override;
  LRESULT on_set_focus(HWND losing) override;
  LRESULT on_kill_focus(HWND receiving) override;
  LRESULT on_get_dlg_code(MSG* msg) override;
  LRESULT on_vscroll(UINT code, int pos, HWND bar) override;
  LRESULT on_destroy() override;

  // Layout (flags RELAYOUT_*): the pass, then the scroll range, the timer
  // and the repaint the flags ask for; the flags.
  int relayout(int flags);
  // One pass over the panes; step 1 moves them one animation step.
  int layout_pass(int step);
  void animation_tick();
  // Moves the column by delta pixels within its limits.
  void scroll_by(int delta);

  // The pane of a handle this bar gave out, or null.
  panebar_pane* find_pane(WPARAM handle) const;
  _list_t<panebar_pane*, free_pane>::node* find_node(const panebar_pane* pane) const;
  void remove_hot(const hilight_obj* item);

 private:
  // The side bar's messages 1026-1053; false for any other message.
  bool api_message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);
  LRESULT pane_message(UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT toolbar_message(UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT style_message(UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT insert_pane(WPARAM before, const panebar_pane_info* info);
  void remove_pane(panebar_pane* pane);
  void set_image_list(const panebar_image_list* record);
  int client_height() const;
  void update_scroll_range(int flags, bool second_pass);
  void set_animation_timer(bool run);
  // Keyboard: focus walk (forward or backward) and Space.
  int move_focus(bool forward);
  int press_space();
  void bring_into_view(const panebar_pane* pane);
  int send_to_all(const event_base& e);
  void paint_background(HDC dc, int depth, int w, int h);

  // What 1035 and 1037 hand out: descriptions of the copies.
  panebar_image_list image_view_{};
  std::map<const void*, panebar_image_list> pane_views_;
};

// A side bar's copy of a client's image list; null when the record is
// unusable (sizes that overflow, pass the store limit, a count above the
// capacity, no pixels for its images) or the copy cannot be allocated.
std::unique_ptr<alpha_image_list> copy_image_list(const panebar_image_list* record);
