// stat_view's header band: the title with the counting period and the hint.
#include <string>

#include "plugin_fw/stat/stat_view.h"

namespace {

// The header format takes the title and the period for its first two "%s";
// nothing else in it is read as a format, so a translated text cannot make
// the pane read arguments it was not given.
std::string fill_header(const char* format, const char* title, const char* period) {
  std::string text;
  const char* args[] = {title, period};
  size_t used = 0;
  for (const char* p = format; *p; ++p) {
    if (p[0] == '%' && p[1] == 's' && used < 2) {
      text += args[used++];
      ++p;
    } else if (p[0] == '%' && p[1] == '%') {
      text += '%';
      ++p;
    } else {
      text += *p;
    }
  }
  return text;
}

}  // namespace

LRESULT stat_view::on_paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  SetTextColor(dc, GetSysColor(COLOR_INACTIVECAPTIONTEXT));
  SetBkMode(dc, TRANSPARENT);
  paint_header(dc);
  EndPaint(window, &ps);
  return 0;
}

void stat_view::paint_header(HDC dc) {
  FillRect(dc, &header_rect, GetSysColorBrush(COLOR_INACTIVECAPTION));
  FillRect(dc, &band_rect, GetSysColorBrush(COLOR_BTNFACE));
  const _string& period = time_span == 1   ? today_caption
                          : time_span == 2 ? week_caption
                                           : session_caption;
  const int middle = (header_rect.top + header_rect.bottom) / 2;
  RECT upper{header_rect.left + 10, header_rect.top, header_rect.right, middle};
  RECT lower{header_rect.left + 10, middle, header_rect.right, header_rect.bottom};
  HGDIOBJ old = SelectObject(dc, bold_font ? bold_font : GetStockObject(DEFAULT_GUI_FONT));
  const std::string title =
      fill_header(header_format.c_str(), plugin_title.c_str(), period.c_str());
  DrawTextA(dc, title.c_str(), -1, &upper, DT_SINGLELINE | DT_VCENTER);
  SelectObject(dc, normal_font ? normal_font : GetStockObject(DEFAULT_GUI_FONT));
  DrawTextA(dc, hint.c_str(), -1, &lower, DT_SINGLELINE | DT_VCENTER);
  SelectObject(dc, old);
}
