// header_tree_ctrl: a tree view with a column header over its rows. The
// header (control 101, a window of the dialog stacked above the tree) sits
// in the top of the tree's non-client area, which grows by its height;
// hit tests there are transparent so that the header takes the mouse.
#pragma once

#include <windows.h>

#include "ui/win_impl.h"

class header_tree_ctrl : public win_impl {
 public:
  static constexpr int kHeaderId = 101;

  // Subclasses the tree and puts the header with its two columns over it:
  // the first as wide as the client area less 83, the second 80.
  bool attach_with_header(HWND tree, const char* first, const char* second);
  // The left and right edges of a column in the tree's client coordinates;
  // false without a header or column.
  bool column_edges(int column, int& left, int& right) const;
  HWND header() const { return header_window; }

  LRESULT process_message(UINT message, WPARAM wparam, LPARAM lparam) override;

  // The header window's object: its column tracking repaints the tree from
  // the tracked column's left edge.
  class tree_header_ctrl : public win_impl {
   public:
    explicit tree_header_ctrl(header_tree_ctrl& owner) : owner(owner) {}
    LRESULT on_reflected_notify(NMHDR* header, int* handled) override;

   private:
    header_tree_ctrl& owner;
  };

 private:
  void place_header();
  void repaint_from(int column);
  tree_header_ctrl header_object{*this};
  HWND header_window = nullptr;
  int header_height = 0;
};
