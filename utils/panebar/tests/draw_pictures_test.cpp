// Pictures of what the draw manager paints: captions, toolbar, status and window bodies, the fade,
// an 8-bit screen.
#include <gtest/gtest.h>

#include <hb_recording.h>

#include "panebar_fixture.h"
#include "panes/xpstatus_pane.h"
#include "panes/xptoolbar_pane.h"
#include "panes/xpwindow_pane.h"

namespace {

constexpr COLORREF kBar = RGB(214, 223, 247);  // a bar background the fade shows

struct drawing {
  std::unique_ptr<ExplorerBarInfo> style = pbtest::builtin_style();
  draw_manager manager;
  std::unique_ptr<alpha_image_list> check = pbtest::mark_list(RGB(0, 120, 0), false);
  std::unique_ptr<alpha_image_list> radio = pbtest::mark_list(RGB(0, 0, 160), true);
  drawing() { manager.set_marks(check.get(), radio.get()); }
};

panebar_button_info button(int id, const char* text, int state = 1, int style = 0, int image = -1) {
  panebar_button_info b{};
  b.mask = BUTTON_INFO_ID | BUTTON_INFO_TEXT | BUTTON_INFO_STATE | BUTTON_INFO_STYLE;
  b.command_id = id;
  b.text = const_cast<char*>(text);
  b.state = state;
  b.style = style;
  if (image >= 0) {
    b.mask |= BUTTON_INFO_IMAGE;
    b.image = image;
  }
  return b;
}

// Places a pane at rect (content = window coordinates) and draws it.
void draw_at(panebar_pane& pane, drawing& d, const pbtest::buffer& canvas, const RECT& rect,
             const alpha_image_list* images = nullptr, int keyboard = 0) {
  pane.set_rect(rect, 0);
  pane.set_drawn_rect(rect);
  pane.draw(&d.manager, canvas.context(rect, d.style.get(), images, keyboard));
}

TEST(DrawPictures, CaptionsMainAndPlainInEveryState) {
  drawing d;
  xptoolbar_pane main_pane;  // the first pane made is the main pane
  xptoolbar_pane plain;
  ASSERT_EQ(panebar_pane::main(), &main_pane);
  auto icons = pbtest::solid_list({RGB(200, 40, 40)}, 32);
  pbtest::buffer canvas(200, 8 * 34 + 10);
  struct row {
    panebar_pane* pane;
    const char* text;
    bool expanded, hot, focused, icon;
  };
  const row rows[] = {
      {&main_pane, "Main collapsed", false, false, false, false},
      {&main_pane, "Main expanded hot", true, true, false, false},
      {&main_pane, "Main focused", false, false, true, false},
      {&plain, "Plain collapsed", false, false, false, false},
      {&plain, "Plain expanded", true, false, false, false},
      {&plain, "Plain hot", false, true, false, false},
      {&plain, "Plain focused", true, false, true, false},
      {&plain, "With an icon", false, false, false, true},
  };
  int y = 10;
  for (const row& r : rows) {
    r.pane->set_text(r.text);
    r.pane->set_state_bits(r.expanded ? PANE_EXPANDED : 0);
    r.pane->set_hot(r.hot);
    r.pane->set_focus(r.focused);
    if (r.icon) r.pane->set_image(0);
    draw_at(*r.pane, d, canvas, RECT{10, y, 190, y + 24}, r.icon ? icons.get() : nullptr, 1);
    y += 34;
  }
  EXPECT_TRUE(hbtest::picture_matches_reference(canvas.picture(), "captions"));
}

TEST(DrawPictures, ACollapsedPlainCaptionHasTheButtonFaceAndItsArrowTopRight) {
  drawing d;
  xptoolbar_pane main_pane;
  xptoolbar_pane plain;
  pbtest::buffer canvas(200, 44);
  draw_at(plain, d, canvas, RECT{10, 10, 190, 34});
  EXPECT_EQ(canvas.pixel(15, 12), GetSysColor(COLOR_BTNFACE));
  // The arrow's disc ends at the right inset (margin 1 + padding 2) and
  // starts at the top inset (0 + 2).
  const alpha_image_list* arrow = d.style->header_style.arrow_collapsed.strip.get();
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(d.style->header_style.arrow_collapsed.bounds.right, 187);
  EXPECT_EQ(d.style->header_style.arrow_collapsed.bounds.top, 12);
  EXPECT_EQ(canvas.pixel(187 - 11, 12 + 11), RGB(255, 255, 255));  // the disc's white centre
}

TEST(DrawPictures, NoFocusRectangleOutsideKeyboardMode) {
  drawing d;
  xptoolbar_pane pane;
  pane.set_text("Focused");
  pane.set_focus(true);
  pbtest::buffer with(200, 44), without(200, 44);
  draw_at(pane, d, with, RECT{10, 10, 190, 34}, nullptr, 1);
  draw_at(pane, d, without, RECT{10, 10, 190, 34}, nullptr, 0);
  // The focus rectangle runs 2 pixels inside the caption's left edge.
  EXPECT_NE(with.pixel(12, 20), without.pixel(12, 20));
  EXPECT_EQ(without.pixel(12, 20), GetSysColor(COLOR_ACTIVECAPTION));
}

// A toolbar pane of every kind of button; its rectangle's height is the
// expanded one unless given.
struct toolbar_fixture {
  drawing d;
  xptoolbar_pane pane;
  toolbar_fixture() {
    pane.set_images(
        pbtest::solid_list({RGB(230, 120, 0), RGB(0, 150, 220), RGB(120, 0, 200), RGB(0, 0, 0)}));
    pane.set_text("Ads");
    auto indented = button(5, "Indented check", 1, 1);
    indented.mask |= BUTTON_INFO_INDENT;
    indented.indent = 16;
    const panebar_button_info buttons[] = {
        button(1, "Enabled", 1, 0, 0),
        button(2, "Disabled", 0, 0, 1),
        button(3, "Checked image", 3, 1, 1),
        button(4, "Check mark off", 1, 1),
        indented,
        button(6, "Radio on", 3, 2),
        button(7, "A hot button with a text long enough to wrap", 1, 0, 2),
    };
    for (const auto& b : buttons) pane.add_button(&b);
    pane.set_state(0);
    pane.set_animating(false);
    pane.set_rect(RECT{10, 10, 190, 34}, 0);  // measures the rows
    auto* n = pane.buttons.first;
    for (int i = 0; i < 6; ++i) n = n->next;
    n->data->set_hot(true);
    pane.buttons.first->next->next->next->data->set_focus(true);  // "Check mark off"
  }
};

TEST(DrawPictures, ToolbarBodyWithEveryButton) {
  toolbar_fixture f;
  pbtest::buffer canvas(200, 20 + f.pane.get_expanded_height());
  draw_at(f.pane, f.d, canvas, RECT{10, 10, 190, 10 + f.pane.get_expanded_height()}, nullptr, 1);
  EXPECT_TRUE(hbtest::picture_matches_reference(canvas.picture(), "toolbar_body"));
  // The disabled button's text is grey.
  const RECT disabled = f.pane.buttons.first->next->data->get_hot_rect();
  EXPECT_TRUE([&] {
    for (int y = disabled.top; y < disabled.bottom; ++y)
      for (int x = 50; x < 120; ++x)
        if (canvas.pixel(x, y) == GetSysColor(COLOR_GRAYTEXT)) return true;
    return false;
  }());
}

TEST(DrawPictures, ToolbarBodyBottomUpAndHalfFaded) {
  toolbar_fixture f;
  const int E = f.pane.get_expanded_height();
  pbtest::buffer canvas(400, 40 + E + 60, kBar);
  // Bottom-up in a pane 60 pixels taller than its rows: the last row ends 5
  // pixels above the body's bottom.
  f.d.manager.set_style_bits(DRAW_BOTTOM_UP);
  draw_at(f.pane, f.d, canvas, RECT{10, 10, 190, 10 + E + 60});
  f.d.manager.set_style_bits(0);
  EXPECT_EQ(f.d.manager.get_style_bits(), 0);
  // Half way open: a body of (E - 24) / 2 pixels, half blended into the bar.
  f.pane.set_animating(true);
  const int half = 24 + (E - 24) / 2;
  draw_at(f.pane, f.d, canvas, RECT{210, 10, 390, 10 + half});
  EXPECT_TRUE(hbtest::picture_matches_reference(canvas.picture(), "toolbar_bottom_up_and_faded"));
  // The body fill (white) half way to the bar's colour.
  const COLORREF blended = canvas.pixel(380, 10 + 24 + 2);
  EXPECT_NEAR(GetRValue(blended), (255 + 214) / 2, 2);
  EXPECT_NEAR(GetGValue(blended), (255 + 223) / 2, 2);
}

TEST(DrawPictures, StatusBodiesTopDownAndBottomUp) {
  drawing d;
  xpstatus_pane first;  // the main pane
  xpstatus_pane second;
  for (xpstatus_pane* p : {&first, &second}) {
    p->set_text("Status");
    p->set_status_text("Site: example.com\nScripts blocked: 3\nPop-ups blocked: 1");
    p->set_state(0);
    p->set_animating(false);
    p->set_rect(RECT{10, 10, 190, 34}, 0);  // works out the body height
  }
  const int E = first.get_expanded_height();
  pbtest::buffer canvas(400, E + 40 + 20, kBar);
  draw_at(first, d, canvas, RECT{10, 10, 190, 10 + E});
  d.manager.set_style_bits(DRAW_BOTTOM_UP);
  draw_at(second, d, canvas, RECT{210, 10, 390, 10 + E + 20});
  EXPECT_TRUE(hbtest::picture_matches_reference(canvas.picture(), "status_bodies"));
}

TEST(DrawPictures, WindowBodiesAskTheHostedWindowToPaint) {
  drawing d;
  HWND parent = hbtest::make_parent();
  HWND bar = hbtest::make_window(WS_CHILD | WS_VISIBLE, parent, 1, "bar", 0, 0, 200, 300);
  HWND hosted = hbtest::make_window(WS_CHILD | WS_VISIBLE, bar, 2, "hosted", 0, 0, 50, 50);
  // The hosted window paints its part of the body green into the DC it is given.
  hbtest::recording().answer(WM_PRINTCLIENT, [](HWND, UINT, WPARAM w, LPARAM, LRESULT* result) {
    RECT r{20, 5, 60, 25};
    HBRUSH green = CreateSolidBrush(RGB(0, 160, 0));
    FillRect(reinterpret_cast<HDC>(w), &r, green);
    DeleteObject(green);
    *result = 0;
    return true;
  });
  xpwindow_pane pane(bar);
  pane.set_window(hosted);
  pane.set_text("Active content");
  pane.set_expanded_height(76);
  pane.set_state(0);
  pbtest::buffer canvas(200, 96);
  hbtest::recording().clear();
  draw_at(pane, d, canvas, RECT{10, 10, 190, 86});
  EXPECT_EQ(hbtest::recording().count(WM_PAINT, hosted), 1u);  // at rest, not kept visible
  EXPECT_FALSE(pane.is_dirty());
  pane.set_option(1);
  pane.set_dirty(true);
  hbtest::recording().clear();
  draw_at(pane, d, canvas, RECT{10, 10, 190, 86});
  EXPECT_EQ(hbtest::recording().count(WM_PRINTCLIENT, hosted), 1u);
  EXPECT_EQ(hbtest::recording().count(WM_PAINT, hosted), 0u);
  EXPECT_TRUE(hbtest::picture_matches_reference(canvas.picture(), "window_body"));
}

TEST(DrawPictures, EightBitScreen) {
  HbGdiSetScreenProfile(8, 96);
  toolbar_fixture f;
  // Every added arrow pixel is opaque on such a screen.
  const alpha_image_list* arrow = f.d.style->header_style.arrow_collapsed.strip.get();
  ASSERT_NE(arrow, nullptr);
  bool all_opaque = true;
  for (int i = 0; i < arrow->width * arrow->height; ++i)
    all_opaque &= arrow->image(0)[i * 4 + 3] == 255;
  EXPECT_TRUE(all_opaque);
  pbtest::buffer canvas(200, 20 + f.pane.get_expanded_height());
  draw_at(f.pane, f.d, canvas, RECT{10, 10, 190, 10 + f.pane.get_expanded_height()}, nullptr, 0);
  EXPECT_TRUE(hbtest::picture_matches_reference(canvas.picture(), "eight_bit_screen"));
}

}  // namespace
