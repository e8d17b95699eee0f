// Render nodes: every anchoring mode, the sibling fall-through, placing and drawing images.
#include <gtest/gtest.h>

#include "panebar_fixture.h"
#include "render/render_image.h"

namespace {

// A minimal concrete render for the tests. The enter and leave handlers count their calls, so a
// test can tell one crossing from a repeated one.
struct node : render {
  int entered = 0, left_count = 0;
  int kind() const override { return 1; }
  int mouse_enter() override { return ++entered; }
  int mouse_leave() override { return ++left_count; }
};

// The order of these calls matters: the node added before the child acts as its sibling, and of
// two overlapping nodes the later one gets the mouse.
node* add_child(render& parent, RECT frame) {
  auto* n = new node;
  n->frame_rect = frame;
  parent.children.add(n);
  return n;
}

struct anchor_case {
  const char* name;
  int edge;
  int mode;
  bool with_sibling;
  LONG expected;
  int left_mode = 0;  // the left edge's mode (modes 9 build on it)
  int top_mode = 0;
};

LONG edge(const RECT& r, int e) {
  return e == 0 ? r.left : e == 1 ? r.top : e == 2 ? r.right : r.bottom;
}

// How the expected numbers arise: parent right keeps the designed gap, 210 - (100 - 40) = 150;
// proportional right scales by 200 / 100, 10 + 40 * 2 = 90; mirror x adds the middles of the
// present and the designed parent and takes off the designed left, 110 + 50 - 20 = 140; sibling
// middle is 11 plus the vertical spacing 4; reference right is 25 + 7 = 32; left plus width is 30
// + 20 = 50.
TEST(RenderAnchors, EveryModeOfTheTable) {
  // Parent designed at (0, 0, 100, 100), now at (10, 20, 210, 220); the child
  // designed at (20, 30, 40, 60) with spacing (3, 4); the sibling before it
  // rests at (5, 6, 25, 16) and is the reference node, offsets (7, 8).
  const anchor_case cases[] = {
      {"fixed", 0, 0, true, 20},
      {"unknown mode", 1, 99, true, 30},
      {"parent left", 0, 1, true, 30},
      {"parent top", 1, 2, true, 50},
      {"parent right", 2, 3, true, 150},
      {"parent bottom", 3, 4, true, 180},
      {"proportional left", 0, 5, true, 50},
      {"proportional top", 1, 5, true, 80},
      {"proportional right", 2, 5, true, 90},
      {"proportional bottom", 3, 5, true, 140},
      {"mirror x", 0, 6, true, 140},
      {"mirror y", 1, 7, true, 140},
      {"below sibling", 1, 8, true, 20},
      {"left plus width", 2, 9, true, 50, 1},
      {"top plus height", 3, 10, true, 80, 0, 2},
      {"sibling top", 1, 11, true, 10},
      {"sibling middle", 1, 12, true, 15},
      {"right of sibling", 0, 13, true, 28},
      {"reference left", 0, 14, true, 12},
      {"reference top", 1, 15, true, 14},
      {"reference right", 2, 16, true, 32},
      {"reference bottom", 3, 17, true, 24},
      {"kept", 0, 18, true, 1},
      // Without a sibling 8 -> 13 -> 11 -> 12 -> 9: the left edge + the width.
      {"below sibling first", 2, 8, false, 50, 1},
      {"right of sibling first", 2, 13, false, 50, 1},
      {"sibling top first", 2, 11, false, 50, 1},
      {"sibling middle first", 2, 12, false, 50, 1},
  };
  for (const anchor_case& t : cases) {
    node parent;
    parent.frame_rect = RECT{0, 0, 100, 100};
    node* sibling = t.with_sibling ? add_child(parent, RECT{5, 6, 25, 16}) : nullptr;
    node* child = add_child(parent, RECT{20, 30, 40, 60});
    // Stale bounds that the other rows do not expect, so the 1 of the kept row can come from
    // nowhere but here.
    child->bounds = RECT{1, 2, 3, 4};
    child->set_spacing(POINT{3, 4});
    child->anchor[0] = t.left_mode;
    child->anchor[1] = t.top_mode;
    // Written after the two base modes: in a row for the left or top edge those lines put 0 into
    // the same slot, and the reverse order would wipe out the mode under test.
    child->anchor[t.edge] = t.mode;
    for (int e = 0; e < 4; ++e) {
      child->set_anchor_ref(sibling, e);
      child->set_anchor_offset(POINT{7, 8}, e);
    }
    parent.set_rect(RECT{10, 20, 210, 220});
    EXPECT_EQ(edge(child->bounds, t.edge), t.expected) << t.name;
    EXPECT_EQ(parent.bounds.right, 210) << t.name;
  }
}

// The designed and the present parent both run from -3 to 0. The shift rounds each half down to
// -2, and -2 + -2 - 0 gives -4; a division would round towards zero and give -2.
TEST(RenderAnchors, HalvesShiftNegativeSumsDown) {
  node parent;
  parent.frame_rect = RECT{-3, -3, 0, 0};
  node* child = add_child(parent, RECT{0, 0, 0, 0});
  child->anchor[0] = 6;
  parent.set_rect(RECT{-3, -3, 0, 0});
  EXPECT_EQ(child->bounds.left, -4);  // (-3 >> 1) twice, not -3 / 2
}

// No set_anchor_ref call is made, so mode 14 has nothing to measure from. The result is the
// designed 20, not the 30 that mode 1 would give by adding the parent's left.
TEST(RenderAnchors, AReferenceAnchorWithoutItsNodeKeepsTheDesignedEdge) {
  node parent;
  parent.frame_rect = RECT{0, 0, 100, 100};
  node* child = add_child(parent, RECT{20, 30, 40, 60});
  child->anchor[0] = 14;
  parent.set_rect(RECT{10, 20, 210, 220});
  EXPECT_EQ(child->bounds.left, 20);
}

// The children overlap between 5 and 10. At (6, 6) the later one wins and a is not entered, which
// is why a's count is still 1 after the whole walk.
TEST(RenderNodes, MouseMovesTrackTheLastChildUnderThePoint) {
  node parent;
  node* a = add_child(parent, RECT{});
  node* b = add_child(parent, RECT{});
  a->bounds = RECT{0, 0, 10, 10};
  b->bounds = RECT{5, 5, 20, 20};
  parent.mouse_move(POINT{6, 6});
  EXPECT_EQ(parent.hot_child, b);
  parent.mouse_move(POINT{2, 2});
  EXPECT_EQ(parent.hot_child, a);
  EXPECT_EQ(b->left_count, 1);
  parent.mouse_move(POINT{20, 20});  // right and bottom are outside
  EXPECT_EQ(parent.hot_child, nullptr);
  EXPECT_EQ(a->entered, 1);
  EXPECT_EQ(a->left_count, 1);
}

struct answering_owner : node {
  int ask_owner() override { return 7; }
};

TEST(RenderNodes, OwnersAnswerAndOutlinesAreDashed) {
  answering_owner top;
  node middle, leaf;
  middle.owner = &top;
  leaf.owner = &middle;
  EXPECT_EQ(leaf.ask_owner(), 7);  // asked through the chain
  node alone;
  EXPECT_EQ(alone.ask_owner(), 0);

  pbtest::buffer canvas(40, 40);
  alone.place(RECT{5, 5, 30, 30});
  alone.draw_outline(canvas.dc());
  // The loop covers 26 pixels of the top edge, so a count between 5 and 26 demands both black
  // pixels and gaps.
  int black = 0;
  for (int x = 5; x <= 30; ++x) black += canvas.pixel(x, 5) == RGB(0, 0, 0);
  EXPECT_GT(black, 5);
  EXPECT_LT(black, 26);  // dashes, not a line
  EXPECT_EQ(canvas.pixel(15, 15), RGB(255, 255, 255));
}

// A zero right or bottom becomes left + width or top + height: 5 + 21 = 26 and 6 + 23 = 29.
// Non-zero edges are taken as given, even where they differ from the picture's size.
TEST(RenderImages, PlaceTakesThePictureSizeForZeroEdges) {
  render_image image;
  image.image_width = 21;
  image.image_height = 23;
  image.place(RECT{5, 6, 0, 0});
  EXPECT_EQ(image.bounds.left, 5);
  EXPECT_EQ(image.bounds.top, 6);
  EXPECT_EQ(image.bounds.right, 26);
  EXPECT_EQ(image.bounds.bottom, 29);
  EXPECT_EQ(image.frame_rect.right, 26);
  image.place(RECT{5, 6, 50, 60});
  EXPECT_EQ(image.bounds.right, 50);
  EXPECT_EQ(image.bounds.bottom, 60);
  EXPECT_EQ(image.kind(), 4);
  EXPECT_EQ(image.frame_index, -1);
}

TEST(RenderImages, DrawStripRightAlignedBitmapCopiedAndChildrenAfter) {
  pbtest::buffer canvas(60, 30);
  render_image empty;  // no picture: only its child is drawn
  auto* child = new render_image;
  empty.children.add(child);
  HDC screen = GetDC(nullptr);
  // Made from the screen's context because a new memory context holds a monochrome bitmap, and one
  // compatible with that could not hold red.
  child->bitmap = CreateCompatibleBitmap(screen, 4, 4);
  ReleaseDC(nullptr, screen);
  {
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, child->bitmap);
    RECT r{0, 0, 4, 4};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(mem, &r, red);
    DeleteObject(red);
    // A bitmap can be selected into one context at a time, so it has to leave this one before it
    // is drawn.
    SelectObject(mem, old);
    DeleteDC(mem);
  }
  child->place(RECT{2, 2, 6, 6});
  empty.place(RECT{0, 0, 60, 30});
  empty.draw(canvas.dc());
  EXPECT_EQ(canvas.pixel(3, 3), RGB(255, 0, 0));
  EXPECT_EQ(canvas.pixel(7, 3), RGB(255, 255, 255));

