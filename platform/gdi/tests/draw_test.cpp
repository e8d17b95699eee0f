// Drawing: rectangles, lines, shapes and focus rectangles, pixel by pixel.
#include <windows.h>

#include "surface_fixture.h"

TEST(GdiDraw, FillRectAndFrameRectStayInsideTheRectangle) {
  MemSurface s(10, 10);
  s.fill(RGB(255, 255, 255));
  // Covers the pixels x 2 to 5 and y 3 to 7.
  RECT r{2, 3, 6, 8};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(s.dc, &r, red);
  EXPECT_EQ(s.rgb(2, 3), kRed);
  EXPECT_EQ(s.rgb(5, 7), kRed);
  EXPECT_EQ(s.rgb(6, 7), kWhite);  // right and bottom are exclusive
  EXPECT_EQ(s.rgb(5, 8), kWhite);
  s.fill(RGB(255, 255, 255));
  FrameRect(s.dc, &r, red);
  // The one-pixel frame lies inside the rectangle: left column 2, right column 5 and bottom row 7,
  // with (3, 5) left white.
  EXPECT_EQ(s.rgb(2, 5), kRed);
  EXPECT_EQ(s.rgb(5, 5), kRed);
  EXPECT_EQ(s.rgb(3, 7), kRed);
  EXPECT_EQ(s.rgb(3, 5), kWhite);
  // A system colour index + 1 stands for its brush.
  RECT all{0, 0, 10, 10};
  // COLOR_WINDOWTEXT is 8, so the value 9 travels as the handle. The added 1 keeps index 0 from
  // looking like a null brush.
  FillRect(s.dc, &all, reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_WINDOWTEXT + 1)));
  EXPECT_EQ(s.rgb(0, 0), kBlack);
  DeleteObject(red);
}

TEST(GdiDraw, LinesExcludeTheirLastPointAndFollowThePenStyle) {
  MemSurface s(40, 5);
  s.fill(RGB(255, 255, 255));
  HPEN solid = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
  HGDIOBJ old = SelectObject(s.dc, solid);
  MoveToEx(s.dc, 0, 0, nullptr);
  // Paints x = 0 to 9. The end point stays unpainted but becomes the current position, so a
  // following LineTo would begin with it and joined lines paint no point twice.
  LineTo(s.dc, 10, 0);
  EXPECT_EQ(s.rgb(0, 0), kBlue);
  EXPECT_EQ(s.rgb(9, 0), kBlue);
  EXPECT_EQ(s.rgb(10, 0), kWhite);
  POINT pos;
  GetCurrentPositionEx(s.dc, &pos);
  EXPECT_EQ(pos.x, 10);

  HPEN dot = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
  SelectObject(s.dc, dot);
  SetBkMode(s.dc, TRANSPARENT);
  MoveToEx(s.dc, 0, 2, nullptr);
  LineTo(s.dc, 12, 2);
  // Dots of 3 on, 3 off; the gaps keep the background in transparent mode.
  for (int x = 0; x < 12; ++x) EXPECT_EQ(s.rgb(x, 2), (x / 3) % 2 == 0 ? kBlack : kWhite) << x;
  SetBkMode(s.dc, OPAQUE);
  SetBkColor(s.dc, RGB(255, 0, 0));
  // The pattern begins anew with this line, so x = 4 falls into its first gap, 3 to 5.
  MoveToEx(s.dc, 0, 3, nullptr);
  LineTo(s.dc, 6, 3);
  EXPECT_EQ(s.rgb(4, 3), kRed);  // opaque gaps take the background colour

  HPEN dash = CreatePen(PS_DASH, 1, RGB(0, 0, 0));
  SelectObject(s.dc, dash);
  SetBkMode(s.dc, TRANSPARENT);
  MoveToEx(s.dc, 0, 4, nullptr);
  LineTo(s.dc, 30, 4);
  // These three points pin the dash pattern to 18 on and 6 off: 17 ends the first dash, 18 begins
  // the gap and 24 begins the next dash.
  EXPECT_EQ(s.rgb(17, 4), kBlack);
  EXPECT_EQ(s.rgb(18, 4), kWhite);
  EXPECT_EQ(s.rgb(24, 4), kBlack);
  // The last pen is deselected before the deletes, since a pen in use by a DC must not be deleted.
  SelectObject(s.dc, old);
  DeleteObject(solid);
  DeleteObject(dot);
  DeleteObject(dash);
}

