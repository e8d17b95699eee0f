// The layout adjustment with fixed text metrics: 4 dialog units per
// character, 8 units per line.
#include <gtest/gtest.h>

#include "base/resources/dialog_layout.h"
#include "bytes.h"

namespace {

constexpr uint32_t visible = 0x50000000;  // WS_CHILD | WS_VISIBLE
constexpr uint32_t no_wrap = 0xC;         // SS_LEFTNOWORDWRAP
constexpr uint16_t button = 0x80, edit = 0x81, stat = 0x82, combo = 0x85;

// base_x 8 px and base_y 16 px: a character is 8 px = 4 units, a line
// 16 px = 8 units. Word-wrapped texts break at the width limit.
class fixed_measurer : public text_measurer {
 public:
  int base_x() const override { return 8; }
  int base_y() const override { return 16; }
  SIZE measure(std::u16string_view text, bool word_break, int limit) override {
    LONG width = LONG(text.size()) * 8;
    LONG lines = 1;
    if (word_break && limit > 0 && width > limit) {
      lines = (width + limit - 1) / limit;
      width = limit;
    }
    return {width, lines * 16};
  }
};

struct control {
  uint16_t cls;
  uint32_t style;
  int16_t x, y, cx, cy;
  uint16_t id;
  std::u16string text;
};

class layout : public ::testing::Test {
 protected:
  void make(std::vector<control> controls, int16_t cx = 200, int16_t cy = 100) {
    bytes d;
    d.u32(0x80C80000).u32(0).u16(uint16_t(controls.size())).rect(0, 0, cx, cy).u16(0).u16(0).text(u"T").align4();
    for (const auto& c : controls)
      d.u32(c.style).u32(0).rect(c.x, c.y, c.cx, c.cy).u16(c.id).ord(c.cls).text(c.text).u16(0).align4();
    ASSERT_NE(dialog_.read(d.data(), DWORD(d.size())), nullptr);
  }
  _dialog_item_data* item(int i) {
    auto* n = dialog_.items.first;
    while (i--) n = n->next;
    return n->data;
  }
  void translate(int i, std::u16string text) { item(i)->text = sz_or_ord::of_text(std::move(text)); }
  void run() {
    fixed_measurer m;
    dialog_layout l(dialog_);
    l.measure(m);
    l.adjust();
  }
  dlg_rect rect(int i) { return item(i)->rect; }

