// The default routines of the four style records: system colours read when they run.
#include <cstring>

#include "style/style_records.h"

namespace {

// Fills the style records with their default look and turns the caption font into style bits. The
// colours taken from the system are those of the moment, so the routines have to run again to pick
// up a later change.
constexpr style_colour white{255, 255, 255, 255};
constexpr style_colour black{0, 0, 0, 255};

}  // namespace

void bar_style::set_defaults() {
  fill_start = fill_end = style_colour::system(COLOR_WINDOW);
  fill_mode = 3;
  list_margin = style_edges(12, 12, 12, 12);
  list_padding = style_edges(0, 0, 0, 0);
  list_border = style_colour::system(COLOR_WINDOW);
  // make_empty also drops children and anchors, so nothing from an earlier style stays in the
  // images.
  list_image.make_empty();
  backdrop_image.make_empty();
}

void task_style::set_defaults() {
  title_margin = style_edges(6, 0, 4, 0);
  task_padding = style_edges(0, 4, 0, 0);
  text_colour = hot_text_colour = style_colour::system(COLOR_BTNTEXT);
  hot_font_style = FONT_STYLE_UNDERLINE;
  title_wrap = 0;
}

void body_style::set_defaults() {
  main_body_fill = body_fill = style_colour::system(COLOR_WINDOW);
  main_body_padding = body_padding = style_edges(1, 0, 1, 1);
  main_body_border = style_colour::system(COLOR_HIGHLIGHT);
  body_border = style_colour::system(COLOR_BTNFACE);
  main_body_margin = body_margin = style_edges(12, 10, 12, 10);
  watermark_align = 2;
}

void header_style::set_defaults() {
  // Takes every font field from the stock GUI font first; face, height and weight are then
  // replaced, while fields such as the character set stay.
  GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof caption_font, &caption_font);
  std::memset(caption_font.lfFaceName, 0, sizeof caption_font.lfFaceName);
  std::strcpy(caption_font.lfFaceName, "Tahoma");
  // Unlike the pixel height GDI expects, this needs converting before a font is created: at 96
  // dpi, 8 points are MulDiv(8, 96, 72) = 11 pixels.
  caption_font.lfHeight = 8;  // points: 8.25 truncated
  caption_font.lfWeight = 700;
  main_title_colour = main_title_hot_colour = white;
  title_colour = title_hot_colour = black;
  main_title_align = title_align = 4;
  main_button_margin = button_margin = style_edges(10, 0, 1, 0);
  main_button_padding = button_padding = style_edges(2, 2, 2, 0);
  main_button_border = style_colour::system(COLOR_HIGHLIGHT);
  main_header_fill = style_colour::system(COLOR_ACTIVECAPTION);
  button_border = header_fill = style_colour::system(COLOR_BTNFACE);
}

int32_t header_style::caption_font_style() const {
  // The default weight of 700 counts as bold, a semi-bold 600 does not.
  int32_t bits = caption_font.lfWeight > 699 ? FONT_STYLE_BOLD : 0;
  if (caption_font.lfItalic) bits |= FONT_STYLE_ITALIC;
  if (caption_font.lfUnderline) bits |= FONT_STYLE_UNDERLINE;
  if (caption_font.lfStrikeOut) bits |= FONT_STYLE_STRIKEOUT;
  return bits;
}