TEST(GdiDraw, RectangleHasPenBorderAndBrushInside) {
  MemSurface s(10, 10);
  s.fill(RGB(255, 255, 255));
  HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  HGDIOBJ ob = SelectObject(s.dc, green);
  // The right and bottom edges are exclusive, so the border runs along 1 and 5. It is black
  // because a new DC starts with the black pen.
  Rectangle(s.dc, 1, 1, 6, 6);
  EXPECT_EQ(s.rgb(1, 1), kBlack);
  EXPECT_EQ(s.rgb(5, 5), kBlack);
  EXPECT_EQ(s.rgb(3, 3), kGreen);
  EXPECT_EQ(s.rgb(6, 6), kWhite);
  SelectObject(s.dc, GetStockObject(NULL_PEN));
  s.fill(RGB(255, 255, 255));
  // The fill now ends at 4 instead of 5, and the brush reaches the top-left corner that the pen
  // covered before.
  Rectangle(s.dc, 1, 1, 6, 6);
  EXPECT_EQ(s.rgb(1, 1), kGreen);
  EXPECT_EQ(s.rgb(4, 4), kGreen);
  EXPECT_EQ(s.rgb(5, 5), kWhite);  // without a pen, one pixel less
  SelectObject(s.dc, ob);
  DeleteObject(green);
}

TEST(GdiDraw, PolygonFillsItsInside) {
  MemSurface s(20, 20);
  s.fill(RGB(255, 255, 255));
  SelectObject(s.dc, GetStockObject(BLACK_BRUSH));
  SelectObject(s.dc, GetStockObject(NULL_PEN));
  // The long side is the line x + y = 16. (12, 1) and (1, 12) add up to 13 and lie inside; (14,
  // 14) adds up to 28 and lies outside.
  POINT tri[] = {{0, 0}, {16, 0}, {0, 16}};
  Polygon(s.dc, tri, 3);
  EXPECT_EQ(s.rgb(2, 2), kBlack);
  EXPECT_EQ(s.rgb(14, 14), kWhite);
  EXPECT_EQ(s.rgb(12, 1), kBlack);
  EXPECT_EQ(s.rgb(1, 12), kBlack);
}

TEST(GdiDraw, FocusRectangleDrawnTwiceRestoresThePixels) {
  MemSurface s(16, 16);
  // Gives every pixel a different value (the largest is 255 * 977 = 249135, below the mask), so a
  // pixel restored from the wrong place would show.
  for (int i = 0; i < 16 * 16; ++i) s.px[i] = static_cast<uint32_t>(i * 977) & 0xFFFFFF;
  std::vector<uint32_t> before(s.px, s.px + 256);
  RECT r{2, 2, 13, 11};
  DrawFocusRect(s.dc, &r);
  int changed = 0;
  // The frame of this 11 x 9 rectangle has 36 pixels and a dotted line changes only some of them,
  // so the test asks for more than 10 and not for an exact number.
  for (int i = 0; i < 256; ++i) changed += (s.px[i] & 0xFFFFFF) != before[i];
  EXPECT_GT(changed, 10);
  EXPECT_EQ(s.rgb(7, 7), before[7 * 16 + 7]);  // the inside is untouched
  // The focus rectangle is drawn by XOR, so the second drawing at the same place undoes the first.
  // Code that erases one must use the same rectangle.
  DrawFocusRect(s.dc, &r);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(s.px[i] & 0xFFFFFF, before[i]) << i;
}

