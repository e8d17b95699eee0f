// Painting of the tree view: the custom-draw order per visible item, a
// parent's post-paint drawing an image left of the label, the background
// colour, and pictures of a tree with lines, buttons, images and the
// selection with and without the focus.
#include <gtest/gtest.h>

#include <utility>

#include "tree_test_util.h"

using namespace tvtest;

namespace {

// Compared with pixels read back, so it must reach the screen unchanged.
constexpr COLORREF kRed = RGB(255, 0, 0);

// 16x16 images: a filled square with a dark border in each colour.
HIMAGELIST make_images(std::initializer_list<COLORREF> colors) {
  // The caller owns the returned list and frees it with ImageList_Destroy, after the tree using it
  // is gone.
  HIMAGELIST il = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, static_cast<int>(colors.size()), 0);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  for (COLORREF c : colors) {
    // Made from the screen DC; a new memory DC holds a monochrome bitmap, and one compatible with
    // it would lose the colours.
    HBITMAP bm = CreateCompatibleBitmap(screen, 16, 16);
    HGDIOBJ old = SelectObject(dc, bm);
    // The border covers x 2 to 13 and y 3 to 13; shrunk by one on each side, the fill covers x 3
    // to 12 and y 4 to 12.
    RECT all{0, 0, 16, 16}, inner{2, 3, 14, 14};
    HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255)), dark = CreateSolidBrush(RGB(64, 64, 64)),
           fill = CreateSolidBrush(c);
    FillRect(dc, &all, magenta);
    FillRect(dc, &inner, dark);
    InflateRect(&inner, -1, -1);
    FillRect(dc, &inner, fill);
    for (HBRUSH b : {magenta, dark, fill}) DeleteObject(b);
    // The bitmap has to be out of the DC before the image list reads it.
    SelectObject(dc, old);
    // Magenta becomes the transparent part, so it cannot serve as one of the colours asked for.
    // The list keeps its own copy, which is why the bitmap can be deleted next.
    ImageList_AddMasked(il, bm, RGB(255, 0, 255));
    DeleteObject(bm);
  }
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return il;
}

// Creates the parent alone; each test makes the tree with the styles and size it needs and stores
// it in the member, which draws() relies on.
class TreePaint : public ::testing::Test {
 protected:
  void SetUp() override { parent = make_parent(); }
  void TearDown() override { DestroyWindow(parent); }
  // Copies out the custom-draw records in the order they came, leaving out those sent by other
  // controls.
  std::vector<NMTVCUSTOMDRAW> draws() {
    std::vector<NMTVCUSTOMDRAW> out;
    for (const auto& n : recording().notifications(NM_CUSTOMDRAW))
      if (n.from == tree) out.push_back(n.as<NMTVCUSTOMDRAW>());
    return out;
  }
  HWND parent = nullptr, tree = nullptr;
};

