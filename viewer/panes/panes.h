// The frame's child windows: the rebar with its gradient, the toolbar with
// alpha icons, the splitter between the tree pane and the view side, the tab
// control with the two trees, the console tree, its label editor, the
// description bar and the view host. The main frame creates and owns them.
#pragma once

#include <commctrl.h>
#include <windows.h>

#include <memory>

#include "ui/alpha_image.h"
#include "ui/win_impl.h"

class main_frame;

class rebar_wnd : public win_impl {
 public:
  void set_band_child(HWND child) { band_child_ = child; }
  LRESULT on_erase_bkgnd(HDC dc) override;
  LRESULT on_size(int width, int height, UINT type) override;

 private:
  HWND band_child_ = nullptr;
};

// One rebar gradient pixel channel: white at the top left, the face colour
// toward the bottom right.
int rebar_gradient_channel(int x, int y, int width, int height, int face);

class toolbar_wnd : public win_impl {
 public:
  static constexpr int button_count = 9;
  bool create(HWND parent);
  LRESULT on_reflected_notify(NMHDR* header, int* handled) override;
  LRESULT on_help(HELPINFO* info) override;
  const alpha_image_list* images() const { return images_.get(); }

 private:
  std::unique_ptr<alpha_image_list> images_;
};

class splitter_wnd : public win_impl {
 public:
  static constexpr int bar_width = 7;
  static constexpr int initial_position = 200;

  void set_left_pane(HWND pane) { left_pane_ = pane; }
  void set_view(HWND view) { view_ = view; }
  void set_caption(HWND caption) { caption_ = caption; }
  bool set_bar_position(int x);
  int bar_position() const { return position_; }
  void show_caption(bool show);
  void show_left_pane(bool show);
  bool is_caption_shown() const { return caption_shown_; }
  bool is_left_pane_shown() const { return left_shown_; }
  RECT bar_rect() const;
  bool layout();

  void on_attach() override;
  LRESULT on_paint() override;
  LRESULT on_erase_bkgnd(HDC dc) override { return 1; }
  LRESULT on_size(int width, int height, UINT type) override;
  LRESULT on_lbutton_down(POINT* pt) override;
  LRESULT on_lbutton_up(POINT* pt) override;
  LRESULT on_mouse_move(POINT* pt) override;
  LRESULT on_set_cursor(UINT mouse_message, UINT hit_test) override;

 private:
  bool position_fits(int x) const;
  int anchor_ = 0;
  int position_ = initial_position;
  int drag_start_ = initial_position;
  HWND left_pane_ = nullptr, view_ = nullptr, caption_ = nullptr;
  bool dragging_ = false, caption_shown_ = true, left_shown_ = true;
};

class tab_ctrl : public win_impl {
 public:
  void add_page(HWND page, const char* text, int index);
  HWND current_page() const;
  bool select_page(int index);
  bool layout();
  void set_notify_target(main_frame* frame) { target_ = frame; }
  // Ctrl+Tab inside the control: the other page; true when consumed.
  virtual bool filter_key(const MSG* msg);

  void on_attach() override;
  LRESULT on_notify(int control_id, NMHDR* header) override;
  LRESULT on_reflected_notify(NMHDR* header, int* handled) override;
  LRESULT on_set_focus(HWND losing) override;
  LRESULT on_size(int width, int height, UINT type) override;
  LRESULT on_destroy() override;

 private:
  void switch_to(int index);
  main_frame* target_ = nullptr;
  bool destroyed_ = false;
};

class editor_box : public win_impl {
 public:
  LRESULT on_get_dlg_code(MSG* msg) override;
  LRESULT on_key_down(UINT vkey) override;
};

// Custom draw of a tree whose icons come from an alpha image list: after
// each item paints, its image is drawn centred in the icon_box-wide box
// left of its text (halved when the box is smaller than the image).
LRESULT draw_tree_alpha_icon(HWND tree, const alpha_image_list* images, NMTVCUSTOMDRAW* draw);

class tree_ctrl : public win_impl {
 public:
  static constexpr UINT message_1725 = WM_USER + 701;
  static constexpr int icon_box = 22;

  void set_images(const alpha_image_list* images) { images_ = images; }
  void set_owner(main_frame* frame) { owner_ = frame; }
  bool is_editing() const { return editing_; }

  void on_attach() override;
  LRESULT process_message(UINT message, WPARAM wparam, LPARAM lparam) override;
  LRESULT on_reflected_notify(NMHDR* header, int* handled) override;
  LRESULT on_context_menu(POINT* pt) override;
  LRESULT on_help(HELPINFO* info) override;

 private:
  LRESULT custom_draw(NMTVCUSTOMDRAW* draw);
  LRESULT begin_edit();
  LRESULT end_edit(const char* text_or_null);
  editor_box editor_;
  const alpha_image_list* images_ = nullptr;
  main_frame* owner_ = nullptr;
  bool editing_ = false;
};

class description_bar : public win_impl {
 public:
  void on_attach() override;
};

class data_view : public win_impl {
 public:
  void set_frame(main_frame* frame) { frame_ = frame; }
  void on_attach() override;
  LRESULT on_size(int width, int height, UINT type) override;
  LRESULT on_erase_bkgnd(HDC dc) override;
  LRESULT on_set_focus(HWND losing) override;

 private:
  main_frame* frame_ = nullptr;
};

// SetWindowLongA(window, index, (old | set) & ~clear).
void set_window_style_bits(HWND window, int index, LONG set, LONG clear);
bool is_window_or_descendant(HWND window, HWND other);
bool is_item_expanded(HWND tree, HTREEITEM item);
