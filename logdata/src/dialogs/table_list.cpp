// The per-table cleanup list: its cells, check boxes, keyboard and painting.
#include "dialogs/table_list.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dialogs/editor_box.h"
#include <commctrl.h>
#include <windows.h>

namespace {

// Left and top edges count as inside, right and bottom do not, so a box from 103 to 114 takes the
// 11 pixels 103 to 113.
bool inside(const RECT& r, POINT pt) { return pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom; }

bool is_value_column(int column) { return column == TABLE_COLUMN_DAYS || column == TABLE_COLUMN_RECORDS; }

}  // namespace

// Days of 500 become 366 and records of 20 become 1000; for another column the value stays
// untouched.
bool clamp_table_value(int column, int& value) {
  int low, high;
  if (column == TABLE_COLUMN_DAYS) {
    low = TABLE_DAYS_MIN;
    high = TABLE_DAYS_MAX;
  } else if (column == TABLE_COLUMN_RECORDS) {
    low = TABLE_RECORDS_MIN;
    high = TABLE_RECORDS_MAX;
  } else {
    return false;
  }
  if (value < low) value = low;
  if (value > high) value = high;
  return true;
}

// Covers a list whose on_destroy never ran; that method clears the handle, so the images are not
// freed twice.
table_list::~table_list() {
  if (boxes_) ImageList_Destroy(boxes_);
}

// The guard keeps a repeated attach from leaking the first image list. The call also receives
// image_of_state_, the table by which custom_draw turns a check state into an image index.
void table_list::on_attach() {
  check_list_ctrl::on_attach();
  if (boxes_) return;
  // Our own copy of the check images: the boxes sit at the left of a cell.
  boxes_ = create_check_images(image_of_state_);
}

LRESULT table_list::on_destroy() {
  if (boxes_) ImageList_Destroy(boxes_);
  boxes_ = nullptr;
  return check_list_ctrl::on_destroy();
}

LRESULT table_list::process_message(UINT message, WPARAM wparam, LPARAM lparam) {
  // The text lives in a local buffer of editor_box::commit, so it is valid only while this message
  // is being handled.
  if (message == TABLE_LIST_COMMIT) return commit(reinterpret_cast<const char*>(wparam));
  return check_list_ctrl::process_message(message, wparam, lparam);
}

// A negative column asks for the whole row. Both messages read their request from the rectangle
// they later fill: left holds the LVIR code and, for a cell, top holds the column.
RECT table_list::cell_rect(int row, int column) {
  RECT r = {};
  if (column < 0) {
    r.left = LVIR_BOUNDS;
    SendMessageA(window, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&r));
  } else {
    r.top = column;
    r.left = LVIR_LABEL;
    SendMessageA(window, LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(&r));
  }
  return r;
}

// The box is 11 by 11 pixels, 3 in from the cell's left and centred by height. A cell with left
// 100, top 20 and bottom 37 has its centre at 28, which gives a box from 103,23 to 114,34.
RECT table_list::check_box_rect(int row, int column) {
  RECT cell = cell_rect(row, column);
  const int centre = (cell.top + cell.bottom) / 2;
  return RECT{cell.left + 3, centre - 5, cell.left + 14, centre + 6};
}

bool table_list::in_value_area(int row, int column, POINT pt) {
  RECT cell = cell_rect(row, column);
  RECT box = check_box_rect(row, column);
  return inside(RECT{box.right + 1, cell.top, cell.right, cell.bottom}, pt);
}

// A negative row means there is no cell, as with edit_row before the first edit.
void table_list::repaint_cell(int row, int column) {
  if (row < 0) return;
  RECT r = cell_rect(row, column);
  InvalidateRect(window, &r, TRUE);
}

void table_list::repaint_row(int row) { repaint_cell(row, -1); }

// Both the cell left and the cell entered must be invalidated, because custom_draw picks the
// highlight by comparing each cell with these two fields.
void table_list::set_current_cell(int row, int column) {
  if (row == current_row && column == current_column) return;
  repaint_cell(current_row, current_column);
  current_row = row;
  current_column = column;
  repaint_cell(current_row, current_column);
}

// The row's item data travels with the notice, so the parent can tell which entry changed without
// relying on its position. The record is on the stack and must not be kept after the call.
void table_list::notify_change(int row, int column, int state) {
  LVITEMA item = {};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  SendMessageA(window, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  const int id = GetDlgCtrlID(window);
  check_list_notify record = {};
  record.header.hwndFrom = window;
  record.header.idFrom = static_cast<UINT_PTR>(id);
  record.header.code = CHECK_LIST_CHANGED;
  record.row = row;
  record.subitem = column;
  record.state = state;
  record.item_data = item.lParam;
  SendMessageA(GetParent(window), WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&record));
}

