// The description control's layout: words on lines, paragraphs one below
// the other, and the scroll bars over the laid-out extent.
#include <algorithm>
#include <unordered_map>

#include "plugin_fw/ui/active_text_ctrl.h"

namespace {

// The fonts of the styles met during one layout, made once each.
class style_fonts {
 public:
  explicit style_fonts(HDC dc) : dc_(dc), original_(GetCurrentObject(dc, OBJ_FONT)) {}
  ~style_fonts() {
    SelectObject(dc_, original_);
    for (auto& [style, font] : fonts_) DeleteObject(font);
  }
  void select(text_style* style) {
    auto& font = fonts_[style];
    if (!font) font = CreateFontIndirectA(&style->font);
    SelectObject(dc_, font);
  }

 private:
  HDC dc_;
  HGDIOBJ original_;
  std::unordered_map<text_style*, HFONT> fonts_;
};

int measure(HDC dc, const char* text, int length, int* height) {
  RECT r{0, 0, 0, 0};
  DrawTextA(dc, text, length, &r, DT_CALCRECT);
  if (height) *height = r.bottom - r.top;
  return r.right - r.left;
}

}  // namespace

void active_text_ctrl::layout(int width) {
  HDC dc = GetDC(nullptr);
  {
    style_fonts fonts(dc);
    int y = margin_y;
    int h = 0;
    int x = margin_x;
    for (paragraph_list::node* p = paragraphs.first; p; p = p->next) {
      active_text_paragraph& paragraph = *p->data;
      paragraph.rect = RECT{margin_x, y, width - margin_x, 0};
      x = margin_x + paragraph.indent;
      for (item_list::node* i = paragraph.first; i; i = i->next) {
        text_style* style = i->data->style;
        fonts.select(style);
        if (style->line_height == 0) measure(dc, "W", 1, &style->line_height);
        for (auto* w = i->data->first; w; w = w->next) {
          active_word& word = *w->data;
          int word_width =
              measure(dc, word.text.c_str(), static_cast<int>(word.text.size()), nullptr);
          // The first word of a line breaks too, when it does not fit.
          if (width - margin_x < x + word_width) {
            y += h + line_gap;
            h = 0;
            x = margin_x;
          }
          word.rect = RECT{x, y, x + word_width, y + style->line_height};
          x += word_width + word_gap;
          h = std::max(h, style->line_height);
        }
      }
      paragraph.rect.bottom = y + h + line_gap;
      y = paragraph.rect.bottom + paragraph_gap;
      x = margin_x;
    }
    // The horizontal extent is the margin: long words overhang instead of
    // asking for a horizontal scroll bar.
    content = RECT{0, 0, x, y};
  }
  ReleaseDC(nullptr, dc);
}

void active_text_ctrl::update_scroll_bars() {
  if (!window) return;
  RECT client{};
  GetClientRect(window, &client);
  const int bars[2] = {SB_HORZ, SB_VERT};
  const int client_extent[2] = {client.right - client.left, client.bottom - client.top};
  const int content_extent[2] = {content.right - content.left, content.bottom - content.top};
  for (int b = 0; b < 2; ++b) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_POS;
    GetScrollInfo(window, bars[b], &info);
    int c = client_extent[b], e = content_extent[b];
    SCROLLINFO set{};
    set.cbSize = sizeof set;
    set.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    if (c < e) {
      set.nMin = 0;
      set.nMax = e;
      set.nPage = static_cast<UINT>(c);
      set.nPos = std::clamp(info.nPos, 0, e - c);
    }
    SetScrollInfo(window, bars[b], &set, FALSE);
    ShowScrollBar(window, bars[b], c < e);
  }
}

void active_text_ctrl::recalc_layout() {
  after_change();
}

void active_text_ctrl::invalidate(const RECT* rect, bool erase) {
  if (!window) return;
  InvalidateRect(window, rect, erase);
  if (!(GetWindowLongA(window, GWL_STYLE) & WS_CHILD)) return;
  HWND parent = GetParent(window);
  RECT area{};
  if (rect)
    area = *rect;
  else
    GetClientRect(window, &area);
  MapWindowPoints(window, parent, reinterpret_cast<POINT*>(&area), 2);
  InvalidateRect(parent, &area, erase);
}
