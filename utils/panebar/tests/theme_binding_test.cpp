// The visual-style binding and the style load: the classic look with its
// reason in the log, versions and libraries without visual styles, the
// test visual style's library found in its folder or the system folder,
// and bars drawn with it.
#include <cstring>

#include <hb_pictures.h>

#include "bar_fixture.h"
#include "base/trace_log.h"
#include "plugin_fw/util/theme_api.h"
#include "style/explorer_bar_info.h"
#include "theme_fixture.h"

namespace {

using pbtest::bar_test;
using pbtest::library_place;

// The side bar's trace lines, through their debugger copy: "panebar.log"
// itself is one file for every test process running beside this one.
std::string panebar_log() {
  return HbDebugOutput();
}

void trace_to_the_debugger() {
  trace_log::set_flags(trace_log::flag_debugger);
  HbTestReset(HB_RESET_DEBUG_OUTPUT);
}

const ExplorerBarInfo& style() {
  return *ExplorerBarInfo::current;
}

TEST_F(bar_test, TheClassicLookIsPossibleButNotActiveAndSaysWhy) {
  trace_to_the_debugger();
  make_bar();
  EXPECT_EQ(theme_api::instance().themes_possible, 1);
  EXPECT_EQ(theme_api::instance().themes_active, 0);
  EXPECT_NE(panebar_log().find("util:142 error 2/"), std::string::npos) << panebar_log();
  // The built-in look: system colours and the built-in arrows.
  EXPECT_EQ(style().bar_style.fill_start.colorref(), GetSysColor(COLOR_WINDOW));
  EXPECT_NE(style().header_style.arrow_collapsed.strip, nullptr);
  EXPECT_EQ(style().header_style.main_header_image.bitmap, nullptr);
  EXPECT_STREQ(style().header_style.caption_font.lfFaceName, "Tahoma");
}

FARPROC WINAPI all_but_the_last(HMODULE module, LPCSTR name) {
  return std::strcmp(name, "EnableTheming") == 0 ? nullptr : GetProcAddress(module, name);
}
FARPROC WINAPI every_name(HMODULE module, LPCSTR name) {
  return GetProcAddress(module, name);
}

struct impossible_case {
  const char* name;
  DWORD version;
  FARPROC(WINAPI* find)(HMODULE, LPCSTR);
};

class ThemesImpossible : public bar_test, public ::testing::WithParamInterface<impossible_case> {};

TEST_P(ThemesImpossible, LeaveTheBuiltInLookWithStepOne) {
  trace_to_the_debugger();
  pbtest::select_test_theme(library_place::scheme_folder);
  theme_api::rebuild({GetParam().version, GetModuleHandleA("uxtheme.dll"), GetParam().find});
  EXPECT_EQ(theme_api::instance().themes_possible, 0);
  EXPECT_EQ(theme_api::instance().themes_active, 0);
  load_style();
  EXPECT_NE(panebar_log().find("util:142 error 1/"), std::string::npos) << panebar_log();
  EXPECT_EQ(style().header_style.main_header_image.bitmap, nullptr);
  EXPECT_NE(style().header_style.arrow_collapsed.strip, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, ThemesImpossible,
                         ::testing::Values(impossible_case{"Windows2000", 0x0005, every_name},
                                           impossible_case{"MissingEntryPoint", 0x0105,
                                                           all_but_the_last}),
                         [](const auto& info) { return std::string(info.param.name); });

// What the test theme's sheet gives, seen through the style object and
// the metrics message.
void expect_test_theme(HWND bar) {
  const header_style& h = style().header_style;
  EXPECT_STREQ(h.caption_font.lfFaceName, "Verdana");
  EXPECT_EQ(h.caption_font.lfHeight, 9);
  EXPECT_EQ(h.main_header_image.image_width, 120);
  EXPECT_NE(h.main_header_image.bitmap, nullptr);
  EXPECT_NE(h.arrow_expanded_hot.strip, nullptr);
  EXPECT_EQ(style().bar_style.fill_start.colorref(), RGB(123, 162, 231));
  EXPECT_EQ(style().bar_style.fill_end.colorref(), RGB(99, 117, 214));
  panebar_metrics m{};
  m.mask = METRICS_FONT | METRICS_LINK | METRICS_BODY;
  SendMessageA(bar, PANEBAR_GET_METRICS, reinterpret_cast<WPARAM>(&m), 0);
  EXPECT_STREQ(m.font.face_name, "Verdana");
  EXPECT_EQ(m.link_colour & 0xFFFFFF, RGB(33, 93, 198));
  EXPECT_EQ(m.body_colour & 0xFFFFFF, RGB(0xD6, 0xDF, 0xF7));
}

TEST_F(bar_test, TheThemesLibraryComesFromTheColourSchemesFolder) {
  make_bar();
  pbtest::select_test_theme(library_place::scheme_folder);
  EXPECT_EQ(theme_api::instance().themes_active, 1);
  expect_test_theme(bar);
  EXPECT_EQ(style_library(), nullptr);  // unloaded after the load
}

TEST_F(bar_test, TheSystemFoldersLibraryStandsInForAMissingOne) {
  make_bar();
  pbtest::select_test_theme(library_place::system_folder);
  expect_test_theme(bar);
}

TEST_F(bar_test, NoLibraryAnywhereLeavesTheNewStyleObjectAsItIs) {
  make_bar();
  pbtest::select_test_theme(library_place::nowhere);
  EXPECT_EQ(theme_api::instance().themes_active, 1);
  EXPECT_STREQ(style().header_style.caption_font.lfFaceName, "Tahoma");
  EXPECT_EQ(style().header_style.arrow_collapsed.strip, nullptr);  // defaults of a new object
}

TEST_F(bar_test, ATestThemeReachesBothBarsThroughOneNewStyleObject) {
  make_bar();
  HWND first = bar;
  bar = CreateWindowExA(0, PANEBAR_CLASS, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0, 200, 400,
                        parent, nullptr, nullptr, nullptr);
  // A mark on the old object: a new one, filled from the theme, has mode 0.
  ExplorerBarInfo::current->bar_style.fill_mode = 99;
  pbtest::select_test_theme(library_place::scheme_folder);
  ASSERT_NE(ExplorerBarInfo::current, nullptr);
  EXPECT_EQ(style().bar_style.fill_mode, 0);
  for (HWND each : {first, bar}) {
    expect_test_theme(each);
    hbtest::repaint(each);
    EXPECT_EQ(hbtest::pixel(each, 0, 300), RGB(99, 117, 214));
  }
  // Back to the classic look: the built-in look again.
  HbSetTestTheme(nullptr, nullptr);
  EXPECT_STREQ(style().header_style.caption_font.lfFaceName, "Tahoma");
  EXPECT_NE(style().header_style.arrow_collapsed.strip, nullptr);
}

TEST_F(bar_test, PictureOfABarInTheTestTheme) {
  make_bar(200, 300);
  const WPARAM active = insert(1, "Active content", 0);
  add_button(active, 1, "Allow scripts on this site");
  add_button(active, 2, "Block pop-up windows");
  const WPARAM tools = insert(1, "Tools", 0);
  add_button(tools, 3, "Options");
  insert(1, "Collapsed", 2);
  pbtest::select_test_theme(library_place::scheme_folder);
  run_animation();
  EXPECT_TRUE(hbtest::matches_reference(parent, "themed_bar"));
}

}  // namespace