  render_image strip;
  strip.strip = pbtest::solid_list({RGB(0, 0, 255)}, 8);
  strip.image_width = strip.image_height = 8;
  // The box is 20 wide and the picture 8, so right alignment covers x from 32 to 39.
  strip.place(RECT{20, 10, 40, 20});
  strip.draw(canvas.dc());
  EXPECT_EQ(canvas.pixel(38, 12), RGB(0, 0, 255));  // at the right edge
  EXPECT_EQ(canvas.pixel(30, 12), RGB(255, 255, 255));
}

TEST(RenderImages, SetFromIconTakesTheIconSize) {
  std::vector<uint32_t> colour(21 * 23, 0xFF102030u), mask(21 * 23, 0);
  HBITMAP c = CreateBitmap(21, 23, 1, 32, colour.data());
  HBITMAP m = CreateBitmap(21, 23, 1, 1, nullptr);
  ICONINFO info{TRUE, 0, 0, m, c};
  HICON icon = CreateIconIndirect(&info);
  // CreateIconIndirect copies both bitmaps, so the sources can go at once. The icon is destroyed
  // before the checks too, so the image has to hold its own pixels.
  DeleteObject(c);
  DeleteObject(m);
  render_image image;
  image.set_from_icon(icon);
  DestroyIcon(icon);
  EXPECT_EQ(image.image_width, 21);
  EXPECT_EQ(image.image_height, 23);
  ASSERT_TRUE(image.strip);
  EXPECT_EQ(image.strip->count, 1);
  EXPECT_EQ(image.strip->growth_step, 1);
  image.release_image();
  EXPECT_FALSE(image.strip);
  EXPECT_EQ(image.image_width, 0);
}

}  // namespace
