// The style-sheet reader: preparing and cutting the text, the walk over
// sections, elements and properties, and every row of the mapping read
// back from the style object.
#include <functional>
#include <string>
#include <vector>

#include "panebar_fixture.h"
#include "theme/uifile_parser.h"
#include "theme_fixture.h"

namespace {

std::vector<std::string> words_of(const std::string& text) {
  return uifile_tokenizer(text).words();
}

// Wrapper names are overwritten with blanks, not cut out, and without regard to word limits: the
// pt inside description goes too and leaves descri and ion as two words. The brackets then end the
// numbers like any other delimiter.
TEST(StyleSheetWords, WrappersAreBlankedInOrderEvenInsideWords) {
  EXPECT_EQ(words_of("description rcstr(12) rcint(3) rect(1, 2) pt(4) rp(5)\n"),
            (std::vector<std::string>{"descri", "ion", "12", "3", "1", "2", "4", "5"}));
  // "rp" goes first: nothing of "rcstr" is left to blank after it.
  EXPECT_EQ(words_of("rprcstr \n"), (std::vector<std::string>{}));
}

// The last word mixes the characters that do not cut. The hash has to survive because colours are
// written as #010203, and the kept quotes are why a quoted section name matches nothing in the
// tests below.
TEST(StyleSheetWords, EveryDelimiterEndsAWordAndQuotesSlashesAndHashesDoNot) {
  EXPECT_EQ(words_of("a b\tc\nd\re\ff<g>h=i(j)k[l]m{n}o:p;q,r\\s \"t\"/u#v \n"),
            (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j",
                                      "k", "l", "m", "n", "o", "p", "q", "r", "s", "\"t\"/u#v"}));
}

// A word counts once a delimiter closes it, so a sheet has to end in one for its last word to be
// read. The 400 characters show that no such length limit cuts a word.
TEST(StyleSheetWords, AWordOpenAtTheEndIsLostAndLongWordsStayWhole) {
  EXPECT_EQ(words_of("title foreground"), (std::vector<std::string>{"title"}));
  const std::string long_word(400, 'w');
  EXPECT_EQ(words_of(long_word + " "), (std::vector<std::string>{long_word}));
}

// peek leaves the word in place and next takes it. Past the end both give an empty word and skip
// does nothing, so a caller may read on without asking has_more first.
TEST(StyleSheetWords, ReadingPastTheEndGivesEmptyWords) {
  uifile_tokenizer words("one \n");
  EXPECT_EQ(words.peek(), "one");
  EXPECT_EQ(words.next(), "one");
  EXPECT_FALSE(words.has_more());
  EXPECT_EQ(words.next(), "");
  words.skip();
  EXPECT_EQ(words.peek(), "");
}

// Starting point of the sheet tests: a style with its built-in defaults, and a loaded library for
// the strings and images that rcstr and rcbmp name by number. Google Test builds a new fixture for
// each test, so one test's writes do not reach the next.
class StyleSheet : public ::testing::Test {
 protected:
  std::unique_ptr<ExplorerBarInfo> style = pbtest::builtin_style();
  pbtest::loaded_style_library library;

  // Applies the sheet to the fixture's style and returns the finished parser, whose section and
  // element show where the walk stopped. The style is not reset in between, so a second call in
  // the same test builds on the writes of the first.
  uifile_parser run(const std::string& sheet) {
    uifile_parser parser(sheet);
    parser.run(*style);
    return parser;
  }
};

struct element_case {
  const char* sheet;
  int32_t section, element;
};

class StyleSheetWalk : public StyleSheet, public ::testing::WithParamInterface<element_case> {};

TEST_P(StyleSheetWalk, SectionsAndElementsWithTheirStateWords) {
  const uifile_parser parser = run(GetParam().sheet);
  EXPECT_EQ(parser.section, GetParam().section);
  EXPECT_EQ(parser.element, GetParam().element);
}

