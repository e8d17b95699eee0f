// The four records of the side bar style: the bar, the task items (toolbar
// buttons), the pane bodies and the pane captions. Plain structures: the
// drawing code reads their fields directly; each has its default routine.
#pragma once

#include "style/panebar_image.h"
#include "style/style_values.h"

struct bar_style {
  style_colour fill_start;
  style_colour fill_end;
  int32_t fill_mode = 0;
  style_edges list_margin;
  style_edges list_padding;
  style_colour list_border;
  panebar_image list_image;
  panebar_image backdrop_image;
  int32_t backdrop_align = 0;  // no default routine sets it

  bar_style() { set_defaults(); }
  void set_defaults();
};

// Font-style bits of task_style::hot_font_style and the point fonts.
constexpr int32_t FONT_STYLE_BOLD = 1, FONT_STYLE_ITALIC = 2, FONT_STYLE_UNDERLINE = 4,
                  FONT_STYLE_STRIKEOUT = 8;

struct task_style {
  style_edges title_margin;
  style_edges task_padding;
  style_colour text_colour;
  style_colour hot_text_colour;
  int32_t hot_font_style = 0;
  uint8_t title_wrap = 0;

  task_style() { set_defaults(); }
  void set_defaults();
};

struct body_style {
  style_colour main_body_fill;
  style_colour body_fill;
  style_edges main_body_padding;
  style_edges body_padding;
  style_colour main_body_border;
  style_colour body_border;
  style_edges main_body_margin;
  style_edges body_margin;
  int32_t watermark_align = 0;

  body_style() { set_defaults(); }
  void set_defaults();
};

// A LOGFONT that can make its font.
class _logfont {
 public:
  LOGFONTA caption_font{};  // lfHeight holds the size in points
  virtual HFONT create_font() const { return CreateFontIndirectA(&caption_font); }

 protected:
  ~_logfont() = default;
};

struct header_style : _logfont {
  panebar_image main_header_image;
  panebar_image header_image;
  style_colour main_title_colour;
  style_colour title_colour;
  style_colour main_title_hot_colour;
  style_colour title_hot_colour;
  int32_t main_title_align = 0;
  int32_t title_align = 0;
  style_edges main_button_margin;
  style_edges button_margin;
  style_edges main_button_padding;
  style_edges button_padding;
  style_colour main_button_border;
  style_colour button_border;
  style_colour main_header_fill;
  style_colour header_fill;
  panebar_image main_arrow_expanded;
  panebar_image main_arrow_expanded_hot;
  panebar_image main_arrow_collapsed;
  panebar_image main_arrow_collapsed_hot;
  panebar_image arrow_expanded;
  panebar_image arrow_expanded_hot;
  panebar_image arrow_collapsed;
  panebar_image arrow_collapsed_hot;

  header_style() { set_defaults(); }
  virtual ~header_style() = default;
  void set_defaults();
  // Font-style bits of the caption font: bold above weight 699, italic,
  // underline, strikeout.
  int32_t caption_font_style() const;
};