TEST_F(TreePaint, CustomDrawGoesItemByItemOverTheVisibleRowsOnly) {
  tree = make_tree(parent, TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT);
  std::vector<HTREEITEM> items;
  // The parameter 100 + i identifies a row in its draw record. Forty rows must be more than the
  // window shows, because the loop below indexes items by the visible count.
  for (int i = 0; i < 40; ++i) items.push_back(insert(tree, TVI_ROOT, ("row " + std::to_string(i)).c_str(), TVI_LAST, 100 + i));
  // Row 1 stays collapsed, so this child must not turn up among the draws.
  insert(tree, items[1], "child");
  HbPumpMessages();
  recording().clear();
  hbtest::repaint(tree);
  ASSERT_EQ(draws().size(), 1u);  // nothing asked: the control's stage alone
  EXPECT_EQ(draws()[0].nmcd.dwDrawStage, static_cast<DWORD>(CDDS_PREPAINT));
  // The answers steer what follows: the control's pre-paint asks for item stages and a closing
  // post-paint, and an item's pre-paint asks for that item's post-paint. Without them the tree
  // would send its first stage alone, as just checked.
  recording().answer_notification(NM_CUSTOMDRAW, [&](NMHDR* h, LRESULT* r) {
    auto* cd = reinterpret_cast<NMTVCUSTOMDRAW*>(h);
    *r = cd->nmcd.dwDrawStage == CDDS_PREPAINT       ? CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT
         : cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT ? CDRF_NOTIFYPOSTPAINT
                                                     : CDRF_DODEFAULT;
    return true;
  });
  // Drops the records of the first repaint; the answer set above has to stay in force.
  recording().clear();
  hbtest::repaint(tree);
  RECT cr{};
  GetClientRect(tree, &cr);
  RECT r0 = item_rect(tree, items[0], FALSE);
  // Rounds up, so a row cut by the bottom edge counts as visible. With a height of 100 and rows of
  // 16, (100 + 15) / 16 gives 7, the last one partly shown.
  int shown = (cr.bottom + (r0.bottom - r0.top) - 1) / (r0.bottom - r0.top);
  std::vector<std::pair<DWORD, HTREEITEM>> want{{CDDS_PREPAINT, nullptr}};
  for (int i = 0; i < shown; ++i) {
    want.push_back({CDDS_ITEMPREPAINT, items[static_cast<size_t>(i)]});
    want.push_back({CDDS_ITEMPOSTPAINT, items[static_cast<size_t>(i)]});
  }
  want.push_back({CDDS_POSTPAINT, nullptr});
  std::vector<std::pair<DWORD, HTREEITEM>> got;
  for (const auto& d : draws()) got.push_back({d.nmcd.dwDrawStage, reinterpret_cast<HTREEITEM>(d.nmcd.dwItemSpec)});
  EXPECT_EQ(got, want);
  // Index 0 is the control's pre-paint, 1 and 2 belong to the first item, so 3 opens the second,
  // whose parameter is 101.
  auto second = draws()[3];  // the second item's pre-paint
  EXPECT_EQ(second.nmcd.lItemlParam, 101);
  EXPECT_EQ(second.iLevel, 0);
  EXPECT_EQ(second.nmcd.rc.top, r0.bottom);
  // The rectangle given to the owner runs to the right edge of the client area, not just to the
  // end of the label.
  EXPECT_EQ(second.nmcd.rc.right, cr.right);
}

TEST_F(TreePaint, APostPaintDrawsAnImageInTheBoxLeftOfTheLabel) {
  tree = make_tree(parent, TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS);
  HIMAGELIST room = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 0);  // reserves the icon room only
  SendMessageA(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(room));
  HTREEITEM logs = insert(tree, TVI_ROOT, "Firewall Logs");
  HTREEITEM conn = insert(tree, logs, "Connections");
  insert(tree, logs, "Rules");
  expand(tree, logs, TVE_EXPAND);
  HIMAGELIST icons = make_images({kRed});
  // The frame's way: at each item's post-paint, the image centred in the
  // 22 pixels left of the text rectangle.
  recording().answer_notification(NM_CUSTOMDRAW, [&](NMHDR* h, LRESULT* r) {
    auto* cd = reinterpret_cast<NMTVCUSTOMDRAW*>(h);
    if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) *r = CDRF_NOTIFYITEMDRAW;
    else if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) *r = CDRF_NOTIFYPOSTPAINT;
    else {
      RECT text = item_rect(tree, reinterpret_cast<HTREEITEM>(cd->nmcd.dwItemSpec));
      // (22 - 16) / 2 is 3, so the image starts 19 pixels left of the text and ends 3 pixels short
      // of it.
      int x = text.left - 22 + (22 - 16) / 2, y = text.top + (text.bottom - text.top - 16) / 2;
      ImageList_Draw(icons, 0, cd->nmcd.hdc, x, y, ILD_TRANSPARENT);
      *r = CDRF_DODEFAULT;
    }
    return true;
  });
  // The row looked at is the selected one in a focused tree, so the picture also has to hold
  // beside the highlight.
  select(tree, conn);
  SetFocus(tree);
  hbtest::repaint(tree);
  RECT text = item_rect(tree, conn);
  // Eleven pixels left of the text is column 8 of the image, well inside its red fill.
  POINT inside{text.left - 11, (text.top + text.bottom) / 2};
  EXPECT_EQ(hbtest::pixel(tree, inside.x, inside.y), kRed);
  EXPECT_FALSE(hbtest::has_color(tree, RECT{text.left, text.top, text.right, text.bottom}, kRed));
  EXPECT_TRUE(hbtest::matches_reference(parent, "tree_post_paint_icons"));
  // The tree goes first: it still refers to one list, and the drawing answer uses the other
  // through a reference to a local variable.
  DestroyWindow(tree);
  ImageList_Destroy(room);
  ImageList_Destroy(icons);
}

