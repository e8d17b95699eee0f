// The rebar's gradient background and the toolbar with its alpha icons and pop-up help.
#include <cstring>
#include <vector>

#include "frame/main_frame.h"
#include "panes/panes.h"
#include "res/resource_ids.h"
#include "ui/dlg_impl.h"

// Paints the rebar background and runs the toolbar, whose icons are drawn by custom draw because
// the native buttons carry no image. The gradient is computed per channel, from 255 at the top
// left toward the face colour; width and height must not be zero. With face 240 in a 100 by 50
// area, the pixel (50, 25) gives -7 and -7, so 248. For the toolbar, create() stores an icon index
// in each command button's lParam, and the post-paint step and the help handler later look the
// button up again through its command or position.
int rebar_gradient_channel(int x, int y, int width, int height, int face) {
  int gx = x * (face - 255) / width;
  int gy = y * (face - 255) / height;
  return 255 + (gx + gy) / 2;
}

LRESULT rebar_wnd::on_erase_bkgnd(HDC dc) {
  RECT client{};
  GetClientRect(window, &client);
  const int w = client.right - client.left, h = client.bottom - client.top;
  // This also keeps zero out of the divisions in rebar_gradient_channel.
  if (w <= 0 || h <= 0) return 1;
  COLORREF face = GetSysColor(COLOR_BTNFACE);
  const int channels[3] = {GetRValue(face), GetGValue(face), GetBValue(face)};
  // With 256 colours or fewer a gradient would not show properly, so one solid colour halfway to
  // white is used: face 240 gives 247.
  if (GetDeviceCaps(dc, BITSPIXEL) <= 8) {
    HBRUSH brush = CreateSolidBrush(
        RGB((channels[0] + 255) / 2, (channels[1] + 255) / 2, (channels[2] + 255) / 2));
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    return 1;
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap || !bits) return 1;
  // DIB rows are padded to a multiple of four bytes: 5 pixels need 15 bytes and take 16.
  const int stride = ((w * 3) + 3) & ~3;
  auto* rows = static_cast<unsigned char*>(bits);
  for (int y = 0; y < h; ++y) {
    unsigned char* p = rows + static_cast<size_t>(y) * stride;
    for (int x = 0; x < w; ++x, p += 3) {
      // A 24-bit DIB stores blue, green, red, while channels holds red first, hence the reversed
      // indexes.
      p[0] = static_cast<unsigned char>(rebar_gradient_channel(x, y, w, h, channels[2]));
      p[1] = static_cast<unsigned char>(rebar_gradient_channel(x, y, w, h, channels[1]));
      p[2] = static_cast<unsigned char>(rebar_gradient_channel(x, y, w, h, channels[0]));
    }
  }
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(dc, 0, 0, w, h, memory, 0, 0, SRCCOPY);
  // The bitmap has to leave the DC before it is deleted; GDI does not delete a bitmap that is
  // still selected.
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(bitmap);
  return 1;
}

// The gradient depends on the full size, so a resize makes every pixel stale, not just the newly
// exposed strip. The default handling runs first; then the band child and the rebar are both
// invalidated.
LRESULT rebar_wnd::on_size(int width, int height, UINT type) {
  LRESULT result = default_proc();
  if (band_child_) InvalidateRect(band_child_, nullptr, TRUE);
  InvalidateRect(window, nullptr, TRUE);
  return result;
}

namespace {

struct button_row {
  int command;
  BYTE style;
  int icon;  // group icon, 0 for a separator
};

constexpr button_row kButtons[toolbar_wnd::button_count] = {
    {ID_BACK, BTNS_BUTTON, IDI_TB_BACK},
    {ID_FORWARD, BTNS_BUTTON, IDI_TB_FORWARD},
    {0, BTNS_SEP, 0},
    {ID_UP_LEVEL, BTNS_BUTTON, IDI_TB_UP_LEVEL},
    {ID_SHOW_CONSOLE, BTNS_CHECK, IDI_TB_CONSOLE},
    {ID_EXPORT, BTNS_BUTTON, IDI_TB_EXPORT},
    {ID_LIVE_LOG, BTNS_CHECK, IDI_TB_LIVE_LOG},
    {0, BTNS_SEP, 0},
    {ID_CONTEXT_HELP, BTNS_BUTTON, IDI_TB_CONTEXT_HELP},
};

// The order in which the icons enter the list, and so their indexes.
constexpr int kIconOrder[] = {IDI_TB_BACK,   IDI_TB_FORWARD,  IDI_TB_UP_LEVEL,    IDI_TB_CONSOLE,
                              IDI_TB_EXPORT, IDI_TB_LIVE_LOG, IDI_TB_CONTEXT_HELP};

}  // namespace