// State words add to the element's number: arrow is 16, selected adds 256 and mousefocused 512, so
// arrow selected mousefocused gives 784. The order counts: after mousefocused, selected is not
// taken, which leaves 528. For a button keyfocused adds 1024 and mousefocused nothing; for a title
// mousefocused adds 512 and keyfocused nothing. A style tag without a name, opening or closing,
// sets the section to 0 but leaves the element. Names match by exact case, and under an unknown
// section the element stays 0 too.
INSTANTIATE_TEST_SUITE_P(
    Table, StyleSheetWalk,
    ::testing::Values(
        element_case{"<style resid=mainsectionss>\nbutton keyfocused {\n", 1, 1025},
        element_case{"<style resid=mainsectionss>\nbutton mousefocused {\n", 1, 1},
        element_case{"<style resid=sectionss>\ntitle mousefocused {\n", 3, 520},
        element_case{"<style resid=sectionss>\ntitle keyfocused {\n", 3, 8},
        element_case{"<style resid=taskpane>\narrow selected {\n", 5, 272},
        element_case{"<style resid=taskpane>\narrow mousefocused {\n", 5, 528},
        element_case{"<style resid=taskpane>\narrow selected mousefocused {\n", 5, 784},
        element_case{"<style resid=taskpane>\narrow mousefocused selected {\n", 5, 528},
        element_case{"<style resid=mainsectiontaskss>\nexpando </style>\n", 0, 2048},
        element_case{"<style resid=sectiontaskss>\nbackdrop <style>\n", 0, 4096},
        element_case{"<style resid=\"mainsectionss\">\ntitle {\n", 0, 0},
        element_case{"<style resid=Mainsectionss>\ntitle {\n", 0, 0},
        element_case{"<style resid=mainsectionss>\nTitle {\n", 1, 0}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(StyleSheet, AQuotedSectionNameReadsNothing) {
  run("<style resid=\"mainsectionss\">\ntitle { foreground: #010203; }\n</style>\n");
  EXPECT_EQ(style->header_style.main_title_colour.colorref(), RGB(255, 255, 255));
}

// The section is known here but the element is still 0, and the mapping needs both.
TEST_F(StyleSheet, APropertyBeforeAnyElementWritesNothing) {
  run("<style resid=mainsectionss>\nforeground: #010203;\n</style>\n");
  EXPECT_EQ(style->header_style.main_title_colour.colorref(), RGB(255, 255, 255));
}

// The closing tag clears the section, not the element. The title is therefore still current when
// sectionss begins, and the bare property lands in title_colour, whose default is black.
TEST_F(StyleSheet, TheElementStaysCurrentIntoTheNextSection) {
  run("<style resid=mainsectionss>\ntitle { }\n</style>\n<style resid=sectionss>\nforeground: "
      "#010203;\n");
  EXPECT_EQ(style->header_style.title_colour.colorref(), RGB(1, 2, 3));
}

// mousefocused after button leaves the element at 1, as in the table above, so the italic cannot
// reach the hot style and the underline default stays.
TEST_F(StyleSheet, AButtonWithMouseFocusNeverGetsTheHotFontStyle) {
  run("<style resid=mainsectiontaskss>\nbutton mousefocused { fontstyle: italic; }\n");
  EXPECT_EQ(style->task_style.hot_font_style, FONT_STYLE_UNDERLINE);
}

TEST_F(StyleSheet, TitleWithKeyFocusNeverSetsTheHotColour) {
  run("<style resid=mainsectionss>\ntitle keyfocused { foreground: #010203; }\n");
  EXPECT_EQ(style->header_style.main_title_hot_colour.colorref(), RGB(255, 255, 255));
  // "keyfocused" is an unknown word: the colour went to the plain title.
  EXPECT_EQ(style->header_style.main_title_colour.colorref(), RGB(1, 2, 3));
}

// Spelled red first, although the bytes are stored blue first. Alpha is included so that an opaque
// black and the zero colour read differently.
std::string text(const style_colour& c) {
  return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) +
         "," + std::to_string(c.alpha);
}
// Follows the order of rect(1, 2, 3, 4) in a sheet and not the order in memory, so an expected
// text repeats the sheet's own numbers.
std::string text(const style_edges& e) {
  return std::to_string(e.left) + "," + std::to_string(e.top) + "," + std::to_string(e.right) +
         "," + std::to_string(e.bottom);
}
std::string text(int32_t v) {
  return std::to_string(v);
}

// One row of the mapping. field turns its target into text, which lets colours, edges and numbers
// share one expected type. property carries no semicolon because the test adds it.
struct mapping_row {
  const char* section;
  const char* element;
  const char* property;  // with its value
  std::function<std::string(const ExplorerBarInfo&)> field;
  const char* expected;
};

// The words of the sheet and the names of the style cross over: borderthickness goes to a padding
// field, padding to a margin field, and margin to task_padding. Check a new row by its sheet word
// and target, not by whether the two names agree.
class StyleSheetMapping : public StyleSheet, public ::testing::WithParamInterface<mapping_row> {};

TEST_P(StyleSheetMapping, EachRowWritesItsField) {
  const mapping_row& row = GetParam();
  const std::string before = row.field(*style);
  // Without this check a row whose expected value equals the default would pass even if nothing
  // were written. fontweight: rcstr(3) can expect 0 because the default weight is 700.
  ASSERT_NE(before, row.expected);
  run(std::string("<style resid=") + row.section + ">\n" + row.element + "\n{\n    " +
      row.property + ";\n}\n</style>\n");
  EXPECT_EQ(row.field(*style), row.expected);
}

// The lambda picks the text overload by the member's type, so a row names just the path below the
// style object.
#define FIELD(expr) [](const ExplorerBarInfo& s) { return text(s.expr); }

// Some sheets appear in two rows because one property fills two fields: the background of expando
// sets both header fills under mainsectionss and both body fills under sectionss. The reverse
// occurs too: button and title share title_colour for the foreground under sectionss. The three
// gradient rows use different sections and elements, yet all expect the bar's fill: 1,2,3 as its
// start, 4,5,6 as its end and 7 as its mode.
INSTANTIATE_TEST_SUITE_P(
    Table, StyleSheetMapping,
    ::testing::Values(
        mapping_row{"mainsectionss", "button", "foreground: #010203",
                    FIELD(header_style.main_title_colour), "1,2,3,255"},
        mapping_row{"mainsectionss", "title", "foreground: #010203",
                    FIELD(header_style.main_title_colour), "1,2,3,255"},
        mapping_row{"mainsectionss", "title mousefocused", "foreground: #010203",
                    FIELD(header_style.main_title_hot_colour), "1,2,3,255"},
        mapping_row{"sectionss", "button", "foreground: #010203", FIELD(header_style.title_colour),
                    "1,2,3,255"},
        mapping_row{"sectionss", "title", "foreground: #010203", FIELD(header_style.title_colour),
                    "1,2,3,255"},
        mapping_row{"sectionss", "title mousefocused", "foreground: #010203",
                    FIELD(header_style.title_hot_colour), "1,2,3,255"},
        mapping_row{"mainsectiontaskss", "button", "foreground: #010203",
                    FIELD(task_style.text_colour), "1,2,3,255"},
        mapping_row{"sectiontaskss", "title", "foreground: #010203", FIELD(task_style.text_colour),
                    "1,2,3,255"},
        mapping_row{"sectiontaskss", "title mousefocused", "foreground: #010203",
                    FIELD(task_style.hot_text_colour), "1,2,3,255"},
        mapping_row{"mainsectionss", "button", "bordercolor: #010203",
                    FIELD(header_style.main_button_border), "1,2,3,255"},
        mapping_row{"mainsectionss", "tasklist", "bordercolor: #010203",
                    FIELD(body_style.main_body_border), "1,2,3,255"},
        mapping_row{"sectionss", "button", "bordercolor: #010203",
                    FIELD(header_style.button_border), "1,2,3,255"},
        mapping_row{"sectionss", "tasklist", "bordercolor: #010203", FIELD(body_style.body_border),
                    "1,2,3,255"},
        mapping_row{"taskpane", "sectionlist", "bordercolor: #010203", FIELD(bar_style.list_border),
                    "1,2,3,255"},
        mapping_row{"mainsectionss", "watermark", "background: #010203",
                    FIELD(body_style.main_body_fill), "1,2,3,255"},
        mapping_row{"mainsectionss", "tasklist", "background: #010203",
                    FIELD(body_style.main_body_fill), "1,2,3,255"},
        mapping_row{"sectionss", "tasklist", "background: #010203", FIELD(body_style.body_fill),
                    "1,2,3,255"},
        mapping_row{"mainsectionss", "expando", "background: #010203",
                    FIELD(header_style.main_header_fill), "1,2,3,255"},
        mapping_row{"mainsectionss", "expando", "background: #010203",
                    FIELD(header_style.header_fill), "1,2,3,255"},
        mapping_row{"sectionss", "expando", "background: #010203", FIELD(body_style.main_body_fill),
                    "1,2,3,255"},
        mapping_row{"sectionss", "expando", "background: #010203", FIELD(body_style.body_fill),
                    "1,2,3,255"},
        mapping_row{"taskpane", "backdrop", "background: #010203", FIELD(bar_style.fill_end),
                    "1,2,3,255"},
        mapping_row{"taskpane", "sectionlist", "background: #010203", FIELD(bar_style.fill_start),
                    "1,2,3,255"},
        mapping_row{"sectionss", "title", "background: gradient(rgb(1, 2, 3), rgb(4, 5, 6), 7)",
                    FIELD(bar_style.fill_start), "1,2,3,255"},
        mapping_row{"mainsectiontaskss", "arrow",
                    "background: gradient(rgb(1, 2, 3), rgb(4, 5, 6), 7)",
                    FIELD(bar_style.fill_end), "4,5,6,255"},
        mapping_row{"taskpane", "backdrop", "background: gradient(rgb(1, 2, 3), rgb(4, 5, 6), 7)",
                    FIELD(bar_style.fill_mode), "7"},
        mapping_row{"mainsectionss", "button", "borderthickness: rect(1, 2, 3, 4)",
                    FIELD(header_style.main_button_padding), "1,2,3,4"},
        mapping_row{"mainsectionss", "tasklist", "borderthickness: rect(1, 2, 3, 4)",
                    FIELD(body_style.main_body_padding), "1,2,3,4"},
        mapping_row{"sectionss", "button", "borderthickness: rect(1, 2, 3, 4)",
                    FIELD(header_style.button_padding), "1,2,3,4"},
        mapping_row{"sectionss", "tasklist", "borderthickness: rect(1, 2, 3, 4)",
                    FIELD(body_style.body_padding), "1,2,3,4"},
        mapping_row{"taskpane", "sectionlist", "borderthickness: rect(1, 2, 3, 4)",
                    FIELD(bar_style.list_padding), "1,2,3,4"},
        mapping_row{"mainsectionss", "button", "padding: rect(1, 2, 3, 4)",
                    FIELD(header_style.main_button_margin), "1,2,3,4"},
        mapping_row{"mainsectionss", "tasklist", "padding: rect(1, 2, 3, 4)",
                    FIELD(body_style.main_body_margin), "1,2,3,4"},
        mapping_row{"sectionss", "button", "padding: rect(1, 2, 3, 4)",
                    FIELD(header_style.button_margin), "1,2,3,4"},
        mapping_row{"sectionss", "tasklist", "padding: rect(1, 2, 3, 4)",
                    FIELD(body_style.body_margin), "1,2,3,4"},
        mapping_row{"mainsectiontaskss", "title", "padding: rect(1, 2, 3, 4)",
                    FIELD(task_style.title_margin), "1,2,3,4"},
        mapping_row{"sectiontaskss", "title", "padding: rect(1, 2, 3, 4)",
                    FIELD(task_style.title_margin), "1,2,3,4"},
        mapping_row{"taskpane", "sectionlist", "padding: rect(1, 2, 3, 4)",
                    FIELD(bar_style.list_margin), "1,2,3,4"},
        mapping_row{"mainsectiontaskss", "destinationtask", "margin: rect(1, 2, 3, 4)",
                    FIELD(task_style.task_padding), "1,2,3,4"},
        mapping_row{"mainsectiontaskss", "actiontask", "margin: rect(1, 2, 3, 4)",
                    FIELD(task_style.task_padding), "1,2,3,4"},
        mapping_row{"mainsectionss", "title", "contentalign: topright",
                    FIELD(header_style.main_title_align), "8"},
        mapping_row{"mainsectionss", "watermark", "contentalign: bottomleft",
                    FIELD(body_style.watermark_align), "1"},
        mapping_row{"sectionss", "title", "contentalign: topright", FIELD(header_style.title_align),
                    "8"},
        mapping_row{"sectionss", "watermark", "contentalign: bottomleft",
                    FIELD(body_style.watermark_align), "1"},
        mapping_row{"mainsectiontaskss", "title", "contentalign: wrapleft",
                    FIELD(task_style.title_wrap), "1"},
        mapping_row{"sectiontaskss", "title", "contentalign: wrapleft",
                    FIELD(task_style.title_wrap), "1"},
        mapping_row{"taskpane", "backdrop", "contentalign: topright",
                    FIELD(bar_style.backdrop_align), "8"},
        mapping_row{"mainsectionss", "expando", "fontsize: rcstr(2)",
                    FIELD(header_style.caption_font.lfHeight), "9"},
        mapping_row{"sectionss", "button", "fontweight: rcstr(3)",
                    FIELD(header_style.caption_font.lfWeight), "0"},
        mapping_row{"mainsectionss", "title", "fontstyle: italic",
                    FIELD(header_style.caption_font.lfItalic), "1"},
        mapping_row{"sectionss", "title", "fontstyle: underline",
                    FIELD(header_style.caption_font.lfUnderline), "1"}),
    [](const auto& info) { return "row" + std::to_string(info.index); });

// The same properties where no row applies read their values and write nothing.
TEST_F(StyleSheet, PropertiesWithoutARowWriteNothing) {
  // Joined into one string, so a write to any of the four shows. The same properties do reach
  // these fields from elsewhere: margin of an actiontask writes task_padding under
  // mainsectiontaskss, but not under sectiontaskss as here.
  const std::string before =
      text(style->header_style.main_title_colour) + text(style->bar_style.list_margin) +
      text(style->body_style.body_fill) + text(style->task_style.task_padding);
  run("<style resid=taskpane>\ntitle { foreground: #010203; padding: rect(1, 2, 3, 4); "
      "}\n</style>\n"
      "<style resid=mainsectionss>\nexpando { padding: rect(1, 2, 3, 4); }\nsectionlist { "
      "background: #010203; }\n"
      "</style>\n<style resid=sectiontaskss>\nactiontask { margin: rect(1, 2, 3, 4); "
      "}\n</style>\n");
  EXPECT_EQ(text(style->header_style.main_title_colour) + text(style->bar_style.list_margin) +
                text(style->body_style.body_fill) + text(style->task_style.task_padding),
            before);
}

TEST_F(StyleSheet, FontFaceAndSizeComeFromTheLibrarysStrings) {
  // lfFaceName has room for 32 characters, so string 5 is cut to 31 and a terminator. String 99 is
  // the missing one, and the height stays at its default of 8.
  run("<style resid=sectionss>\nexpando { fontface: rcstr(5); fontsize: rcstr(99); }\n");
  // 31 characters of the face; a missing string changes nothing.
  EXPECT_STREQ(style->header_style.caption_font.lfFaceName, "A face name much longer than th");
  EXPECT_EQ(style->header_style.caption_font.lfHeight, 8);
  // expando under mainsectionss writes the same caption font as under sectionss, so the short name
  // replaces the long one and has to bring its own terminator.
  run("<style resid=mainsectionss>\nexpando { fontface: rcstr(1); }\n");
  EXPECT_STREQ(style->header_style.caption_font.lfFaceName, "Verdana");
}

TEST_F(StyleSheet, FontCodesAddUpUntilAPlainOne) {
  LOGFONTA& f = style->header_style.caption_font;
  // The three codes pile up on the default bold, so the weight is still 700 after them.
  run("<style resid=mainsectionss>\ntitle { fontstyle: italic; fontstyle: underline; fontstyle: "
      "strikeout; }\n");
  EXPECT_EQ(f.lfWeight, 700);
  EXPECT_TRUE(f.lfItalic && f.lfUnderline && f.lfStrikeOut);
  run("<style resid=mainsectionss>\nbutton { fontweight: rcstr(4); }\n");
  EXPECT_EQ(f.lfWeight, 700);
  // As a fontstyle value, bold acts as the plain code: it replaces what has piled up, so the
  // weight falls from 700 to 0 and the three flags go out.
  run("<style resid=mainsectionss>\ntitle { fontstyle: bold; }\n");
  EXPECT_EQ(f.lfWeight, 0);
  EXPECT_FALSE(f.lfItalic || f.lfUnderline || f.lfStrikeOut);
}

// Navy gives the zero colour here, just as argb(0, 0, 0, 0) does. As a background it is skipped
// and the fill keeps the window colour; as a foreground it is stored.
TEST_F(StyleSheet, AZeroColourIsNoBackgroundButIsAForeground) {
  run("<style resid=sectionss>\ntasklist { background: Navy; background: argb(0, 0, 0, 0); }\n"
      "title { foreground: Navy; }\n");
  EXPECT_EQ(style->body_style.body_fill.colorref(), GetSysColor(COLOR_WINDOW));
  // Compared as text because the default black has the same colorref; the alpha of 0 in place of
  // 255 proves the write.
  EXPECT_EQ(text(style->header_style.title_colour), "0,0,0,0");
}

// With names, neither the second colour nor the mode comes from the sheet. The default mode is 3,
// so the 0 was written and not left over. The rgb form in the table above does give two colours
// and its own mode.
TEST_F(StyleSheet, AGradientOfTwoNamesHasTheFirstNameTwice) {
  run("<style resid=taskpane>\nsectionlist { background: gradient(Red, Blue, 2); }\n");
  EXPECT_EQ(text(style->bar_style.fill_start), "255,0,0,255");
  EXPECT_EQ(text(style->bar_style.fill_end), "255,0,0,255");
  EXPECT_EQ(style->bar_style.fill_mode, 0);
}

// background and content can both carry an image, and section and element choose the target.
// Entries with 6 as the second argument end as a bitmap, those with 3 as a strip. selected picks
// the expanded arrow and mousefocused the hot one, so arrow mousefocused under sectionss fills
// arrow_collapsed_hot. After background the upper-case RCBMP works as well.
TEST_F(StyleSheet, ImagesOfBothFormsGoToTheirTargets) {
  run("<style resid=mainsectionss>\nbutton { background: rcbmp(100, 6, #FF00FF, 0, 0, 1, 0); }\n"
      "arrow selected { content: rcbmp(111, 3, 0, 0, 0, 0, 0); }\n</style>\n"
      "<style resid=sectionss>\nbutton { content: rcbmp(101, 6, #FF00FF, 0, 0, 1, 0); }\n"
      "arrow mousefocused { background: RCBMP(112, 3, 0, 0, 0, 0, 0); }\n</style>\n"
      "<style resid=taskpane>\nsectionlist { background: rcbmp(120, 6, #FF00FF, 0, 0, 1, 0); }\n"
      "backdrop { content: rcbmp(120, 6, #FF00FF, 0, 0, 1, 0); }\n</style>\n");
  const header_style& h = style->header_style;
  for (const panebar_image* caption : {&h.main_header_image, &h.header_image}) {
    EXPECT_NE(caption->bitmap, nullptr);
    EXPECT_EQ(caption->image_width, 120);
    EXPECT_EQ(caption->image_height, 25);
  }
  for (const panebar_image* arrow : {&h.main_arrow_expanded, &h.arrow_collapsed_hot}) {
    ASSERT_NE(arrow->strip, nullptr);
    EXPECT_EQ(arrow->image_width, 21);
    EXPECT_EQ(arrow->image_height, 23);
  }
  for (const panebar_image* bar :
       {&style->bar_style.list_image, &style->bar_style.backdrop_image}) {
    EXPECT_NE(bar->bitmap, nullptr);
    EXPECT_EQ(bar->image_width, 40);
  }
}

// The button and the section list take the bitmap form, the arrow the strip form. An image of the
// wrong form still clears its target, so the arrow's built-in strip and the list bitmap loaded
// first are both gone afterwards.
TEST_F(StyleSheet, AnImageOfTheOtherFormLeavesItsTargetEmptyAndIsReleased) {
  run("<style resid=taskpane>\nsectionlist { background: rcbmp(120, 6, #FF00FF, 0, 0, 1, 0); }\n");
  // Counted after the list image is loaded, so that its bitmap is in the total. The second sheet
  // frees it and leaves no handle behind, which makes the expected figure one less.
  const int bitmaps = HbGdiObjectCount(OBJ_BITMAP), icons = HbGdiObjectCount(HbGdiIconType());
  run("<style resid=mainsectionss>\nbutton { background: rcbmp(110, 3, 0, 0, 0, 0, 0); }\n"
      "arrow { content: rcbmp(100, 6, #FF00FF, 0, 0, 1, 0); }\n</style>\n"
      "<style resid=taskpane>\nsectionlist { background: rcbmp(110, 3, 0, 0, 0, 0, 0); }\n");
  const header_style& h = style->header_style;
  EXPECT_EQ(h.main_header_image.bitmap, nullptr);
  EXPECT_EQ(h.main_arrow_collapsed.strip, nullptr);
  EXPECT_EQ(h.main_arrow_collapsed.bitmap, nullptr);
  EXPECT_EQ(style->bar_style.list_image.bitmap, nullptr);
  EXPECT_EQ(style->bar_style.list_image.strip, nullptr);
  // The list image's bitmap went; the handles loaded for the sheet went too.
  EXPECT_EQ(HbGdiObjectCount(OBJ_BITMAP), bitmaps - 1);
  EXPECT_EQ(HbGdiObjectCount(HbGdiIconType()), icons);
}

// The same upper-case word is accepted after background, as the test of both forms shows.
TEST_F(StyleSheet, ContentTakesOnlyALowerCaseRcbmp) {
  run("<style resid=mainsectionss>\nbutton { content: RCBMP(100, 6, #FF00FF, 0, 0, 1, 0); }\n");
  EXPECT_EQ(style->header_style.main_header_image.bitmap, nullptr);
}

}  // namespace
