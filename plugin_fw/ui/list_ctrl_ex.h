// list_ctrl_ex: a report-mode list view whose selection is one cell, drawn
// by the control itself, moved with the arrow keys and copied to the
// clipboard with Ctrl+C or Ctrl+Insert. The statistics pane's counter list.
#pragma once

#include <commctrl.h>
#include <windows.h>

#include "ui/check_list_ctrl.h"

class list_ctrl_ex : public list_ctrl {
 public:
  LRESULT on_lbutton_down(POINT* pt) override;
  LRESULT on_rbutton_down(POINT* pt) override;
  LRESULT on_key_down(UINT vkey) override;
  // WM_NOTIFY of the list's own children (its header) goes on to the parent.
  LRESULT on_notify(int control_id, NMHDR* header) override;
  LRESULT on_set_focus(HWND losing) override;
  LRESULT on_kill_focus(HWND receiving) override;
  // Custom draw, item changes and deletions that the parent reflects.
  LRESULT on_reflected_notify(NMHDR* header, int* handled) override;
  // With a context menu: the menu at the mouse, or under the current cell
  // when the keyboard asks.
  LRESULT on_context_menu(POINT* pt) override;

  virtual void draw_cell(NMLVCUSTOMDRAW* draw);
  virtual UINT get_cell_format(int column);
  virtual COLORREF get_text_color(bool selected, int row, int column);
  virtual COLORREF get_back_color(bool selected, int row, int column);

  // The label rectangle of a cell; for column -1 the whole item.
  RECT get_item_rect(int row, int column);
  void invalidate_cell(int row, int column);
  // The menu that WM_CONTEXTMENU shows; its commands go to owner.
  void set_context_menu(HMENU menu, HWND owner);

  int row = 0;
  int column = 0;  // -1: the whole row
  HMENU context_menu = nullptr;
  HWND menu_owner = nullptr;

 private:
  void move_to(int new_row, int new_column);
  void hit_cell(POINT pt);
  void copy_current_cell();
};
