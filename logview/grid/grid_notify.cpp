// The list view's requests to the grid: cell texts, cache hints, column
// clicks, row painting, and the background text of an empty view.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cstring>

#include "base/module_path.h"
#include "grid/grid_ctrl.h"
#include "grid/query_text.h"
#include "module/log_module.h"

namespace {

bool is_busy_state(int state) {
  return state == view_state::fetching || state == view_state::open || state == view_state::text_log;
}

}  // namespace

LRESULT grid_ctrl::on_reflected_notify(NMHDR* header, int* handled) {
  if (!header) return 0;
  switch (header->code) {
    case LVN_GETDISPINFOA: return on_get_disp_info(reinterpret_cast<NMLVDISPINFOA*>(header));
    case LVN_ODCACHEHINT: {
      const LRESULT result = on_cache_hint(reinterpret_cast<NMLVCACHEHINT*>(header));
      if (handled) *handled = 1;
      return result;
    }
    case LVN_COLUMNCLICK: return on_column_click(reinterpret_cast<NMLISTVIEW*>(header));
    case LVN_ITEMCHANGED: {
      auto* change = reinterpret_cast<NMLISTVIEW*>(header);
      if (change->uNewState & LVIS_SELECTED) update_status_bar(change->iItem, nullptr);
      return 0;
    }
    case NM_CUSTOMDRAW: return on_custom_draw(reinterpret_cast<NMLVCUSTOMDRAW*>(header), handled);
    default: return 0;
  }
}

LRESULT grid_ctrl::on_get_disp_info(NMLVDISPINFOA* info) {
  LVITEMA& item = info->item;
  if (!(item.mask & (LVIF_TEXT | LVIF_IMAGE))) return 0;
  char* text = text_buffer_.data();
  text[0] = '\0';
  if (item.mask & LVIF_IMAGE) item.iImage = -1;
  if (item.mask & LVIF_TEXT) item.pszText = text;
  if (item.iItem == get_marker_row()) return 0;
  if (item.iSubItem == 0) {
    const int number = show_primary_key() ? get_record_id(item.iItem) : item.iItem + 1;
    std::snprintf(text, text_buffer_.size(), "%d", number);
    return 0;
  }
  field_value_request request = buffer_request(value_mode::cell, query_);
  if (!get_cell_text(item.iItem, item.iSubItem, &request)) text[0] = '\0';
  field_info* field = find_column_by_view_column(item.iSubItem);
  if (field && field->draws_icon() && SendMessageA(window, WM_GETFONT, 0, 0)) {
    RECT icon{};
    icon.top = item.iSubItem;
    icon.left = LVIR_ICON;
    SendMessageA(window, LVM_GETSUBITEMRECT, item.iItem, reinterpret_cast<LPARAM>(&icon));
    shorten_to_cell(item.iItem, item.iSubItem, field, icon.right - icon.left);
  }
  if ((item.mask & LVIF_IMAGE) && show_icon_for_file()) item.iImage = request.image_index;
  return 0;
}

void grid_ctrl::shorten_to_cell(int row, int column, field_info*, int icon_width) {
  RECT bounds{};
  bounds.top = column;
  bounds.left = LVIR_BOUNDS;
  if (!SendMessageA(window, LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(&bounds))) return;
  const int width = bounds.right - bounds.left - icon_width - 15;
  if (width <= 0) return;
  HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(window, WM_GETFONT, 0, 0)));
  RECT fit{0, 0, width, 100};
  DrawTextA(dc, text_buffer_.data(), -1, &fit,
            DT_PATH_ELLIPSIS | DT_MODIFYSTRING | DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteDC(screen);
}

LRESULT grid_ctrl::on_cache_hint(NMLVCACHEHINT* hint) {
  sync_object hold(gate_);
  fill_row_cache(hint->iFrom, hint->iTo);
  return 1;
}

LRESULT grid_ctrl::on_column_click(NMLISTVIEW* click) {
  if (view_state_ != view_state::open || exporting_ || !grid_sql::qualifies(table_statement_)) return 0;
  field_info* field = find_column_by_view_column(click->iSubItem);
  // The type name is compared as the engine spells it.
  if (!field || std::strcmp(field->get_db_type_name().c_str(), "LONGBINARY") == 0) return 0;
  if (lstrcmpiA(field->get_alias().c_str(), sort_field_.c_str()) == 0) {
    ascending_ = !ascending_;
  } else {
    sort_field_ = field->get_alias().c_str();
    ascending_ = false;
  }
  // The reopen saves the layout with the new order first, and reads it back.
  remember_selection(true, true);
  open_query(true);
  return 0;
}

LRESULT grid_ctrl::on_custom_draw(NMLVCUSTOMDRAW* draw, int* handled) {
  switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      if (handled) *handled = 1;
      return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
      if (live_ && key_column_) {
        const int32_t id = get_record_id(static_cast<int>(draw->nmcd.dwItemSpec));
        const uint32_t key = static_cast<uint32_t>(id);
        auto live = live_rows_.rows.find(key);
        if (id != -1 && live != live_rows_.rows.end())
          draw->clrText = live->second->valid ? live_colour_ : grey_colour_;
        else if (id != -1 && live_rows_.changed.count(key))
          draw->clrText = grey_colour_;
      }
      // Every row reaches the post-paint stage.
      if (handled) *handled = 1;
      return CDRF_NOTIFYPOSTPAINT;
    case CDDS_ITEMPOSTPAINT: {
      const int row = static_cast<int>(draw->nmcd.dwItemSpec);
      const bool marker = row == get_marker_row();
      if (grid_lines_ && !marker) draw_grid_lines(draw);
      if (marker) draw_marker_row(draw);
      return 0;
    }
    default: return 0;
  }
}