TEST_F(TreePaint, TheBackgroundColourFillsTheEmptyPart) {
  tree = make_tree(parent, TVS_HASLINES);
  insert(tree, TVI_ROOT, "one");
  // -1 stands for the system's window colour. The cast to LONG compares 32 bits, whichever way the
  // result was widened.
  EXPECT_EQ(static_cast<LONG>(SendMessageA(tree, TVM_GETBKCOLOR, 0, 0)), -1);
  // Setting a colour returns the one before it, still -1 here.
  EXPECT_EQ(static_cast<LONG>(SendMessageA(tree, TVM_SETBKCOLOR, 0, RGB(200, 220, 255))), -1);
  hbtest::repaint(tree);
  // The point lies below the single row, where nothing but the background is painted.
  EXPECT_EQ(hbtest::pixel(tree, 150, 200), RGB(200, 220, 255));
  // Passing -1 gives up the own colour and goes back to the system's.
  SendMessageA(tree, TVM_SETBKCOLOR, 0, -1);
  hbtest::repaint(tree);
  EXPECT_EQ(hbtest::pixel(tree, 150, 200), GetSysColor(COLOR_WINDOW));
}

TEST_F(TreePaint, LinesButtonsImagesAndTheSelectionWithAndWithoutFocus) {
  // TVS_SHOWSELALWAYS keeps the selection visible without the focus; the second picture depends on
  // it.
  tree = make_tree(parent, TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS, 220, 180);
  HIMAGELIST icons = make_images({RGB(240, 200, 40), RGB(60, 140, 220)});
  SendMessageA(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(icons));
  HTREEITEM logs = insert(tree, TVI_ROOT, "Firewall Logs", TVI_LAST, 0, 0);
  insert(tree, logs, "Connections", TVI_LAST, 0, 1);
  HTREEITEM rules = insert(tree, logs, "Rules", TVI_LAST, 0, 0);
  insert(tree, rules, "Inbound", TVI_LAST, 0, 1);
  insert(tree, rules, "Outbound", TVI_LAST, 0, 1);
  insert(tree, logs, "Trace", TVI_LAST, 0, 1);
  HTREEITEM fav = insert(tree, TVI_ROOT, "Favorites", TVI_LAST, 0, 0);
  // Favorites is never expanded: the child gives it a button but no row of its own in the
  // pictures.
  insert(tree, fav, "hidden", TVI_LAST, 0, 1);
  expand(tree, logs, TVE_EXPAND);
  expand(tree, rules, TVE_EXPAND);
  select(tree, rules);
  SetFocus(tree);
  EXPECT_TRUE(hbtest::matches_reference(parent, "tree_focused"));
  // Moving the focus to the parent is the one change between the two pictures.
  SetFocus(parent);
  EXPECT_TRUE(hbtest::matches_reference(parent, "tree_unfocused"));
  DestroyWindow(tree);
  ImageList_Destroy(icons);
}

TEST_F(TreePaint, ABoldLabelIsDrawnAndMeasuredBold) {
  tree = make_tree(parent, TVS_HASLINES, 220, 120);
  HTREEITEM plain = insert(tree, TVI_ROOT, "Scripting");
  // The same text twice, so a difference in width or ink can come only from the weight.
  HTREEITEM bold = insert(tree, TVI_ROOT, "Scripting");
  TVITEMA item{};
  item.mask = TVIF_STATE;
  item.hItem = bold;
  item.state = item.stateMask = TVIS_BOLD;
  SendMessageA(tree, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  hbtest::repaint(tree);
  const RECT a = item_rect(tree, plain), b = item_rect(tree, bold);
  EXPECT_GT(b.right - b.left, a.right - a.left);
  // More ink in the bold row's label.
  const auto ink = [&](const RECT& r) {
    // Counts pixels whose red part is below 128 as ink, which takes dark text on a light
    // background.
    int dark = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) dark += GetRValue(hbtest::pixel(tree, x, y)) < 128 ? 1 : 0;
    return dark;
  };
  EXPECT_GT(ink(b), ink(a));
}

