// What each property of a section and element writes into the style object.
#include <strings.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "theme/style_sheet_values.h"
#include "theme/uifile_parser.h"

namespace {

// Tests for either of two values, not a range: with SECTION_MAIN (1) and SECTION_OTHER (3),
// SECTION_MAIN_TASKS (2) does not match.
bool in(int32_t value, int32_t a, int32_t b) {
  return value == a || value == b;
}

// Caption and bar images take bitmaps: the target is emptied, then holds a
// copy; an icon is released and leaves it empty.
void to_bitmap_image(panebar_image& target, const style_image& image) {
  // Emptying first means that a later image for the same target replaces the earlier one, and that
  // an image which failed to load leaves the target empty.
  target.release_image();
  if (image.bitmap) target.set_bitmap(image.bitmap);
  // The handle belongs to this function and is freed only after the target has taken its copy.
  if (image.bitmap) DeleteObject(image.bitmap);
  if (image.icon) DestroyIcon(image.icon);
}

// Arrow images take icons; a bitmap is released and leaves them empty.
void to_icon_image(panebar_image& target, const style_image& image) {
  target.release_image();
  // The target must read the icon before the next line destroys it.
  if (image.icon) target.set_from_icon(image.icon);
  if (image.icon) DestroyIcon(image.icon);
  if (image.bitmap) DeleteObject(image.bitmap);
}

panebar_image* arrow_image(header_style& h, bool main, int32_t element) {
  // The whole code is compared, state bits included: a selected arrow under the mouse is 16 + 256
  // + 512 = 784. Selected means expanded. Null tells the caller that the element is not an arrow.
  switch (element) {
    case ELEMENT_ARROW: return main ? &h.main_arrow_collapsed : &h.arrow_collapsed;
    case ELEMENT_ARROW | STATE_SELECTED: return main ? &h.main_arrow_expanded : &h.arrow_expanded;
    case ELEMENT_ARROW | STATE_MOUSEFOCUSED:
      return main ? &h.main_arrow_collapsed_hot : &h.arrow_collapsed_hot;
    case ELEMENT_ARROW | STATE_SELECTED | STATE_MOUSEFOCUSED:
      return main ? &h.main_arrow_expanded_hot : &h.arrow_expanded_hot;
    default: return nullptr;
  }
}

int32_t point_size(const std::string& text) {
  const double size = std::strtod(text.c_str(), nullptr);
  // Converting a double outside the int32_t range is undefined, so both ends are limited before
  // the cast. The negated test also catches NaN, for which every ordering comparison is false.
  if (!(size > INT32_MIN)) return size < 0 ? INT32_MIN : 0;  // NaN gives 0
  // The cast drops the fraction, so "8.25" gives 8; text without a number gives 0.
  return size >= INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
}

}  // namespace