// The new state is stored before the parent is told, so a handler that reads the check sees the
// new value.
void table_list::toggle(int row, int column, int state) {
  set_check(row, column, state);
  repaint_cell(row, column);
  notify_change(row, column, state);
}

LRESULT table_list::on_lbutton_down(POINT* pt) {
  LVHITTESTINFO hit = {};
  hit.pt = *pt;
  SendMessageA(window, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  if (hit.iItem < 0) return default_proc();
  const int row = hit.iItem;
  const int column = hit.iSubItem;
  // A click in column 0 moves only the row, which keeps the current column at 1 or above.
  set_current_cell(row, column > 0 ? column : current_column);

  const int state = get_check(row, column);
  if (state < 0 || !inside(check_box_rect(row, column), *pt)) return default_proc();
  const bool selected = SendMessageA(window, LVM_GETITEMSTATE, row, LVIS_SELECTED) & LVIS_SELECTED;
  if (selected) {
    // The clicked cell decides for every selected row; the list view never sees the press.
    LVITEMA focus = {};
    // The press is not passed on in this branch, so the focus has to be moved to the clicked row
    // by hand.
    focus.state = focus.stateMask = LVIS_FOCUSED | LVIS_SELECTED;
    SendMessageA(window, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&focus));
    // With rows on, off and off selected, a click on the first turns all three off; a click on the
    // second turns all three on.
    const int next = state == CHECK_OFF ? CHECK_ON : CHECK_OFF;
    for (int r = -1; (r = static_cast<int>(SendMessageA(window, LVM_GETNEXTITEM, r, LVNI_SELECTED))) >= 0;)
      if (get_check(r, column) <= CHECK_ON) toggle(r, column, next);
    return 0;
  }
  // On an unselected row only its own box changes, and the list view then handles the press as
  // usual. States above CHECK_ON are left as they are.
  if (state <= CHECK_ON) toggle(row, column, state == CHECK_OFF ? CHECK_ON : CHECK_OFF);
  return default_proc();
}

