// The header bar above the log grid and its toolbar.
#include "grid/grid_header.h"

#include <commctrl.h>

#include <cstring>
#include <iterator>

#include "ui/dlg_impl.h"
#include "util/log_util.h"

namespace {

struct button_spec {
  int string_index;
  int command;
  int icon;
  bool enabled;
};
constexpr button_spec kRefresh{0, 10021, 174, false};
constexpr button_spec kAdd{1, 31000, 173, false};
constexpr button_spec kEdit{2, 31001, 175, true};
constexpr button_spec kRemove{3, 31002, 172, true};
// The alpha list's images in this order; a button's user value is its
// image's index plus one.
constexpr int kIconOrder[] = {174, 173, 175, 172};

}  // namespace

LRESULT grid_toolbar::on_help(HELPINFO* info) {
  if (!info || !window) return 1;
  POINT pt = info->MousePos;
  ScreenToClient(window, &pt);
  const int index = static_cast<int>(SendMessageA(window, TB_HITTEST, 0, reinterpret_cast<LPARAM>(&pt)));
  if (index < 0) return 1;
  TBBUTTON button{};
  if (!SendMessageA(window, TB_GETBUTTON, index, reinterpret_cast<LPARAM>(&button))) return 1;
  HELPINFO topic = *info;
  topic.dwContextId = static_cast<DWORD_PTR>(button.idCommand);
  return show_dialog_help(window, &topic);
}

grid_header::grid_header() {
  const UINT ids[] = {30000, 30002, 30003, 30004};
  for (int i = 0; i < 4; ++i) LoadStringA(get_resource_instance(), ids[i], texts_[i], 256);
}

grid_header::~grid_header() = default;

LRESULT grid_header::on_create(CREATESTRUCTA* cs) {
  const LRESULT result = win_impl::on_create(cs);
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | TBSTYLE_LIST | TBSTYLE_FLAT |
                      CCS_NODIVIDER | CCS_NORESIZE | CCS_TOP;
  HWND bar = CreateWindowExA(0, "ToolbarWindow32", "", style, 0, 0, 0, 0, window,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(toolbar_id)),
                             get_resource_instance(), nullptr);
  if (!bar) return result;
  toolbar_.attach(bar, false);
  // Room for an image on every button; the bar paints the images itself.
  TBADDBITMAP bitmaps{get_resource_instance(), 0};
  SendMessageA(bar, TB_ADDBITMAP, 4, reinterpret_cast<LPARAM>(&bitmaps));
  char strings[4 * 256 + 1] = {};
  size_t at = 0;
  for (const auto& text : texts_) {
    const size_t n = std::strlen(text);
    std::memcpy(strings + at, text, n);
    at += n + 1;
  }
  SendMessageA(bar, TB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strings));
  SendMessageA(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  add_buttons();
  SetWindowLongA(bar, GWL_STYLE, GetWindowLongA(bar, GWL_STYLE) & ~TBSTYLE_TRANSPARENT);
  load_images();
  return result;
}

void grid_header::add_buttons() {
  const button_spec specs[] = {kRefresh, kind_ == header_kind::user_filter ? kEdit : kAdd, kRemove};
  const size_t count = kind_ == header_kind::may_filter ? 2 : kind_ == header_kind::user_filter ? 3 : 1;
  std::vector<TBBUTTON> buttons;
  for (size_t i = 0; i < count; ++i) {
    const button_spec& s = specs[i];
    TBBUTTON b{};
    b.iBitmap = s.string_index;
    b.idCommand = s.command;
    b.fsState = s.enabled ? TBSTATE_ENABLED : 0;
    b.fsStyle = BTNS_BUTTON | BTNS_SHOWTEXT;
    b.iString = s.string_index;
    buttons.push_back(b);
  }
  SendMessageA(toolbar_.window, TB_ADDBUTTONS, buttons.size(), reinterpret_cast<LPARAM>(buttons.data()));
}