bool toolbar_wnd::create(HWND parent) {
  if (!parent) return false;
  images_ = alpha_image_list::create(24, 24, 10, 1);
  HINSTANCE instance = GetModuleHandleA(nullptr);
  // Indexed directly by icon resource id, so every id in kIconOrder must be below 160.
  int index_of[160] = {};
  for (int id : kIconOrder) index_of[id] = images_->add_group_icon(instance, MAKEINTRESOURCEA(id));
  TBBUTTON buttons[button_count]{};
  for (int i = 0; i < button_count; ++i) {
    buttons[i].idCommand = kButtons[i].command;
    buttons[i].fsStyle = kButtons[i].style;
    buttons[i].fsState = TBSTATE_ENABLED;
    // The native drawing leaves the image out; on_reflected_notify paints the alpha icon instead.
    buttons[i].iBitmap = I_IMAGENONE;
  }
  HWND toolbar = CreateToolbarEx(parent, 0x50008945, 1000, 0, nullptr, 0, buttons, button_count, 32,
                                 32, 32, 32, sizeof(TBBUTTON));
  if (!toolbar) return false;
  attach(toolbar, false);
  for (const button_row& row : kButtons) {
    // Separators all share command 0 and have no icon, so they cannot be addressed here.
    if (!row.command) continue;
    TBBUTTONINFOA info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_LPARAM;
    // Stored as index plus one, so that 0 can mean no image: index 0 is kept as 1, and a failed
    // load (-1) as 0.
    info.lParam = index_of[row.icon] < 0 ? 0 : index_of[row.icon] + 1;
    SendMessageA(window, TB_SETBUTTONINFOA, row.command, reinterpret_cast<LPARAM>(&info));
  }
  return true;
}

// Custom draw is opted into stage by stage: the control's pre-paint asks for item notifications,
// each item's pre-paint asks for a post-paint, and only there is the icon drawn, on top of the
// finished button.
LRESULT toolbar_wnd::on_reflected_notify(NMHDR* header, int* handled) {
  if (!header || header->code != static_cast<UINT>(NM_CUSTOMDRAW)) return 0;
  *handled = 1;
  auto* draw = reinterpret_cast<NMTBCUSTOMDRAW*>(header);
  switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: return CDRF_NOTIFYPOSTPAINT;
    case CDDS_ITEMPOSTPAINT: break;
    default: return CDRF_DODEFAULT;
  }
  const int command = static_cast<int>(draw->nmcd.dwItemSpec);
  TBBUTTONINFOA info{};
  info.cbSize = sizeof info;
  info.dwMask = TBIF_LPARAM | TBIF_STATE;
  SendMessageA(window, TB_GETBUTTONINFOA, command, reinterpret_cast<LPARAM>(&info));
  // Undoes the plus one from create(). If the query fails, lParam is still 0 and the button is
  // skipped as well.
  const int index = static_cast<int>(info.lParam) - 1;
  if (index < 0) return CDRF_DODEFAULT;
  RECT r{};
  SendMessageA(window, TB_GETRECT, command, reinterpret_cast<LPARAM>(&r));
  // A button at (0, 0, 32, 32) gives the icon (5, 1, 31, 31); while pressed it moves to (6, 2, 32,
  // 32).
  r.left += 5, r.right -= 1, r.top += 1, r.bottom -= 1;
  if (info.fsState & TBSTATE_PRESSED) OffsetRect(&r, 1, 1);
  UINT flags = ALPHA_VCENTER;
  if (!(info.fsState & TBSTATE_ENABLED)) flags |= ALPHA_GREY;
  if (draw->nmcd.uItemState & CDIS_HOT) flags |= ALPHA_CONTRAST;
  alpha_image_list::draw(draw->nmcd.hdc, images_.get(), index, r, flags);
  return CDRF_DODEFAULT;
}

// Finds the button under the mouse and passes its command on as the help context. Gaps, separators
// and the context help button itself are answered with 1 and open nothing.
LRESULT toolbar_wnd::on_help(HELPINFO* info) {
  if (!info) return 1;
  POINT pt = info->MousePos;
  ScreenToClient(window, &pt);
  const int index =
      static_cast<int>(SendMessageA(window, TB_HITTEST, 0, reinterpret_cast<LPARAM>(&pt)));
  if (index < 0) return 1;
  TBBUTTON button{};
  if (!SendMessageA(window, TB_GETBUTTON, index, reinterpret_cast<LPARAM>(&button))) return 1;
  if (button.idCommand == 0 || button.idCommand == ID_CONTEXT_HELP) return 1;
  // Works on a copy, so the caller's HELPINFO keeps its own context id.
  HELPINFO request = *info;
  request.dwContextId = static_cast<DWORD>(button.idCommand);
  return show_dialog_help(window, &request);
}