// The first press of the double click has already made this the current cell through
// on_lbutton_down, and that is the cell edit_cell opens. A double click on the check box does not
// start an edit.
LRESULT table_list::on_lbutton_dblclk(POINT* pt) {
  LRESULT result = default_proc();
  LVHITTESTINFO hit = {};
  hit.pt = *pt;
  SendMessageA(window, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  if (hit.iItem >= 0 && hit.iSubItem > 0 && in_value_area(hit.iItem, hit.iSubItem, *pt)) edit_cell(-1);
  return result;
}

// The arrows move the current cell and still reach the list view, so its own focus row follows.
// The editor also forwards Up and Down here after committing.
LRESULT table_list::on_key_down(UINT vkey) {
  HWND header = reinterpret_cast<HWND>(SendMessageA(window, LVM_GETHEADER, 0, 0));
  const int columns = header ? static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
  const int rows = static_cast<int>(SendMessageA(window, LVM_GETITEMCOUNT, 0, 0));
  switch (vkey) {
    case VK_LEFT:
      if (current_column > 1) set_current_cell(current_row, current_column - 1);
      break;
    case VK_UP:
      if (current_row > 0) set_current_cell(current_row - 1, current_column);
      break;
    case VK_RIGHT:
      if (current_column < columns - 1) set_current_cell(current_row, current_column + 1);
      break;
    case VK_DOWN:
      if (current_row < rows - 1) set_current_cell(current_row + 1, current_column);
      break;
    case VK_F2:
      edit_cell(-1);
      return 0;
    default: break;
  }
  return default_proc();
}

LRESULT table_list::on_char(UINT ch) {
  if (ch == ' ') {
    if (is_value_column(current_column)) {
      const int state = get_check(current_row, current_column);
      if (state == CHECK_OFF || state == CHECK_ON) {
        set_check(current_row, current_column, state == CHECK_OFF ? CHECK_ON : CHECK_OFF);
        repaint_row(current_row);
      }
    }
    return 0;
  }
  if (ch >= '0' && ch <= '9') {
    // The digit is handed to edit_cell, which replays it into the new editor so the first
    // keystroke is not lost.
    edit_cell(static_cast<int>(ch));
    return default_proc();
  }
  return default_proc();
}

void table_list::edit_cell(int first_char) {
  // A limit that is switched off is drawn grey and cannot be edited until its box is ticked.
  if (!is_value_column(current_column) || get_check(current_row, current_column) == CHECK_OFF) return;
  RECT r = cell_rect(current_row, current_column);
  r.left += 1;
  r.right -= 1;
  r.bottom -= 1;
  // Freed by the framework once its window is gone.
  auto* editor = new editor_box;
  editor->delete_after_destroy = 1;
  // Without a window the framework's release on destruction never happens, so the object is
  // deleted here.
  if (!editor->create(WS_CHILD | WS_VISIBLE | ES_RIGHT | ES_AUTOHSCROLL, r, "", window, nullptr, "EDIT")) {
    delete editor;
    return;
  }
  HWND edit = editor->window;
  SendMessageA(edit, WM_SETFONT, SendMessageA(window, WM_GETFONT, 0, 0), 0);
  char text[255] = {};
  LVITEMA item = {};
  item.iSubItem = current_column;
  item.pszText = text;
  item.cchTextMax = 255;
  SendMessageA(window, LVM_GETITEMTEXTA, current_row, reinterpret_cast<LPARAM>(&item));
  SetWindowTextA(edit, text);
  // Selecting the old number first lets the typed digit replace it: 30 followed by a 7 gives 7,
  // not 307.
  SendMessageA(edit, EM_SETSEL, 0, -1);
  if (first_char >= 0) SendMessageA(edit, WM_CHAR, static_cast<WPARAM>(first_char), 1);
  SetFocus(edit);
  // The edited cell is remembered separately because a click elsewhere moves the current cell
  // before the editor loses the focus and commits.
  edit_row = current_row;
  edit_column = current_column;
}

// Null cancels and counts as unchanged. Text without a leading number reads as 0 and is raised to
// the column's minimum, so an empty days cell becomes 1. Typing 400 days stores 366 and answers 0,
// which tells the editor that its value was altered.
LRESULT table_list::commit(const char* text) {
  if (!text) {
    repaint_cell(edit_row, edit_column);
    return 1;
  }
  int value = atoi(text);
  const int typed = value;
  if (!clamp_table_value(edit_column, value)) {
    repaint_cell(edit_row, edit_column);
    return 0;
  }
  char number[16];
  snprintf(number, sizeof number, "%d", value);
  LVITEMA item = {};
  item.iSubItem = edit_column;
  item.pszText = number;
  SendMessageA(window, LVM_SETITEMTEXTA, edit_row, reinterpret_cast<LPARAM>(&item));
  repaint_cell(edit_row, edit_column);
  return value == typed ? 1 : 0;
}

LRESULT table_list::custom_draw(NMLVCUSTOMDRAW* draw) {
  const DWORD stage = draw->nmcd.dwDrawStage;
  // One flag serves both stages, since the item and subitem requests share the same value in the
  // common controls.
  if (stage == CDDS_PREPAINT || stage == CDDS_ITEMPREPAINT) return CDRF_NOTIFYSUBITEMDRAW;
  const int row = static_cast<int>(draw->nmcd.dwItemSpec);
  const int column = draw->iSubItem;
  if (stage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM)) {
    const bool disabled = !IsWindowEnabled(window);
    const bool is_current = row == current_row && column == current_column;
    const bool greyed = is_value_column(column) && get_check(row, column) == CHECK_OFF;
    draw->clrText = GetSysColor(disabled || greyed ? COLOR_GRAYTEXT
                                : is_current       ? COLOR_HIGHLIGHTTEXT
                                                   : COLOR_WINDOWTEXT);
    draw->clrTextBk = GetSysColor(disabled ? COLOR_BTNFACE : is_current ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    // The check box must be drawn after the cell's own background and text, or they would cover
    // it.
    return CDRF_NOTIFYPOSTPAINT;
  }
  if (stage == (CDDS_ITEMPOSTPAINT | CDDS_SUBITEM)) {
    const int state = get_check(row, column);
    // The table has four entries, and -1 marks a state without an image.
    if (state < 0 || state > 3 || image_of_state_[state] < 0) return 0;
    RECT box = check_box_rect(row, column);
    ImageList_DrawEx(boxes_, image_of_state_[state], draw->nmcd.hdc, box.left, box.top, 11, 11,
                     GetSysColor(COLOR_WINDOW), CLR_NONE, ILD_NORMAL);
    return 0;
  }
  return 0;
}

LRESULT table_list::on_reflected_notify(NMHDR* header, int* handled) {
  if (!header || header->hwndFrom != window) return 0;
  switch (header->code) {
    case NM_CUSTOMDRAW:
      *handled = 1;
      return custom_draw(reinterpret_cast<NMLVCUSTOMDRAW*>(header));
    case CHECK_LIST_CHANGED:
      repaint_row(current_row);
      return 0;
    case NM_CLICK:
    // The box was already switched on the button press, so a click needs no further action.
    case NM_DBLCLK: *handled = 1; return 0;
    default: return 0;
  }
}
