// The strip above a log grid: a flat text toolbar with "Refresh" and, by
// the node's kind, the filter commands, whose images the bar draws itself
// and whose commands it posts to the grid's window.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include <commctrl.h>

#include "ui/alpha_image.h"
#include "ui/win_impl.h"

// The toolbar inside the bar: the default procedure, and context help.
class grid_toolbar : public win_impl {
 public:
  LRESULT on_help(HELPINFO* info) override;
};

// Node kinds, which choose the buttons.
namespace header_kind {
constexpr int may_filter = 0;  // "CanAddFilter"
constexpr int user_filter = 1;  // "IsFilter"
constexpr int plain = 2;
}  // namespace header_kind

class grid_header : public win_impl {
 public:
  static constexpr int toolbar_id = 1002;

  grid_header();
  ~grid_header() override;

  LRESULT on_create(CREATESTRUCTA* cs) override;
  LRESULT on_size(int width, int height, UINT size_type) override;
  LRESULT on_command(WPARAM wparam) override;
  LRESULT on_notify(int control_id, NMHDR* header) override;
  LRESULT on_erase_bkgnd(HDC hdc) override;
  LRESULT on_set_cursor(UINT mouse_message, UINT hit_test) override;

  void set_kind(int kind) { kind_ = kind; }
  int kind() const { return kind_; }
  void set_target(HWND target) { target_ = target; }
  SIZE get_toolbar_size() const;
  // The height (and width) the view gives the bar.
  SIZE get_bar_size() const;
  void enable_add_filter(bool on) { enable(31000, on); }
  void enable_refresh(bool on) { enable(10021, on); }
  void enable_edit_remove(bool on) {
    enable(31001, on);
    enable(31002, on);
  }
  HWND toolbar() const { return toolbar_.window; }

 private:
  void enable(int command, bool on);
  void add_buttons();
  void load_images();
  LRESULT draw_button_image(NMTBCUSTOMDRAW* draw);

  grid_toolbar toolbar_;
  std::unique_ptr<alpha_image_list> images_;
  HWND target_ = nullptr;
  int kind_ = header_kind::plain;
  char texts_[4][256] = {};
};