TEST(GdiDraw, ClippingAndOriginsLimitDrawing) {
  MemSurface s(20, 20);
  s.fill(RGB(255, 255, 255));
  // Leaves x and y 5 to 9 open to drawing, although the fill below asks for the whole surface.
  IntersectClipRect(s.dc, 5, 5, 10, 10);
  RECT all{0, 0, 20, 20};
  FillRect(s.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(s.rgb(4, 4), kWhite);
  EXPECT_EQ(s.rgb(5, 5), kBlack);
  EXPECT_EQ(s.rgb(10, 10), kWhite);
  RECT box;
  EXPECT_EQ(GetClipBox(s.dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 5);
  EXPECT_EQ(box.right, 10);
  // A null region removes the clipping. Without this the pixel at (3, 4) below would lie outside
  // the old clip area and stay white.
  SelectClipRgn(s.dc, nullptr);
  s.fill(RGB(255, 255, 255));
  // Logical (0, 0) now falls on device pixel (3, 4). FillRect goes through that mapping and DPtoLP
  // reverses it.
  SetViewportOrgEx(s.dc, 3, 4, nullptr);
  RECT r{0, 0, 1, 1};
  FillRect(s.dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(s.rgb(3, 4), kBlack);
  POINT p{3, 4};
  DPtoLP(s.dc, &p, 1);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
  // World transforms need the advanced graphics mode. The identity is accepted, and a scaling
  // transform is expected to be refused rather than ignored.
  SetGraphicsMode(s.dc, GM_ADVANCED);
  XFORM identity{1, 0, 0, 1, 0, 0}, scale{2, 0, 0, 2, 0, 0};
  EXPECT_TRUE(SetWorldTransform(s.dc, &identity));
  EXPECT_FALSE(SetWorldTransform(s.dc, &scale));
}

TEST(GdiDraw, RegionsCombineTestAndFill) {
  HRGN a = CreateRectRgn(0, 0, 10, 10);
  HRGN b = CreateRectRgn(5, 5, 15, 15);
  // CombineRgn writes into an existing region, so the result needs a handle first, even an empty
  // one.
  HRGN r = CreateRectRgn(0, 0, 0, 0);
  // Region a covers 0 to 9 and b covers 5 to 14 in both directions. The overlap 5 to 9 is a single
  // rectangle, hence SIMPLEREGION; the other results need several. (12, 2) lies outside the union,
  // being right of a and above b.
  struct Case {
    int mode, kind;
    POINT in, out;
  } cases[] = {
      {RGN_AND, SIMPLEREGION, {6, 6}, {2, 2}},
      {RGN_OR, COMPLEXREGION, {12, 12}, {12, 2}},
      {RGN_XOR, COMPLEXREGION, {2, 2}, {6, 6}},
      {RGN_DIFF, COMPLEXREGION, {2, 8}, {7, 7}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CombineRgn(r, a, b, c.mode), c.kind) << c.mode;
    EXPECT_TRUE(PtInRegion(r, c.in.x, c.in.y)) << c.mode;
    EXPECT_FALSE(PtInRegion(r, c.out.x, c.out.y)) << c.mode;
  }
  RECT box;
  // The loop left the difference in r. The union is built again for the box here and for FillRgn
  // below.
  CombineRgn(r, a, b, RGN_OR);
  GetRgnBox(r, &box);
  EXPECT_EQ(box.right, 15);
  POINT tri[] = {{0, 0}, {10, 0}, {0, 10}};
  HRGN poly = CreatePolygonRgn(tri, 3, ALTERNATE);
  EXPECT_TRUE(PtInRegion(poly, 1, 1));
  EXPECT_FALSE(PtInRegion(poly, 9, 9));

  MemSurface s(20, 20);
  s.fill(RGB(255, 255, 255));
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRgn(s.dc, r, red);
  EXPECT_EQ(s.rgb(12, 12), kRed);
  EXPECT_EQ(s.rgb(12, 2), kWhite);
  s.fill(RGB(255, 255, 255));
  // Only the outermost pixels of a are painted: columns 0 and 9 on row 5, while (5, 5) keeps the
  // white.
  FrameRgn(s.dc, a, red, 1, 1);
  EXPECT_EQ(s.rgb(0, 5), kRed);
  EXPECT_EQ(s.rgb(9, 5), kRed);
  EXPECT_EQ(s.rgb(5, 5), kWhite);
  for (HGDIOBJ o : {HGDIOBJ(a), HGDIOBJ(b), HGDIOBJ(r), HGDIOBJ(poly), HGDIOBJ(red)}) DeleteObject(o);
}

TEST(GdiDraw, PatBltAndPatternBrushes) {
  MemSurface s(8, 8);
  s.fill(RGB(255, 255, 255));
  PatBlt(s.dc, 0, 0, 4, 8, DSTINVERT);
  EXPECT_EQ(s.rgb(0, 0), kBlack);
  EXPECT_EQ(s.rgb(4, 0), kWhite);
  // A 2x2 mono checker: 0 bits draw in the text colour, 1 bits in the back colour.
  BYTE rows[4] = {0x40, 0, 0x80, 0};  // rows padded to 2 bytes
  HBITMAP pat = CreateBitmap(2, 2, 1, 1, rows);
  HBRUSH br = CreatePatternBrush(pat);
  SetTextColor(s.dc, RGB(255, 0, 0));
  SetBkColor(s.dc, RGB(0, 0, 255));
  RECT r{0, 0, 8, 8};
  FillRect(s.dc, &r, br);
  EXPECT_EQ(s.rgb(0, 0), kRed);
  EXPECT_EQ(s.rgb(1, 0), kBlue);
  EXPECT_EQ(s.rgb(0, 1), kBlue);
  EXPECT_EQ(s.rgb(2, 2), kRed);
  HBRUSH hatch = CreateHatchBrush(HS_HORIZONTAL, RGB(0, 255, 0));
  // The DC's back colour is still blue. In opaque mode the gaps between the hatch lines would be
  // filled with it instead of staying white.
  SetBkMode(s.dc, TRANSPARENT);
  s.fill(RGB(255, 255, 255));
  FillRect(s.dc, &r, hatch);
  EXPECT_EQ(s.rgb(3, 4), kGreen);
  EXPECT_EQ(s.rgb(3, 3), kWhite);
  DeleteObject(br);
  DeleteObject(pat);
  DeleteObject(hatch);
}

TEST(GdiDraw, EdgesAndFrameControlsUseSystemColours) {
  MemSurface s(20, 20);
  s.fill(RGB(0, 0, 0));
  RECT r{0, 0, 10, 10};
  // A sunken edge is two lines thick, and BF_ADJUST shrinks the rectangle to what is left inside,
  // from 0..10 to 2..8.
  DrawEdge(s.dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  EXPECT_EQ(r.left, 2);
  EXPECT_EQ(r.right, 8);
  EXPECT_EQ(s.rgb(0, 5), GetSysColor(COLOR_BTNSHADOW) == RGB(160, 160, 160) ? 0xA0A0A0u : 0u);
  EXPECT_EQ(s.rgb(9, 5), 0xFFFFFFu);  // highlight on the bottom-right of a sunken edge
  RECT box{0, 0, 13, 13};
  DrawFrameControl(s.dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK);
  uint32_t window = 0xFFFFFF;
  EXPECT_EQ(s.rgb(6, 6), window);  // empty box
  DrawFrameControl(s.dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
  // Counts black pixels within the box, so the test needs a visible check mark without fixing its
  // exact shape.
  int marked = 0;
  for (int y = 2; y < 11; ++y)
    for (int x = 2; x < 11; ++x) marked += s.rgb(x, y) == 0;
  EXPECT_GT(marked, 5);
  RECT radio{0, 0, 13, 13};
  // Red is not among the colours of the control, so any corner pixel that was painted over would
  // show.
  s.fill(RGB(255, 0, 0));
  DrawFrameControl(s.dc, &radio, DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED);
  EXPECT_EQ(s.rgb(6, 6), 0u);  // the dot
  EXPECT_EQ(s.rgb(0, 0), kRed);  // corners outside the circle untouched
}

TEST(GdiDraw, HugeCoordinatesAreClippedNotWalked) {
  MemSurface s(10, 10);
  s.fill(RGB(255, 255, 255));
  SelectObject(s.dc, GetStockObject(BLACK_PEN));
  // The ends are 2000000000 pixels apart, which still fits a 32-bit int. Visiting each pixel would
  // take far too long, so the line has to be cut to the surface first.
  MoveToEx(s.dc, -1000000000, 5, nullptr);
  LineTo(s.dc, 1000000000, 5);
  EXPECT_EQ(s.rgb(0, 5), kBlack);
  EXPECT_EQ(s.rgb(9, 5), kBlack);
  SelectObject(s.dc, GetStockObject(BLACK_BRUSH));
  // With a radius of 1000000000 the squared terms reach 10^18, beyond 32 bits but within 64. The
  // whole surface lies near the centre, so it must come out filled.
  Ellipse(s.dc, -1000000000, -1000000000, 1000000000, 1000000000);
  EXPECT_EQ(s.rgb(3, 3), kBlack);
}