  _dialog_data dialog_{res_id(1)};
};

TEST_F(layout, unchanged_texts_keep_the_layout_but_narrow_push_buttons_widen) {
  make({{stat, visible, 7, 7, 40, 8, 0xFFFF, u"Name:"},           // 20 units of text
        {edit, visible | 0x80, 50, 7, 100, 12, 101, u""},
        {button, visible | 3, 7, 30, 60, 10, 102, u"Check me"},  // 32 + margin 28
        {button, visible | 1, 140, 80, 30, 14, 1, u"Cancel"}});  // 24 + 12 > 30
  run();
  EXPECT_EQ(rect(0), (dlg_rect{7, 7, 40, 8}));
  EXPECT_EQ(rect(1), (dlg_rect{50, 7, 100, 12}));
  EXPECT_EQ(rect(2), (dlg_rect{7, 30, 60, 10}));
  EXPECT_EQ(rect(3), (dlg_rect{140, 80, 36, 14}));
  EXPECT_EQ(dialog_.rect.cx, 206);  // grew by what the button grew past the old right
}

TEST_F(layout, a_check_box_keeps_its_margin_when_its_text_grows) {
  make({{button, visible | 3, 7, 7, 42, 10, 100, std::u16string(7, u'a')}});  // 28 wide, margin 14
  translate(0, std::u16string(12, u'b'));                                      // 48 wide
  run();
  EXPECT_EQ(rect(0).cx, 48 + 14);
}

TEST_F(layout, labels_in_one_column_take_the_width_of_the_longest) {
  make({{stat, visible | no_wrap, 7, 7, 40, 8, 0xFFFF, u"Name:"}, {stat, visible | no_wrap, 7, 20, 40, 8, 0xFFFF, u"Port:"}});
  translate(1, u"Portnummer:");  // 44 units
  run();
  EXPECT_EQ(rect(1).cx, 44 + 5);
  EXPECT_EQ(rect(0).cx, rect(1).cx);
  EXPECT_EQ(rect(0).x, rect(1).x);
}

TEST_F(layout, a_static_to_the_right_keeps_its_gap_and_right_edge_and_an_edit_moves_whole) {
  make({{stat, visible | no_wrap, 7, 7, 40, 8, 0xFFFF, u"Name:"},
        {stat, visible | no_wrap, 51, 7, 80, 8, 0xFFFF, u"value"},   // 4 units right of the label
        {stat, visible | no_wrap, 7, 30, 40, 8, 0xFFFF, u"Host:"},
        {edit, visible, 50, 28, 100, 12, 101, u""}});
  translate(0, u"Benutzername:");  // 52 units
  translate(2, u"Rechnername:");   // 48 units
  run();
  EXPECT_EQ(rect(0).cx, 57);       // 52 + 5; the column makes both labels 57 wide
  EXPECT_EQ(rect(2).cx, 57);
  EXPECT_EQ(rect(1).x, 7 + 57 + 4);
  EXPECT_EQ(rect(1).x + rect(1).cx, 51 + 80);  // right edge kept
  EXPECT_EQ(rect(3).x, 7 + 57 + 3);
  EXPECT_EQ(rect(3).cx, 100);      // an edit field does not shrink
}

TEST_F(layout, a_shrinking_static_stops_at_its_text_width_plus_5) {
  make({{stat, visible | no_wrap, 7, 7, 40, 8, 0xFFFF, u"Name:"}, {stat, visible | no_wrap, 51, 7, 40, 8, 0xFFFF, u"sixsix"}});
  translate(0, std::u16string(20, u'x'));  // 80 units
  run();
  EXPECT_EQ(rect(1).x, 7 + 85 + 4);
  EXPECT_EQ(rect(1).cx, 24 + 5);
}

TEST_F(layout, a_label_that_wraps_grows_and_pushes_the_controls_below) {
  make({{stat, visible, 7, 7, 40, 8, 0xFFFF, u"Name:"},
        {edit, visible, 7, 16, 100, 12, 101, u""},
        {combo, visible, 7, 30, 100, 60, 102, u""},
        {button, visible | 1, 150, 7, 40, 14, 1, u"OK"}});  // beside, not below
  translate(0, u"Vollstaendiger Name");  // wraps at 40 units (80 px): 2 lines
  run();
  EXPECT_EQ(rect(0).cy, 17);  // H 16 + 1
  EXPECT_EQ(rect(1).y, 7 + 17 + 1);
  EXPECT_EQ(rect(2).y, rect(1).y + 12 + 1);  // pushed on by the edit
  EXPECT_EQ(rect(3).y, 7);
  EXPECT_EQ(dialog_.rect.cy, 100 + (rect(2).y + 12) - (30 + 12));
}

TEST_F(layout, a_group_box_grows_around_a_grown_check_box) {
  make({{button, visible | 7, 5, 5, 100, 40, 0xFFFF, u"Options"},
        {button, visible | 3, 10, 15, 80, 10, 100, u"Log"}});  // 12 wide, margin 68
  translate(1, std::u16string(30, u'w'));                       // 120 wide
  run();
  EXPECT_EQ(rect(1).cx, 120 + 68);
  EXPECT_EQ(rect(0).x + rect(0).cx, rect(1).x + rect(1).cx + 5);
}

TEST_F(layout, controls_inside_a_moved_group_box_move_with_it) {
  make({{stat, visible, 7, 7, 40, 8, 0xFFFF, u"Text"},
        {button, visible | 7, 5, 20, 100, 40, 0xFFFF, u"Group"},
        {edit, visible, 10, 30, 80, 12, 101, u""}});
  translate(0, std::u16string(30, u'z'));  // wraps into 3 lines
  run();
  const int moved = rect(1).y - 20;
  EXPECT_GT(moved, 0);
  EXPECT_EQ(rect(2).y, 30 + moved);
}

TEST_F(layout, pushing_a_group_box_down_carries_its_contents_and_the_controls_below) {
  make({{button, visible | 7, 5, 5, 100, 40, 0xFFFF, u"Group"},
        {edit, visible, 10, 15, 80, 12, 101, u""},
        {button, visible, 5, 46, 50, 14, 1, u"OK"}});
  item(0)->rect.y += 10;
  dialog_.push_down(item(0), 10);
  EXPECT_EQ(rect(1).y, 25);
  EXPECT_EQ(rect(2).y, 15 + 40 + 1);
}

TEST_F(layout, a_horizontal_line_spans_the_new_width) {
  make({{button, visible, 7, 7, 40, 8, 1, u"OK"}, {stat, visible | 0x10, 7, 20, 186, 1, 0xFFFF, u""}}, 200);
  translate(0, std::u16string(60, u'x'));  // 240 units: the dialog grows
  run();
  EXPECT_GT(dialog_.rect.cx, 200);
  EXPECT_EQ(rect(1).cx, dialog_.rect.cx - 7 - 10);
}

TEST_F(layout, a_malformed_template_of_nested_group_boxes_ends) {
  std::vector<control> controls;
  for (int i = 0; i < 40; ++i)
    controls.push_back({button, visible | 7, int16_t(i), int16_t(i), int16_t(200 - 2 * i), int16_t(200 - 2 * i),
                        0xFFFF, u"G"});
  make(controls, 300, 300);
  for (int i = 0; i < 40; ++i) translate(i, std::u16string(40 + i, u'g'));
  run();  // ends
  SUCCEED();
}

TEST_F(layout, japanese_gives_every_dialog_the_cached_font_and_other_languages_keep_theirs) {
  make({{stat, visible, 7, 7, 40, 8, 0xFFFF, u"Name:"}});
  ASSERT_FALSE(dialog_.has_font());
  dialog_.prepare("jp");
  EXPECT_TRUE(dialog_.has_font());
  EXPECT_FALSE(dialog_.font_face.empty());
  EXPECT_GT(dialog_.point_size, 0);
  const std::u16string face = dialog_.font_face;
  // The font added now takes its place in the written form.
  std::vector<BYTE> out(dialog_.size());
  BYTE* end = dialog_.write(out.data(), DWORD(out.size()));
  _dialog_data reread{res_id(1)};
  ASSERT_EQ(reread.read(out.data(), DWORD(end - out.data())), out.data() + (end - out.data()));
  EXPECT_EQ(reread.font_face, face);
  EXPECT_EQ(reread.items.first->data->text.text, u"Name:");

  _dialog_data other{res_id(2)};
  bytes d;
  d.u16(1).u16(0xFFFF).u32(0).u32(0).u32(0x80C80040).u16(0).rect(0, 0, 100, 50).u16(0).u16(0).text(u"T");
  d.u16(9).u16(400).u8(0).u8(1).text(u"Tahoma").align4();
  ASSERT_NE(other.read(d.data(), DWORD(d.size())), nullptr);
  other.prepare("de");
  EXPECT_EQ(other.font_face, u"Tahoma");
  EXPECT_EQ(other.point_size, 9);
  other.prepare("jp");
  EXPECT_EQ(other.font_face, face);
  EXPECT_EQ(other.weight, 1);
  EXPECT_EQ(other.charset, 0);
}

}  // namespace