void grid_header::load_images() {
  images_ = alpha_image_list::create(16, 16, 10, 1);
  for (int icon : kIconOrder) {
    const int index = images_->add_group_icon(get_resource_instance(), MAKEINTRESOURCEA(icon));
    TBBUTTONINFOA info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_LPARAM;
    info.lParam = index < 0 ? 0 : static_cast<DWORD_PTR>(index + 1);
    const int command = icon == 174 ? 10021 : icon == 173 ? 31000 : icon == 175 ? 31001 : 31002;
    SendMessageA(toolbar_.window, TB_SETBUTTONINFOA, command, reinterpret_cast<LPARAM>(&info));
  }
}

SIZE grid_header::get_toolbar_size() const {
  SIZE size{0, 0};
  if (toolbar_.window) SendMessageA(toolbar_.window, TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&size));
  return size;
}

SIZE grid_header::get_bar_size() const {
  SIZE size = get_toolbar_size();
  return SIZE{size.cx + 6, size.cy + 6};
}

void grid_header::enable(int command, bool on) {
  if (toolbar_.window) SendMessageA(toolbar_.window, TB_ENABLEBUTTON, command, on ? 1 : 0);
}

LRESULT grid_header::on_size(int width, int height, UINT size_type) {
  const LRESULT result = win_impl::on_size(width, height, size_type);
  const SIZE size = get_toolbar_size();
  if (toolbar_.window) MoveWindow(toolbar_.window, 3, 3, size.cx, size.cy, TRUE);
  return result;
}

LRESULT grid_header::on_command(WPARAM wparam) {
  if (!target_) return default_proc();
  PostMessageA(target_, WM_COMMAND, LOWORD(wparam), 0);
  return 1;
}

LRESULT grid_header::on_set_cursor(UINT mouse_message, UINT hit_test) {
  if (!target_) return default_proc();
  return SendMessageA(target_, WM_SETCURSOR, 0, MAKELPARAM(hit_test, mouse_message));
}

LRESULT grid_header::on_erase_bkgnd(HDC hdc) {
  RECT rc;
  GetClientRect(window, &rc);
  FillRect(hdc, &rc, GetSysColorBrush(COLOR_BTNFACE));
  return 1;
}

LRESULT grid_header::on_notify(int control_id, NMHDR* header) {
  if (control_id != toolbar_id || !header || header->code != NM_CUSTOMDRAW) return win_impl::on_notify(control_id, header);
  auto* draw = reinterpret_cast<NMTBCUSTOMDRAW*>(header);
  switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: return CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
    case CDDS_ITEMPOSTPAINT: return draw_button_image(draw);
    default: return CDRF_DODEFAULT;
  }
}

LRESULT grid_header::draw_button_image(NMTBCUSTOMDRAW* draw) {
  TBBUTTONINFOA info{};
  info.cbSize = sizeof info;
  info.dwMask = TBIF_LPARAM | TBIF_STATE;
  const int command = static_cast<int>(draw->nmcd.dwItemSpec);
  if (SendMessageA(toolbar_.window, TB_GETBUTTONINFOA, command, reinterpret_cast<LPARAM>(&info)) < 0 ||
      info.lParam == 0)
    return CDRF_DODEFAULT;
  RECT rc = draw->nmcd.rc;
  rc.left += 5;
  rc.right -= 1;
  rc.top += 1;
  rc.bottom -= 1;
  if (info.fsState & TBSTATE_PRESSED) OffsetRect(&rc, 1, 1);
  UINT flags = ALPHA_LEFT | ALPHA_VCENTER;
  if (!(info.fsState & TBSTATE_ENABLED)) flags |= ALPHA_GREY;
  else if (draw->nmcd.uItemState & CDIS_HOT) flags |= ALPHA_CONTRAST;
  alpha_image_list::draw(draw->nmcd.hdc, images_.get(), static_cast<int>(info.lParam) - 1, rc, flags);
  return CDRF_DODEFAULT;
}
