// The start page's look: a white page, a heading and a column of links.
#include "start_page_look.h"

namespace hb::host {
namespace {

// Lays out and paints a white page with a heading and one column of text links. page_link_rect
// measures a link's text and places it by its index, and paint_page draws each link at that same
// rectangle, so a click tested against the function agrees with what is on the screen. Both use
// the link font that fonts() makes on first use and keeps.
constexpr int kMargin = 16;
constexpr int kHeadingTop = 14;
constexpr int kFirstLinkTop = 52;
constexpr int kLinkStep = 22;
constexpr int kRepairGap = 18;
constexpr COLORREF kPage = RGB(255, 255, 255);
constexpr COLORREF kHeading = RGB(0, 51, 102);
constexpr COLORREF kLink = RGB(0, 0, 204);
constexpr COLORREF kRule = RGB(192, 192, 192);

// The page's two fonts, made once.
struct page_fonts {
  HFONT heading = CreateFontA(-18, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0,
                              0, "DejaVu Sans");
  HFONT link = CreateFontA(-12, 0, 0, 0, FW_NORMAL, FALSE, TRUE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0,
                           "DejaVu Sans");
  ~page_fonts() {
    DeleteObject(heading);
    DeleteObject(link);
  }
};

const page_fonts& fonts() {
  static page_fonts f;
  return f;
}

int link_top(int index, int menu_links) {
  // With menu_links 3, index 2 lies at 52 + 2 * 22 = 96 and index 3 at 52 + 66 + 18 = 136.
  int top = kFirstLinkTop + index * kLinkStep;
  return index >= menu_links ? top + kRepairGap : top;
}

}  // namespace

RECT page_link_rect(int index, int menu_links, const std::string& text) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, fonts().link);
  SIZE size{};
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  // The shared font must leave the DC before the DC is deleted.
  SelectObject(dc, old);
  DeleteDC(dc);
  int top = link_top(index, menu_links);
  return RECT{kMargin + 8, top, kMargin + 8 + size.cx, top + size.cy};
}

void paint_page(HDC dc, const RECT& client, bool root, const std::vector<std::string>& links,
                int menu_links) {
  HBRUSH page = CreateSolidBrush(kPage);
  FillRect(dc, &client, page);
  DeleteObject(page);
  SetBkMode(dc, TRANSPARENT);
  HGDIOBJ old = SelectObject(dc, fonts().heading);
  SetTextColor(dc, kHeading);
  const char* heading = root ? "Harbelt Firewall Logs" : "Logs in this folder";
  TextOutA(dc, kMargin, kHeadingTop, heading, static_cast<int>(lstrlenA(heading)));
  SelectObject(dc, fonts().link);
  SetTextColor(dc, kLink);
  for (int i = 0; i < static_cast<int>(links.size()); ++i) {
    RECT r = page_link_rect(i, menu_links, links[static_cast<size_t>(i)]);
    if (i == menu_links) {
      // One pixel high, halfway up the gap: above a link at 136 the rule fills 127 to 128.
      RECT rule{kMargin, r.top - kRepairGap / 2, client.right - kMargin,
                r.top - kRepairGap / 2 + 1};
      HBRUSH line = CreateSolidBrush(kRule);
      FillRect(dc, &rule, line);
      DeleteObject(line);
    }
    TextOutA(dc, r.left, r.top, links[static_cast<size_t>(i)].c_str(),
             static_cast<int>(links[static_cast<size_t>(i)].size()));
  }
  SelectObject(dc, old);
}

}  // namespace hb::host
