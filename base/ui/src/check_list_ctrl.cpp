#include "ui/check_list_ctrl.h"

#include <commctrl.h>

#include "base/module.h"

namespace {

constexpr COLORREF kMagenta = RGB(255, 0, 255);

HBITMAP load_check_bitmap(int id) {
  module* m = get_module();
  if (!m) return nullptr;
  HBITMAP bitmap = LoadBitmapA(m->resource_instance, MAKEINTRESOURCEA(id));
  if (!bitmap && m->window_instance) bitmap = LoadBitmapA(m->window_instance, MAKEINTRESOURCEA(id));
  return bitmap;
}

}  // namespace

unsigned char& check_list_ctrl::check_column::at(int row) {
  if (static_cast<size_t>(row) >= states.size()) {
    size_t grown = (static_cast<size_t>(row) / 100 + 1) * 100;  // growth step 100
    states.resize(grown, CHECK_OFF);
  }
  return states[row];
}

check_list_ctrl::~check_list_ctrl() {
  if (images_) ImageList_Destroy(images_);
}

HIMAGELIST create_check_images(int* image_of_state) {
  HIMAGELIST images = ImageList_Create(11, 11, ILC_MASK | ILC_COLOR4, 3, 3);
  const int bitmaps[] = {IDB_CHECK_LIST_OFF, IDB_CHECK_LIST_ON, IDB_CHECK_LIST_UNAVAILABLE};
  for (int state = 0; state < 3; ++state) {
    if (HBITMAP bitmap = load_check_bitmap(bitmaps[state])) {
      image_of_state[state] = ImageList_AddMasked(images, bitmap, kMagenta);
      DeleteObject(bitmap);
    }
  }
  return images;
}

void check_list_ctrl::on_attach() {
  control_id_ = GetDlgCtrlID(window);
  if (images_) return;
  images_ = create_check_images(image_of_state_);  // CHECK_HIDDEN keeps no image
}

LRESULT check_list_ctrl::process_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case CHECK_LIST_ADD_COLUMN: return add_check_column(static_cast<int>(wparam));
    case CHECK_LIST_SET_CHECK:
      return set_check(HIWORD(wparam), LOWORD(wparam), static_cast<int>(lparam));
    case CHECK_LIST_GET_CHECK: return get_check(HIWORD(wparam), LOWORD(wparam));
    default: return win_impl::process_message(message, wparam, lparam);
  }
}

int check_list_ctrl::add_check_column(int subitem) {
  columns_.push_back(check_column{{}, subitem});
  return 1;
}

check_list_ctrl::check_column* check_list_ctrl::find_column(int subitem) {
  for (check_column& c : columns_)
    if (c.subitem == subitem) return &c;  // the first one added wins
  return nullptr;
}

void check_list_ctrl::store(check_column& column, int row, unsigned char state) {
  column.at(row) = state;
  RECT cell = {};
  cell.top = column.subitem;
  cell.left = LVIR_BOUNDS;
  if (SendMessageA(window, LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(&cell)))
    InvalidateRect(window, &cell, TRUE);
}

int check_list_ctrl::set_check(int row, int subitem, int state) {
  check_column* column = find_column(subitem);
  if (!column || row < 0) return 0;
  store(*column, row, static_cast<unsigned char>(state));
  return 1;
}

int check_list_ctrl::get_check(int row, int subitem) {
  check_column* column = find_column(subitem);
  if (!column || row < 0) return -1;
  return column->at(row);
}