void grid_ctrl::draw_grid_lines(NMLVCUSTOMDRAW* draw) {
  HDC dc = draw->nmcd.hdc;
  const int row = static_cast<int>(draw->nmcd.dwItemSpec);
  const int count = get_header_count();
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE));
  HGDIOBJ old_pen = SelectObject(dc, pen);
  HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  int header_bottom = 0;
  if (HWND header = reinterpret_cast<HWND>(SendMessageA(window, LVM_GETHEADER, 0, 0))) {
    RECT hr;
    GetWindowRect(header, &hr);
    POINT pt{hr.left, hr.bottom};
    ScreenToClient(window, &pt);
    header_bottom = pt.y;
  }
  for (int column = 1; column < count; ++column) {
    RECT cell{};
    cell.top = column;
    cell.left = LVIR_BOUNDS;
    if (!SendMessageA(window, LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(&cell))) continue;
    OffsetRect(&cell, -2, -1);
    Rectangle(dc, cell.left, cell.top, cell.right, cell.bottom);
    if (row == 0) {
      MoveToEx(dc, cell.left, header_bottom, nullptr);
      LineTo(dc, cell.left, cell.top);
      MoveToEx(dc, cell.right - 1, header_bottom, nullptr);
      LineTo(dc, cell.right - 1, cell.top);
    }
  }
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  DeleteObject(pen);
}

void grid_ctrl::draw_marker_row(NMLVCUSTOMDRAW* draw) {
  const int row = static_cast<int>(draw->nmcd.dwItemSpec);
  RECT rc{};
  rc.left = LVIR_BOUNDS;
  if (!SendMessageA(window, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&rc))) return;
  RECT client;
  GetClientRect(window, &client);
  if (rc.left < 0) rc.left = 0;
  if (rc.right > client.right) rc.right = client.right;
  const bool selected = SendMessageA(window, LVM_GETITEMSTATE, row, LVIS_SELECTED) & LVIS_SELECTED;
  HDC dc = draw->nmcd.hdc;
  SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_GRAYTEXT));
  SetBkMode(dc, TRANSPARENT);
  const std::string text = load_string_resource(21009).c_str();
  DrawTextA(dc, text.c_str(), -1, &rc, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
}

LRESULT grid_ctrl::on_erase_bkgnd(HDC hdc) {
  const LRESULT result = default_proc();
  return draw_background_text(hdc) ? 1 : result;
}

// A text too long for one line: centred lines broken at words, from the
// same place as the one-line texts.
bool grid_ctrl::draw_wrapped_text(HDC hdc, const std::string& text) {
  RECT client;
  GetClientRect(window, &client);
  HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageA(window, WM_GETFONT, 0, 0));
  HGDIOBJ old = font ? SelectObject(hdc, font) : nullptr;
  TEXTMETRICA metrics{};
  GetTextMetricsA(hdc, &metrics);
  constexpr int margin = 8;
  RECT area{client.left + margin, client.top + 3 * metrics.tmHeight, client.right - margin, client.bottom};
  SetTextColor(hdc, RGB(0, 0, 0));
  SetBkMode(hdc, TRANSPARENT);
  DrawTextA(hdc, text.c_str(), static_cast<int>(text.size()), &area, DT_CENTER | DT_TOP | DT_WORDBREAK | DT_NOPREFIX);
  if (old) SelectObject(hdc, old);
  return true;
}

bool grid_ctrl::draw_background_text(HDC hdc) {
  const int state = view_state_;
  // An open query without rows still says that there is nothing to show.
  const bool empty_open = state == view_state::open && row_count_ == 0 && !live_;
  if (is_busy_state(state) && !empty_open) return false;
  const UINT id = state == view_state::opening ? 22008 : state == view_state::closing ? 22010
                  : state == view_state::text_log_missing ? 21014 : state == view_state::damaged ? 22011 : 22009;
  std::string text = load_string_resource(id, 512).c_str();
  if (id == 22011) return draw_wrapped_text(hdc, text);
  if (id == 21014) {
    char formatted[512];
    std::snprintf(formatted, sizeof formatted, text.c_str(), file_name_of(text_log_path_.c_str()));
    text = formatted;
  }
  RECT client;
  GetClientRect(window, &client);
  HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageA(window, WM_GETFONT, 0, 0));
  HGDIOBJ old = font ? SelectObject(hdc, font) : nullptr;
  SIZE size{};
  GetTextExtentPoint32A(hdc, text.c_str(), static_cast<int>(text.size()), &size);
  SetTextColor(hdc, RGB(0, 0, 0));
  SetBkMode(hdc, TRANSPARENT);
  TextOutA(hdc, (client.right - client.left - size.cx) / 2, client.top + 3 * size.cy, text.c_str(),
           static_cast<int>(text.size()));
  if (old) SelectObject(hdc, old);
  return true;
}
