// stat_view's window: creation, its children, layout and the column widths
// kept in the host settings file.
#include <cstdio>
#include <cstring>
#include <string>

#include <commctrl.h>

#include "plugin_fw/stat/stat_view.h"
#include "plugin_fw/ui/menu_btn.h"
#include "plugin_fw/util/framework_paths.h"

namespace {

// Creates the pane's window, fills it with two buttons and the counter list, and keeps the
// children in place as the pane is resized. on_create builds the children, lays them out, fills
// the list and then restores the column widths. layout only computes the header, band and list
// rectangles, which move_children then applies, so the two are called in that order. The widths
// are saved again when the window is destroyed, under log_node in the host settings file.
constexpr DWORD kPaneStyle = WS_CHILD | WS_VISIBLE | 0x400;
constexpr int kActionWidth = 200;
constexpr int kCountWidth = 130;
constexpr int kMaxWidthsText = 200;

HWND make_child(HWND parent, const char* cls, const char* text, DWORD style, int x, int y, int cx,
                int cy, int id, HINSTANCE instance) {
  // For a child window the menu parameter carries the control id, by which GetDlgItem and the
  // command handler find it later.
  return CreateWindowExA(0, cls, text, style, x, y, cx, cy, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
}

// Text width of a window's caption in the default GUI font.
int caption_width(HWND control) {
  char text[256] = {};
  GetWindowTextA(control, text, sizeof text);
  HDC dc = GetDC(control);
  // create_children gives the buttons this same font, so the measured width matches what they
  // draw.
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  RECT r{0, 0, 0, 0};
  // DT_CALCRECT draws nothing and only widens the rectangle to fit the text.
  DrawTextA(dc, text, -1, &r, DT_CALCRECT | DT_SINGLELINE);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return r.right - r.left;
}

int header_columns(HWND list) {
  HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
  return header ? static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

}  // namespace

stat_view::stat_view() = default;

// The fonts are not freed here but in on_destroy, with the window they belong to.
stat_view::~stat_view() {
  if (counters_key) RegCloseKey(counters_key);
}

bool stat_view::create_window(const plugin_window_create_info* info, HWND* out) {
  if (!info) return false;
  window = nullptr;
  RECT place = info->position;
  if (!create_ex(kPaneStyle, place, nullptr, info->parent,
                 reinterpret_cast<HMENU>(static_cast<UINT_PTR>(info->host_node_id)), nullptr,
                 WS_EX_CONTROLPARENT))
    return false;
  // On failure out is left as the caller set it.
  if (out) *out = window;
  return true;
}

void stat_view::create_children(HINSTANCE instance) {
  const DWORD button_style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  // The places and sizes given here are provisional: on_create calls move_children right after
  // this.
  HWND preset = make_child(window, "button", preset_caption.c_str(), button_style, 5, 55, 100, 40,
                           stat_ids::preset_button, instance);
  if (preset) {
    // Once attached, the object has to live as long as the button's window, so it is marked for
    // deletion after that; if attaching fails nothing else holds it, and it is deleted at once.
    auto* button = new menu_btn;
    if (button->attach(preset, false))
      button->delete_after_destroy = 1;
    else
      delete button;
  }
  HWND log = make_child(window, "button", log_caption.c_str(), button_style, 115, 55, 100, 40,
                        stat_ids::log_button, instance);
  list_window = make_child(window, "SysListView32", "",
                           WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_NOSORTHEADER, 0,
                           100, 200, 200, stat_ids::list, instance);
  if (list_window) report_list.attach(list_window, false);
  for (HWND button : {preset, log})
    if (button)
      SendMessageA(button, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
                   0);
}

void stat_view::fill_list() {
  if (!list_window) return;
  const std::pair<const _string*, int> columns[] = {{&action_caption, kActionWidth},
                                                    {&count_caption, kCountWidth}};
  for (int i = 0; i < 2; ++i) {
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<char*>(columns[i].first->c_str());
    column.cx = columns[i].second;
    SendMessageA(list_window, LVM_INSERTCOLUMNA, static_cast<WPARAM>(i),
                 reinterpret_cast<LPARAM>(&column));
  }
  int row = 0;
  for (auto* n = counters.first; n; n = n->next, ++row) {
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = row;
    // The list asks for the text through on_notify whenever it draws the cell, so a changed count
    // needs only a repaint and no new item text.
    item.pszText = LPSTR_TEXTCALLBACKA;
    // on_notify reads the counter through this pointer and repaint_count searches for it, so a
    // counter must outlive its row.
    item.lParam = reinterpret_cast<LPARAM>(n->data);
    int at = static_cast<int>(
        SendMessageA(list_window, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    LVITEMA count{};
    count.iSubItem = 1;
    count.pszText = LPSTR_TEXTCALLBACKA;
    SendMessageA(list_window, LVM_SETITEMTEXTA, static_cast<WPARAM>(at),
                 reinterpret_cast<LPARAM>(&count));
  }
  ListView_SetItemState(list_window, 0, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
}

void stat_view::load_column_widths() {
  const char* ini = get_host_ini_path();
  if (!ini || !list_window) return;
  char text[kMaxWidthsText + 1] = {};
  GetPrivateProfileStringA("Windows", log_node.c_str(), "", text, sizeof text, ini);
  int columns = header_columns(list_window), column = 0;
  char* rest = nullptr;
  for (char* token = strtok_r(text, ", ", &rest); token && column < columns;
       token = strtok_r(nullptr, ", ", &rest)) {
    int width = 0;
    // A token that is not a number leaves its column's width alone but still uses up its place:
    // "180, x" sets column 0 and skips column 1.
    if (std::sscanf(token, "%d", &width) == 1)
      SendMessageA(list_window, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column),
                   MAKELPARAM(width, 0));
    ++column;
  }
}

void stat_view::save_column_widths() {
  const char* ini = get_host_ini_path();
  if (!ini || !list_window) return;
  std::string widths;
  // Writes the form that load_column_widths reads, such as "200, 130" for the initial widths.
  for (int i = 0, columns = header_columns(list_window); i < columns; ++i) {
    if (i) widths += ", ";
    widths += std::to_string(ListView_GetColumnWidth(list_window, i));
  }
  WritePrivateProfileStringA("Windows", log_node.c_str(), widths.c_str(), ini);
}

LRESULT stat_view::on_create(CREATESTRUCTA* cs) {
  if (win_impl::on_create(cs) == -1) return -1;
  // The period last chosen in the host's settings; without a settings file time_span stays as it
  // was.
  if (const char* ini = get_host_ini_path())
    time_span = static_cast<int>(GetPrivateProfileIntA("Interface", "TimeSpan", 0, ini));
  create_children(cs ? cs->hInstance : nullptr);
  layout();
  move_children();
  // Must come before the widths are loaded: until the columns exist the header counts none, and no
  // width would be applied.
  fill_list();
  load_column_widths();
  LOGFONTA font{};
  GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  normal_font = CreateFontIndirectA(&font);
  // The same font description with only its weight changed, so both header lines share one
  // typeface.
  font.lfWeight = FW_BOLD;
  bold_font = CreateFontIndirectA(&font);
  return 0;
}

LRESULT stat_view::on_destroy() {
  // Cleared as well as deleted, so paint_header would fall back to the stock font rather than
  // select a dead handle.
  for (HFONT* font : {&normal_font, &bold_font}) {
    if (*font) DeleteObject(*font);
    *font = nullptr;
  }
  // WM_DESTROY reaches a parent before its children are destroyed, so the list can still be asked
  // for its widths here. list_window has to be cleared after this, or nothing would be saved.
  save_column_widths();
  list_window = nullptr;
  return default_proc();
}

LRESULT stat_view::on_size(int, int, UINT) {
  LRESULT result = default_proc();
  layout();
  move_children();
  return result;
}

// Stacks three full-width strips. With the default heights and a client area 300 high, the header
// takes 0 to 40, the band 40 to 80 and the list 80 to 300.
void stat_view::layout() {
  RECT client{};
  GetClientRect(window, &client);
  header_rect = client;
  header_rect.bottom = client.top + header_height();
  band_rect = client;
  band_rect.top = header_rect.bottom;
  band_rect.bottom = band_rect.top + band_height();
  list_rect = client;
  list_rect.top = band_rect.bottom;
}

void stat_view::move_children() {
  if (list_window)
    MoveWindow(list_window, list_rect.left, list_rect.top, list_rect.right - list_rect.left,
               list_rect.bottom - list_rect.top, TRUE);
  HWND preset = GetDlgItem(window, stat_ids::preset_button);
  HWND log = GetDlgItem(window, stat_ids::log_button);
  // Leaves 7 above and below the buttons: the default band of 40 gives 26. An override of
  // band_height that returns 14 or less hides them.
  const int height = band_height() - 14;
  for (HWND button : {preset, log})
    if (button) ShowWindow(button, height > 0 ? SW_SHOW : SW_HIDE);
  if (height <= 0) return;
  const int top = band_rect.top + 7;
  int preset_right = band_rect.left + 7;
  if (preset) {
    int w = caption_width(preset);
    // Captions narrower than 90 share the minimum of 136, which is also 90 + 46, so the width
    // grows without a jump; a caption of 100 gives 146.
    int width = w >= 90 ? w + 46 : 136;
    MoveWindow(preset, band_rect.left + 7, top, width, height, TRUE);
    preset_right += width;
  }
  if (log) {
    int w = caption_width(log);
    int width = w >= 104 ? w + 32 : 136;
    // Follows the preset button with a gap of 9: if that one is 146 wide, this starts at 7 + 146 +
    // 9 = 162. Without a preset button it starts at 16.
    MoveWindow(log, preset_right + 9, top, width, height, TRUE);
  }
}