void check_list_ctrl::notify_change(int row, int subitem, int state) {
  LVITEMA item = {};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  SendMessageA(window, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  check_list_notify record = {};
  record.header.hwndFrom = window;
  record.header.idFrom = static_cast<UINT_PTR>(control_id_);
  record.header.code = CHECK_LIST_CHANGED;
  record.row = row;
  record.subitem = subitem;
  record.state = state;
  record.item_data = item.lParam;
  SendMessageA(GetParent(window), WM_NOTIFY, static_cast<WPARAM>(control_id_), reinterpret_cast<LPARAM>(&record));
}

LRESULT check_list_ctrl::on_lbutton_down(POINT* pt) {
  LVHITTESTINFO hit = {};
  hit.pt = *pt;
  SendMessageA(window, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  check_column* column = hit.iItem >= 0 ? find_column(hit.iSubItem) : nullptr;
  if (!column) return default_proc();

  const int row = hit.iItem;
  const unsigned char s = column->at(row);
  const bool selected = SendMessageA(window, LVM_GETITEMSTATE, row, LVIS_SELECTED) & LVIS_SELECTED;
  const unsigned char next = s == CHECK_OFF ? CHECK_ON : CHECK_OFF;
  if (selected) {
    // The clicked cell decides for every selected row; the list view never sees the click.
    LVITEMA state = {};
    state.state = state.stateMask = LVIS_FOCUSED | LVIS_SELECTED;
    SendMessageA(window, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
    for (int r = -1; (r = static_cast<int>(SendMessageA(window, LVM_GETNEXTITEM, r, LVNI_SELECTED))) >= 0;) {
      if (column->at(r) >= CHECK_UNAVAILABLE) continue;
      store(*column, r, next);
      notify_change(r, column->subitem, next);
    }
    return 1;
  }
  if (s < CHECK_UNAVAILABLE) {
    store(*column, row, next);
    notify_change(row, column->subitem, next);
  }
  return default_proc();  // the list view selects the row
}

LRESULT check_list_ctrl::on_lbutton_dblclk(POINT* pt) { return on_lbutton_down(pt); }

LRESULT check_list_ctrl::on_char(UINT ch) {
  if (ch != ' ') return default_proc();
  if (SendMessageA(window, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED) < 0) return 0;
  int decided = -1;  // the first toggleable cell decides for the whole key press
  for (int r = -1; (r = static_cast<int>(SendMessageA(window, LVM_GETNEXTITEM, r, LVNI_SELECTED))) >= 0;) {
    for (check_column& column : columns_) {
      unsigned char s = column.at(r);
      if (s >= CHECK_UNAVAILABLE) continue;
      if (decided < 0) decided = s == CHECK_OFF ? CHECK_ON : CHECK_OFF;
      store(column, r, static_cast<unsigned char>(decided));
      notify_change(r, column.subitem, decided);
    }
  }
  return 1;
}

void check_list_ctrl::draw_cell(HDC dc, int row, int subitem, unsigned char state) {
  int image = state < 4 ? image_of_state_[state] : -1;
  if (image < 0) return;
  RECT r = {};
  int x, y;
  if (subitem == 0) {
    r.left = LVIR_BOUNDS;
    SendMessageA(window, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&r));
    x = r.left + (r.bottom - r.top) / 2 - 1;
  } else {
    r.top = subitem;
    r.left = LVIR_BOUNDS;
    SendMessageA(window, LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(&r));
    x = (r.left + r.right) / 2 - 5;
  }
  y = (r.top + r.bottom) / 2 - 5;
  ImageList_DrawEx(images_, image, dc, x, y, 11, 11, GetSysColor(COLOR_WINDOW), CLR_NONE, ILD_NORMAL);
}

LRESULT check_list_ctrl::on_reflected_notify(NMHDR* header, int* handled) {
  if (!header || static_cast<int>(header->idFrom) != control_id_) return 0;
  switch (header->code) {
    case NM_CUSTOMDRAW: {
      *handled = 1;
      auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
      const DWORD stage = draw->nmcd.dwDrawStage;
      if (stage == CDDS_PREPAINT || stage == CDDS_ITEMPREPAINT) return CDRF_NOTIFYITEMDRAW;
      if (stage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM)) return CDRF_NOTIFYPOSTPAINT;
      if (stage == (CDDS_ITEMPOSTPAINT | CDDS_SUBITEM)) {
        check_column* column = find_column(draw->iSubItem);
        if (!column) return 0;
        const int row = static_cast<int>(draw->nmcd.dwItemSpec);
        draw_cell(draw->nmcd.hdc, row, draw->iSubItem, column->at(row));
        return CDRF_SKIPDEFAULT;
      }
      return 0;
    }
    case NM_CLICK:
    case NM_DBLCLK: *handled = 1; return 0;
    default: return 0;
  }
}

LRESULT check_list_ctrl::on_destroy() {
  if (images_) ImageList_Destroy(images_);
  images_ = nullptr;
  columns_.clear();
  return default_proc();
}