// Called by run() with a section and an element set. Most cases read their value before testing
// where it belongs, so that its words are used up even when nothing is written; otherwise run()
// would go on to look them up as elements or properties.
void uifile_parser::apply(ExplorerBarInfo& style) {
  header_style& h = style.header_style;
  // Most mappings treat the main and other sections as a pair, and their two task sections as
  // another; inside a pair the main section often has fields of its own.
  const bool caption = in(section, SECTION_MAIN, SECTION_OTHER);
  const bool tasks = in(section, SECTION_MAIN_TASKS, SECTION_TASKS);
  switch (property) {
    case PROPERTY_CONTENT:
      // Only an image is read here. Any other content stays in place, and run() walks over it.
      if (words_.peek() == "rcbmp") {
        words_.skip();
        apply_image(style);
      }
      return;
    case PROPERTY_CONTENTALIGN: {
      // Kept as a copy because both the alignment code and the wrap test need it.
      const std::string word = words_.next();
      const int32_t code = alignment_code(word);
      if (caption && element == ELEMENT_TITLE)
        (section == SECTION_MAIN ? h.main_title_align : h.title_align) = code;
      if (caption && element == ELEMENT_WATERMARK) style.body_style.watermark_align = code;
      if (tasks && element == ELEMENT_TITLE)
        style.task_style.title_wrap = alignment_wraps(word) ? 1 : 0;
      if (section == SECTION_TASKPANE && element == ELEMENT_BACKDROP)
        style.bar_style.backdrop_align = code;
      return;
    }
    case PROPERTY_FONTFACE: {
      const std::string face = read_library_text(words_);
      // The face name holds 31 characters; a longer one is cut.
      if (caption && element == ELEMENT_EXPANDO && !face.empty()) {
        // Clearing the whole array leaves the terminating NUL after at most 31 copied characters,
        // and no tail of a longer earlier name.
        std::memset(h.caption_font.lfFaceName, 0, sizeof h.caption_font.lfFaceName);
        std::memcpy(h.caption_font.lfFaceName, face.data(),
                    std::min(face.size(), sizeof h.caption_font.lfFaceName - 1));
      }
      return;
    }
    case PROPERTY_FONTSIZE: {
      const std::string size = read_library_text(words_);
      // An empty text, as from an absent string, leaves the height unchanged instead of setting it
      // to 0.
      if (caption && element == ELEMENT_EXPANDO && !size.empty())
        h.caption_font.lfHeight = point_size(size);
      return;
    }
    case PROPERTY_FONTWEIGHT: {
      const int32_t code = font_weight_code(read_library_text(words_));
      if (caption && element == ELEMENT_BUTTON) apply_font_code(h.caption_font, code);
      return;
    }
    case PROPERTY_FONTSTYLE: {
      const int32_t code = font_style_code(words_.next());
      if (caption && element == ELEMENT_TITLE) apply_font_code(h.caption_font, code);
      if (tasks && element == (ELEMENT_BUTTON | STATE_MOUSEFOCUSED))
        style.task_style.hot_font_style = code;
      return;
    }
    case PROPERTY_BACKGROUND: apply_background(style); return;
    case PROPERTY_FOREGROUND:
    // The colour is read as an argument, before apply_colour() decides whether any field takes it.
    case PROPERTY_BORDERCOLOR: apply_colour(style, read_colour(words_)); return;
    case PROPERTY_BORDERTHICKNESS:
    case PROPERTY_PADDING:
    case PROPERTY_MARGIN: apply_edges(style, read_edges(words_)); return;
    default: return;  // "cursor" has no value of its own
  }
}

void uifile_parser::apply_background(ExplorerBarInfo& style) {
  const std::string& word = words_.peek();
  if (strcasecmp(word.c_str(), "rcbmp") == 0) {
    words_.skip();
    apply_image(style);
    return;
  }
  if (strcasecmp(word.c_str(), "gradient") == 0) {
    words_.skip();
    const style_colour start = read_colour(words_);
    const style_colour end = read_colour(words_);
    const int32_t mode = read_number(words_);
    style.bar_style.fill_start = start;
    style.bar_style.fill_end = end;
    style.bar_style.fill_mode = mode;
    return;
  }
  const style_colour colour = read_colour(words_);
  // Four zero bytes mean no colour, as for an unknown name, and leave the fields as they are.
  // Black written as "rgb" 0 0 0 has alpha 255 and passes.
  if (!colour.blue && !colour.green && !colour.red && !colour.alpha) return;
  body_style& body = style.body_style;
  if (section == SECTION_MAIN && in(element, ELEMENT_WATERMARK, ELEMENT_TASKLIST))
    body.main_body_fill = colour;
  // An expando background in either section fills the headers and bodies of both. A tasklist
  // background read later replaces the body fill of its own section only, so the order in the
  // sheet decides.
  if (in(section, SECTION_MAIN, SECTION_OTHER) && element == ELEMENT_EXPANDO) {
    style.header_style.main_header_fill = style.header_style.header_fill = colour;
    body.main_body_fill = body.body_fill = colour;
  }
  if (section == SECTION_OTHER && element == ELEMENT_TASKLIST) body.body_fill = colour;
  if (section == SECTION_TASKPANE && in(element, ELEMENT_BACKDROP, ELEMENT_SECTIONLIST)) {
    // A single colour is stored as a gradient with equal ends, and the mode replaces one left by
    // an earlier gradient.
    style.bar_style.fill_start = style.bar_style.fill_end = colour;
    style.bar_style.fill_mode = 3;
  }
}