// An owner that keeps a band of the tree's non-client top (for a header
// laid over it) and lets the mouse through there.
constexpr int kBand = 20;
// The procedure that banded_tree replaced and passes messages on to. There is one for the whole
// file, so one tree at a time can be banded.
WNDPROC g_tree_proc = nullptr;
LRESULT CALLBACK banded_tree(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCALCSIZE) {
    // The control works out its own client area first; the band is then taken off the top of that
    // result.
    const LRESULT r = CallWindowProcA(g_tree_proc, hwnd, message, wparam, lparam);
    // With wParam set, lParam points to NCCALCSIZE_PARAMS, whose first rectangle is the new client
    // area; otherwise it points to a plain RECT.
    RECT* rect = wparam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam)->rgrc[0] : reinterpret_cast<RECT*>(lparam);
    rect->top += kBand;
    return r;
  }
  if (message == WM_NCHITTEST) {
    // The casts to short keep the sign, as screen coordinates are negative on a monitor left of or
    // above the primary one.
    POINT at{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
    ScreenToClient(hwnd, &at);
    // The band lies above the client area, at client y from -20 to -1. HTTRANSPARENT hands the
    // mouse to a window of the same thread underneath.
    if (at.y < 0 && at.y >= -kBand) return HTTRANSPARENT;
  }
  return CallWindowProcA(g_tree_proc, hwnd, message, wparam, lparam);
}

TEST_F(TreePaint, AnOwnersNonClientTopShrinksTheRowsArea) {
  tree = make_tree(parent, TVS_HASLINES, 200, 120);
  g_tree_proc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(tree, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&banded_tree)));
  // SWP_FRAMECHANGED makes the system send WM_NCCALCSIZE again; without it the client area would
  // keep the size it had before the procedure was replaced.
  SetWindowPos(tree, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  HTREEITEM first = insert(tree, TVI_ROOT, "first");
  insert(tree, TVI_ROOT, "second");
  HbPumpMessages();
  RECT client{}, outer{};
  GetClientRect(tree, &client);
  GetWindowRect(tree, &outer);
  EXPECT_EQ(client.bottom, outer.bottom - outer.top - kBand);
  // Item rectangles are in client coordinates, so the first row stays at 0 while its place on the
  // screen moves down by the band.
  EXPECT_EQ(item_rect(tree, first, FALSE).top, 0);
  // The first row is drawn below the band.
  POINT origin{0, 0};
  ClientToScreen(tree, &origin);
  EXPECT_EQ(origin.y, outer.top + kBand);
  TVHITTESTINFO hit{};
  hit.pt = {20, 5};
  EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))), first);
  // WM_NCHITTEST takes screen coordinates; five pixels above the client origin is inside the band.
  EXPECT_EQ(SendMessageA(tree, WM_NCHITTEST, 0, MAKELPARAM(origin.x + 5, origin.y - 5)), HTTRANSPARENT);
  // Puts the control's own procedure back before TearDown destroys the window.
  SetWindowLongPtrA(tree, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_tree_proc));
}

TEST_F(TreePaint, WithoutItsOwnHorizontalBarTheTreeKeepsTheOwnersRange) {
  // TVS_NOHSCROLL stops the tree from running a horizontal bar of its own, while WS_HSCROLL still
  // gives the window one for the owner to set.
  tree = make_tree(parent, TVS_HASLINES | TVS_NOHSCROLL | WS_HSCROLL, 200, 120);
  SCROLLINFO set{};
  set.cbSize = sizeof set;
  set.fMask = SIF_RANGE | SIF_PAGE;
  set.nMax = 499;
  set.nPage = 150;
  SetScrollInfo(tree, SB_HORZ, &set, TRUE);
  HTREEITEM first = insert(tree, TVI_ROOT, "a label far wider than the tree is, so that it would scroll");
  for (int i = 0; i < 11; ++i) insert(tree, TVI_ROOT, "a label far wider than the tree is, so that it would scroll");
  HbPumpMessages();
  // Laying out and painting labels wider than the window must leave the owner's numbers alone, as
  // read back next.
  hbtest::repaint(tree);
  SCROLLINFO got{};
  got.cbSize = sizeof got;
  got.fMask = SIF_RANGE | SIF_PAGE;
  ASSERT_TRUE(GetScrollInfo(tree, SB_HORZ, &got));
  EXPECT_EQ(got.nMax, 499);
  EXPECT_EQ(got.nPage, 150u);
  // The rows scroll within the owner's range, not their own width.
  const LONG left = item_rect(tree, first, TRUE).left;
  // The new position travels in the high word of wParam.
  SendMessageA(tree, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 200), 0);
  EXPECT_EQ(item_rect(tree, first, TRUE).left, left - 200);
  SendMessageA(tree, WM_HSCROLL, SB_BOTTOM, 0);
  // The furthest position is the range less the page: 499 - 150 + 1 = 350. The offset is counted
  // from the start, not from the 200 scrolled before.
  EXPECT_EQ(item_rect(tree, first, TRUE).left, left - 350);
  EXPECT_EQ(GetScrollPos(tree, SB_HORZ), 350);
}

}  // namespace
