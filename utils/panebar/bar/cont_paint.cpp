// Painting the side bar: the bar's gradient and the panes into a 24-bit
// buffer, then the buffer onto the window.
#include <algorithm>
#include <vector>

#include "bar/panebar_cont.h"
#include "draw/draw_manager.h"
#include "style/explorer_bar_info.h"

namespace {

// The 24-bit format has no colour table, so the bare header can stand in for a BITMAPINFO. The
// caller owns the bitmap and must delete it; on failure the result is null.
HBITMAP make_buffer(HDC dc, int w, int h, BITMAPINFOHEADER* info, void** bits) {
  *info = BITMAPINFOHEADER{};
  info->biSize = sizeof *info;
  info->biWidth = w;
  // A positive height makes the rows bottom-up: the first row in bits is the lowest on screen.
  // fade_body reads this sign to find the row under a body.
  info->biHeight = h;
  info->biPlanes = 1;
  info->biBitCount = 24;
  info->biCompression = BI_RGB;
  return CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(info), DIB_RGB_COLORS, bits, nullptr, 0);
}

// Linear blend that gives end at column 0 and moves towards start. With end 100, start 200 and w
// 200, column 50 gives 100 + 100 * 50 / 200 = 125. w must not be 0, which paint_background checks
// first.
uint8_t channel(int end, int start, int x, int w) {
  return static_cast<uint8_t>(std::clamp(end + (start - end) * x / w, 0, 255));
}

}  // namespace

void panebar_cont::paint_background(HDC dc, int depth, int w, int h) {
  if (w < 1 || h < 1 || !ExplorerBarInfo::current) return;
  const style_colour start = ExplorerBarInfo::current->bar_style.fill_start;
  const style_colour end = ExplorerBarInfo::current->bar_style.fill_end;
  // Screens with 8 or fewer bits per pixel get one flat colour, the average of the two ends,
  // instead of a gradient.
  if (depth < 9) {
    const COLORREF flat = RGB((start.red + end.red) / 2, (start.green + end.green) / 2,
                              (start.blue + end.blue) / 2);
    RECT all{0, 0, w, h};
    HBRUSH brush = CreateSolidBrush(flat);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    return;
  }
  BITMAPINFOHEADER info;
  void* bits = nullptr;
  HBITMAP gradient = make_buffer(dc, w, h, &info, &bits);
  if (!gradient || !bits) {
    if (gradient) DeleteObject(gradient);
    return;
  }
  // DIB rows are padded to a multiple of 4 bytes: w = 5 needs 15 bytes and takes 16.
  const size_t stride = (size_t(w) * 3 + 3) & ~size_t{3};
  std::vector<uint8_t> row(stride);
  for (int x = 0; x < w; ++x) {
    // 24-bit DIB pixels are stored blue, green, red.
    row[x * 3] = channel(end.blue, start.blue, x, w);
    row[x * 3 + 1] = channel(end.green, start.green, x, w);
    row[x * 3 + 2] = channel(end.red, start.red, x, w);
  }
  // The colour depends on x alone, so one computed row serves for every y and the bottom-up order
  // makes no difference.
  for (int y = 0; y < h; ++y) std::copy(row.begin(), row.end(), static_cast<uint8_t*>(bits) + y * stride);
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(source, gradient);
  BitBlt(dc, 0, 0, w, h, source, 0, 0, SRCCOPY);
  // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back in first.
  SelectObject(source, old);
  DeleteDC(source);
  DeleteObject(gradient);
}

LRESULT panebar_cont::on_paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT client{};
  GetClientRect(window, &client);
  const int w = client.right - client.left, h = client.bottom - client.top;
  HDC memory = CreateCompatibleDC(dc);
  BITMAPINFOHEADER info;
  void* bits = nullptr;
  // An empty client area gets no buffer and nothing is drawn, but BeginPaint and EndPaint still
  // run, so the update region is validated.
  HBITMAP buffer = (w > 0 && h > 0) ? make_buffer(dc, w, h, &info, &bits) : nullptr;
  if (memory && buffer) {
    HGDIOBJ old_bitmap = SelectObject(memory, buffer);
    SetBkMode(memory, TRANSPARENT);
    HGDIOBJ old_font = SelectObject(memory, GetStockObject(DEFAULT_GUI_FONT));
    // The buffer is the screen's kind of DC: the screen's depth decides.
    paint_background(memory, GetDeviceCaps(dc, BITSPIXEL), w, h);
    // The painters pick the main look by comparing a pane with panebar_pane::main(), so the first
    // pane is named before any is drawn.
    if (panes.first) panebar_pane::set_main(panes.first->data);
    for (auto* n = panes.first; n; n = n->next) {
      RECT r = n->data->get_rect();
      // Pane rectangles are in column coordinates; taking off scroll_pos gives client ones. A pane
      // at 300 with scroll_pos 120 is drawn at 180, and panes wholly outside the client area are
      // skipped.
      OffsetRect(&r, 0, -scroll_pos);
      RECT shown;
      if (!IntersectRect(&shown, &r, &client)) continue;
      // info and bits give the painters the buffer's own pixels. A sliding body fades into the
      // gradient already there, which is why the background is painted before the panes.
      paint_context ctx{memory, r, &info, bits, image_list.get(), ExplorerBarInfo::current,
                        keyboard_mode};
      n->data->draw(draw_manager::current, ctx);
    }
    BitBlt(dc, 0, 0, w, h, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old_font);
    SelectObject(memory, old_bitmap);
  }
  if (buffer) DeleteObject(buffer);
  if (memory) DeleteDC(memory);
  EndPaint(window, &ps);
  return 1;
}
