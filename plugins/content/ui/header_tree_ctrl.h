// header_tree_ctrl: a tree view with a column header over its rows. The
// header (control 101, a window of the dialog stacked above the tree) sits
// in the top of the tree's non-client area, which grows by its height;
// hit tests there are transparent so that the header takes the mouse. The
// tree paints each row's cells after the row, asking get_cell for their
// texts and colours, and scrolls sideways as far as the header's columns
// reach. Used by host_config_ctrl.
#pragma once

#include <string>

#include <commctrl.h>
#include <windows.h>

#include "ui/win_impl.h"

class header_tree_ctrl : public win_impl {
 public:
  static constexpr int kHeaderId = 101;

  ~header_tree_ctrl() override;
  // Subclasses the tree and puts the header with its two columns over it:
  // the first as wide as the client area less 83, the second 80.
  bool attach_with_header(HWND tree, const char* first, const char* second);
  // The left and right edges of a column in the tree's client coordinates,
  // scrolling included; false without a header or column.
  bool column_edges(int column, int& left, int& right) const;
  HWND header() const { return header_window; }
  // How far the rows are scrolled sideways.
  int scroll_position() const;

  // One cell of a row: its text and colours, the row's own when the cell
  // sets none.
  struct cell {
    std::string text = "??????";
    COLORREF text_colour;
    COLORREF background;
  };
  // The cell of the item whose data is given, in a column; the request is
  // the row's drawing notification.
  virtual void get_cell(const NMTVCUSTOMDRAW& request, LPARAM data, int column, cell& out);

  LRESULT process_message(UINT message, WPARAM wparam, LPARAM lparam) override;
  LRESULT on_reflected_notify(NMHDR* header, int* handled) override;
  LRESULT on_destroy() override;

  // The header window's object: its column tracking sets the range again
  // and repaints the tree from the tracked column's left edge.
  class tree_header_ctrl : public win_impl {
   public:
    explicit tree_header_ctrl(header_tree_ctrl& owner) : owner(owner) {}
    LRESULT process_message(UINT message, WPARAM wparam, LPARAM lparam) override;
    LRESULT on_reflected_notify(NMHDR* header, int* handled) override;

   private:
    header_tree_ctrl& owner;
  };

 private:
  void make_fonts();
  void place_header();
  void update_range();
  void repaint_from(int column);
  void paint_cells(NMTVCUSTOMDRAW* draw);
  // Selects the item under a client point; false over no item.
  bool select_at(LPARAM point);
  tree_header_ctrl header_object{*this};
  HWND header_window = nullptr;
  int header_height = 0;
  HFONT normal_font = nullptr;
  HFONT bold_font = nullptr;
};
