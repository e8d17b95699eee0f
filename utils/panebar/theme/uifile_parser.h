// The style-sheet reader: walks the sheet's words once, keeping the current
// section, element and property, and writes the fields of the style object
// that each known property of a known section and element maps to. Built
// for one style load while the style library is loaded.
#pragma once

#include <cstdint>
#include <string>

#include "style/explorer_bar_info.h"
#include "theme/uifile_tokenizer.h"

// Section codes (the name after "style" "resid").
enum : int32_t {
  SECTION_MAIN = 1,        // "mainsectionss"
  SECTION_MAIN_TASKS = 2,  // "mainsectiontaskss"
  SECTION_OTHER = 3,       // "sectionss"
  SECTION_TASKS = 4,       // "sectiontaskss"
  SECTION_TASKPANE = 5,    // "taskpane"
};

// Element codes, with the state bits added by the state words.
enum : int32_t {
  ELEMENT_BUTTON = 1,
  ELEMENT_DESTINATIONTASK = 2,
  ELEMENT_ACTIONTASK = 4,
  ELEMENT_TITLE = 8,
  ELEMENT_ARROW = 16,
  ELEMENT_WATERMARK = 32,
  ELEMENT_TASKLIST = 64,
  ELEMENT_SECTIONLIST = 128,
  ELEMENT_EXPANDO = 2048,
  ELEMENT_BACKDROP = 4096,
  STATE_SELECTED = 256,
  STATE_MOUSEFOCUSED = 512,
  STATE_KEYFOCUSED = 1024,
};

// Property codes; "cursor" is known and has code 0.
enum : int32_t {
  PROPERTY_CURSOR = 0,
  PROPERTY_CONTENT = 1,
  PROPERTY_CONTENTALIGN = 2,
  PROPERTY_FONTFACE = 3,
  PROPERTY_FONTSIZE = 4,
  PROPERTY_FONTWEIGHT = 5,
  PROPERTY_FONTSTYLE = 6,
  PROPERTY_BACKGROUND = 7,
  PROPERTY_FOREGROUND = 8,
  PROPERTY_BORDERTHICKNESS = 9,
  PROPERTY_BORDERCOLOR = 10,
  PROPERTY_PADDING = 11,
  PROPERTY_MARGIN = 12,
};

// The codes of the words (compared with case); -1 for another word.
int32_t section_code(const std::string& word);
int32_t element_code(const std::string& word);
int32_t property_code(const std::string& word);

class uifile_parser {
 public:
  explicit uifile_parser(std::string text) : words_(std::move(text)) {}

  // Walks every word into the style object.
  void run(ExplorerBarInfo& style);

  int32_t section = 0;
  int32_t element = 0;
  int32_t property = 0;

 private:
  // The state words that may follow the element, each taken when it matches.
  int32_t read_element(int32_t base);
  // Reads the property's value and writes the fields it maps to.
  void apply(ExplorerBarInfo& style);
  void apply_background(ExplorerBarInfo& style);
  void apply_image(ExplorerBarInfo& style);
  void apply_colour(ExplorerBarInfo& style, const style_colour& colour);
  void apply_edges(ExplorerBarInfo& style, const style_edges& edges);

  uifile_tokenizer words_;
};
