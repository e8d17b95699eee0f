// How the start page looks: where its links lie and how it is painted.
#pragma once

#include <string>
#include <vector>

#include <windows.h>

namespace hb::host {

// The rectangle of link index (menu links first, then the repair link) in
// the view's client area.
RECT page_link_rect(int index, int menu_links, const std::string& text);
// Paints the page: a heading, the menu's links, a rule and the repair link.
void paint_page(HDC dc, const RECT& client, bool root, const std::vector<std::string>& links,
                int menu_links);

}  // namespace hb::host
