// The style-sheet reader's words and its walk over the sheet.
#include "theme/uifile_parser.h"

#include <algorithm>
#include <string_view>

namespace {

// The views point at string literals, which live as long as the program.
struct coded {
  std::string_view word;
  int32_t code;
};

// Codes start at 1 because run() uses 0 for "outside any known section".
constexpr coded kSections[] = {{"mainsectionss", SECTION_MAIN},
                               {"mainsectiontaskss", SECTION_MAIN_TASKS},
                               {"sectionss", SECTION_OTHER},
                               {"sectiontaskss", SECTION_TASKS},
                               {"taskpane", SECTION_TASKPANE}};

constexpr coded kElements[] = {
    {"button", ELEMENT_BUTTON},         {"destinationtask", ELEMENT_DESTINATIONTASK},
    {"actiontask", ELEMENT_ACTIONTASK}, {"title", ELEMENT_TITLE},
    {"arrow", ELEMENT_ARROW},           {"watermark", ELEMENT_WATERMARK},
    {"tasklist", ELEMENT_TASKLIST},     {"sectionlist", ELEMENT_SECTIONLIST},
    {"expando", ELEMENT_EXPANDO},       {"backdrop", ELEMENT_BACKDROP}};

constexpr coded kProperties[] = {{"content", PROPERTY_CONTENT},
                                 {"contentalign", PROPERTY_CONTENTALIGN},
                                 {"fontface", PROPERTY_FONTFACE},
                                 {"fontsize", PROPERTY_FONTSIZE},
                                 {"fontweight", PROPERTY_FONTWEIGHT},
                                 {"fontstyle", PROPERTY_FONTSTYLE},
                                 {"background", PROPERTY_BACKGROUND},
                                 {"foreground", PROPERTY_FOREGROUND},
                                 {"borderthickness", PROPERTY_BORDERTHICKNESS},
                                 {"bordercolor", PROPERTY_BORDERCOLOR},
                                 {"padding", PROPERTY_PADDING},
                                 {"margin", PROPERTY_MARGIN},
                                 {"cursor", PROPERTY_CURSOR}};

template <size_t N>
int32_t code_of(const coded (&table)[N], const std::string& word) {
  // An exact match with case; the -1 for no match stays distinct from code 0, which "cursor" uses.
  for (const coded& c : table)
    if (c.word == word) return c.code;
  return -1;
}

}  // namespace

int32_t section_code(const std::string& word) {
  return code_of(kSections, word);
}
int32_t element_code(const std::string& word) {
  return code_of(kElements, word);
}
int32_t property_code(const std::string& word) {
  return code_of(kProperties, word);
}

int32_t uifile_parser::read_element(int32_t base) {
  int32_t code = base;
  auto take = [&](const char* state, int32_t bit) {
    // Only peeks, so a word that is not the expected state stays for the walk.
    if (words_.peek() != state) return;
    words_.skip();
    // Each state has its own bit and is taken at most once, so adding works like or-ing: a title
    // with "mousefocused" is 8 + 512 = 520.
    code += bit;
  };
  // Only these state words are looked for: "button" with "mousefocused" and
  // "title" with "keyfocused" never arise.
  if (base == ELEMENT_BUTTON) take("keyfocused", STATE_KEYFOCUSED);
  if (base == ELEMENT_TITLE) take("mousefocused", STATE_MOUSEFOCUSED);
  // The order counts: after "mousefocused", a following "selected" is not taken, and the walk
  // passes over it.
  if (base == ELEMENT_ARROW) {
    take("selected", STATE_SELECTED);
    take("mousefocused", STATE_MOUSEFOCUSED);
  }
  return code;
}

// For example, the words style, resid, taskpane, sectionlist, padding, 1, 2, 3, 4 set section 5,
// element 128 and property 11, and apply() then reads the four numbers into list_margin.
void uifile_parser::run(ExplorerBarInfo& style) {
  while (words_.has_more()) {
    const std::string& w = words_.next();
    if (w == "style") {
      if (words_.peek() == "resid") {
        words_.skip();
        // An unknown name gives -1, raised to 0 here, so its contents are skipped like text
        // outside a section.
        section = std::max(section_code(words_.next()), 0);
      } else {
        section = 0;
      }
      continue;
    }
    // The element stays current across sections.
    if (w == "/style") {
      section = 0;
      continue;
    }
    if (section == 0) continue;
    if (const int32_t e = element_code(w); e > 0) {
      element = read_element(e);
      continue;
    }
    // Properties before the first known element have nothing to apply to.
    if (element == 0) continue;
    // Zero must pass here, unlike for elements, because "cursor" has code 0.
    if (const int32_t p = property_code(w); p >= 0) {
      property = p;
      // Takes the value's words from the same tokenizer, so the loop resumes after them; words it
      // leaves are looked up like any others.
      apply(style);
    }
  }
}
