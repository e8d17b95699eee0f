// A report-style list view with check-box columns: each cell of a check
// column holds a small state drawn as an 11 x 11 box through custom draw,
// toggled by mouse clicks and the space key, reported to the parent.
#pragma once

#include <vector>

#include <commctrl.h>

#include "ui/win_impl.h"

// The parent's private messages to the control.
constexpr UINT CHECK_LIST_ADD_COLUMN = 1124;  // wparam: subitem
constexpr UINT CHECK_LIST_SET_CHECK = 1125;   // wparam: row << 16 | subitem, lparam: state
constexpr UINT CHECK_LIST_GET_CHECK = 1126;   // wparam: row << 16 | subitem

// Cell states (the index of the image drawn).
constexpr unsigned char CHECK_OFF = 0;
constexpr unsigned char CHECK_ON = 1;
constexpr unsigned char CHECK_UNAVAILABLE = 2;  // hatched grey; the user cannot toggle it
constexpr unsigned char CHECK_HIDDEN = 3;       // nothing drawn

// Bitmaps of the states, 11 x 11 with magenta as the transparent colour. A
// module using the control names base/ui/res/check_on.bmp, check_off.bmp and
// check_na.bmp under these ids in its resource script (see tests/ui_tests.rc).
constexpr int IDB_CHECK_LIST_ON = 167;
constexpr int IDB_CHECK_LIST_OFF = 168;
constexpr int IDB_CHECK_LIST_UNAVAILABLE = 169;

// A new 11 x 11 image list of the state bitmaps from the module's
// resources; image_of_state[s] receives the image of state s (CHECK_OFF,
// CHECK_ON, CHECK_UNAVAILABLE) and stays untouched where the module lacks
// that bitmap, so the other states keep their images.
HIMAGELIST create_check_images(int* image_of_state);

// WM_NOTIFY code of a change made by the user.
constexpr UINT CHECK_LIST_CHANGED = static_cast<UINT>(-200);

struct check_list_notify {
  NMHDR header;  // the list view, its control id, CHECK_LIST_CHANGED
  int row;
  int subitem;
  int state;
  LPARAM item_data;  // lParam of the row's list-view item
};

// The list-view control class of the framework; adds nothing of its own.
class list_ctrl : public win_impl {};

class check_list_ctrl : public list_ctrl {
 public:
  ~check_list_ctrl() override;

  LRESULT process_message(UINT message, WPARAM wparam, LPARAM lparam) override;
  void on_attach() override;
  LRESULT on_destroy() override;
  LRESULT on_lbutton_down(POINT* pt) override;
  LRESULT on_lbutton_dblclk(POINT* pt) override;
  LRESULT on_char(UINT ch) override;
  LRESULT on_reflected_notify(NMHDR* header, int* handled) override;

  virtual int add_check_column(int subitem);
  // 1, or 0 when the subitem is not a check column; no notification.
  virtual int set_check(int row, int subitem, int state);
  // The state, or -1 when the subitem is not a check column.
  virtual int get_check(int row, int subitem);

 private:
  struct check_column {
    std::vector<unsigned char> states;  // one per row, grown before any access
    int subitem;
    unsigned char& at(int row);
  };

  check_column* find_column(int subitem);
  void store(check_column& column, int row, unsigned char state);
  void notify_change(int row, int subitem, int state);
  void draw_cell(HDC dc, int row, int subitem, unsigned char state);

  HIMAGELIST images_ = nullptr;
  int image_of_state_[4] = {-1, -1, -1, -1};
  int control_id_ = 0;
  std::vector<check_column> columns_;
};