void uifile_parser::apply_image(ExplorerBarInfo& style) {
  // The image is loaded before its target is known, so each path from here must release it: the
  // two helpers do so themselves, and the last lines cover the rest.
  const style_image image = read_image(words_);
  header_style& h = style.header_style;
  const bool main = section == SECTION_MAIN;
  if (in(section, SECTION_MAIN, SECTION_OTHER) && element == ELEMENT_BUTTON)
    return to_bitmap_image(main ? h.main_header_image : h.header_image, image);
  // Other elements give null here and fall through to the tests below.
  if (in(section, SECTION_MAIN, SECTION_OTHER))
    if (panebar_image* arrow = arrow_image(h, main, element)) return to_icon_image(*arrow, image);
  if (section == SECTION_TASKPANE && element == ELEMENT_SECTIONLIST)
    return to_bitmap_image(style.bar_style.list_image, image);
  if (section == SECTION_TASKPANE && element == ELEMENT_BACKDROP)
    return to_bitmap_image(style.bar_style.backdrop_image, image);
  // No field takes this image, so its handle is freed here; returning without this would leak it.
  if (image.bitmap) DeleteObject(image.bitmap);
  if (image.icon) DestroyIcon(image.icon);
}

void uifile_parser::apply_colour(ExplorerBarInfo& style, const style_colour& colour) {
  header_style& h = style.header_style;
  const bool main = section == SECTION_MAIN;
  const bool plain_title = in(element, ELEMENT_BUTTON, ELEMENT_TITLE);
  // 1032 (title with keyfocused) is never read: its rows stay as they are.
  const bool hot_title =
      in(element, ELEMENT_TITLE | STATE_MOUSEFOCUSED, ELEMENT_TITLE | STATE_KEYFOCUSED);
  // Foreground and border colours share this function, and the property tells them apart; past
  // this block only border colours remain.
  if (property == PROPERTY_FOREGROUND) {
    if (in(section, SECTION_MAIN, SECTION_OTHER)) {
      if (plain_title) (main ? h.main_title_colour : h.title_colour) = colour;
      if (hot_title) (main ? h.main_title_hot_colour : h.title_hot_colour) = colour;
    } else if (in(section, SECTION_MAIN_TASKS, SECTION_TASKS)) {
      // Both task sections write the same fields, so the one later in the sheet wins.
      if (plain_title) style.task_style.text_colour = colour;
      if (element == (ELEMENT_TITLE | STATE_MOUSEFOCUSED))
        style.task_style.hot_text_colour = colour;
    }
    return;
  }
  if (in(section, SECTION_MAIN, SECTION_OTHER)) {
    if (element == ELEMENT_BUTTON) (main ? h.main_button_border : h.button_border) = colour;
    if (element == ELEMENT_TASKLIST)
      (main ? style.body_style.main_body_border : style.body_style.body_border) = colour;
  } else if (section == SECTION_TASKPANE && element == ELEMENT_SECTIONLIST) {
    style.bar_style.list_border = colour;
  }
}

// The field names are shifted against the sheet's: border thickness goes to the padding fields,
// padding to the margin fields, and a task's margin to task_padding. For example, "padding" 1 2 3
// 4 on the main section's button sets main_button_margin.
void uifile_parser::apply_edges(ExplorerBarInfo& style, const style_edges& edges) {
  header_style& h = style.header_style;
  body_style& body = style.body_style;
  const bool main = section == SECTION_MAIN;
  const bool caption = in(section, SECTION_MAIN, SECTION_OTHER);
  switch (property) {
    case PROPERTY_BORDERTHICKNESS:
      if (caption && element == ELEMENT_BUTTON)
        (main ? h.main_button_padding : h.button_padding) = edges;
      if (caption && element == ELEMENT_TASKLIST)
        (main ? body.main_body_padding : body.body_padding) = edges;
      if (section == SECTION_TASKPANE && element == ELEMENT_SECTIONLIST)
        style.bar_style.list_padding = edges;
      return;
    case PROPERTY_PADDING:
      if (caption && element == ELEMENT_BUTTON)
        (main ? h.main_button_margin : h.button_margin) = edges;
      if (caption && element == ELEMENT_TASKLIST)
        (main ? body.main_body_margin : body.body_margin) = edges;
      if (in(section, SECTION_MAIN_TASKS, SECTION_TASKS) && element == ELEMENT_TITLE)
        style.task_style.title_margin = edges;
      if (section == SECTION_TASKPANE && element == ELEMENT_SECTIONLIST)
        style.bar_style.list_margin = edges;
      return;
    case PROPERTY_MARGIN:
      // Destination and action tasks share one field, so the later margin wins.
      if (section == SECTION_MAIN_TASKS && in(element, ELEMENT_DESTINATIONTASK, ELEMENT_ACTIONTASK))
        style.task_style.task_padding = edges;
      return;
    default: return;
  }
}
