// The per-table cleanup list: a check list whose value cells (days, records)
// carry a check box at their left and a number edited in place, with a
// current cell that the keyboard moves.
#pragma once

#include "ui/check_list_ctrl.h"

// Editor to list: commit an edit (wparam: the text, or null to cancel).
constexpr UINT TABLE_LIST_COMMIT = 1801;

// The value columns and their ranges.
constexpr int TABLE_COLUMN_DAYS = 2;
constexpr int TABLE_COLUMN_RECORDS = 3;
constexpr int TABLE_DAYS_MIN = 1;
constexpr int TABLE_DAYS_MAX = 366;
constexpr int TABLE_RECORDS_MIN = 1000;
constexpr int TABLE_RECORDS_MAX = 10000000;

class table_list : public check_list_ctrl {
 public:
  ~table_list() override;

  LRESULT process_message(UINT message, WPARAM wparam, LPARAM lparam) override;
  void on_attach() override;
  LRESULT on_destroy() override;
  LRESULT on_lbutton_down(POINT* pt) override;
  LRESULT on_lbutton_dblclk(POINT* pt) override;
  LRESULT on_key_down(UINT vkey) override;
  LRESULT on_char(UINT ch) override;
  LRESULT on_reflected_notify(NMHDR* header, int* handled) override;

  void set_current_cell(int row, int column);
  // Opens the cell editor on the current cell; first_char < 0 for none.
  void edit_cell(int first_char);

  int current_row = 0;
  int current_column = 1;  // column 0 is never current
  int edit_row = -1;
  int edit_column = -1;

 private:
  RECT cell_rect(int row, int column);
  RECT check_box_rect(int row, int column);
  bool in_value_area(int row, int column, POINT pt);
  void repaint_cell(int row, int column);
  void repaint_row(int row);
  void toggle(int row, int column, int state);
  void notify_change(int row, int column, int state);
  LRESULT commit(const char* text);
  LRESULT custom_draw(NMLVCUSTOMDRAW* draw);

  HIMAGELIST boxes_ = nullptr;
  int image_of_state_[4] = {-1, -1, -1, -1};
};

// Forces a value typed into a value column into the column's range; false
// for a column that holds no value.
bool clamp_table_value(int column, int& value);
