// Painting: the custom-draw cycle and its answers, selection colours, grid
// lines, check boxes, and a report view compared with its reference picture.
#include <gtest/gtest.h>

#include <cstdlib>

#include <commctrl.h>
#include <hb_testing.h>
#include "lv_test_util.h"

using namespace lvtest;

namespace {

// These pure colours are searched for by exact match, so a single pixel shows that an answer or an
// image took effect.
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

// The fixture gives four rows under columns that span x 0 to 100, 100 to 160 and 160 to 240; fixed
// pixel positions in the tests rest on these widths. The recording still holds the set-up traffic,
// so tests that count draws clear it first.
class Paint : public ::testing::Test {
 protected:
  void SetUp() override {
    parent = make_parent(400, 300);
    list = make_list(parent, LVS_REPORT);
    add_column(list, 0, "Name", 100);
    add_column(list, 1, "Size", 60, LVCFMT_RIGHT);
    add_column(list, 2, "Type", 80);
    for (int i = 0; i < 4; ++i) {
      add_item(list, i, ("WWWW" + std::to_string(i)).c_str(), i);
      set_text(list, i, 1, "123");
      set_text(list, i, 2, "MMMMMM");
    }
    HbPumpMessages();
  }
  void TearDown() override { DestroyWindow(parent); }
  std::vector<NMCUSTOMDRAW> list_draws() {
    std::vector<NMCUSTOMDRAW> out;
    // Header controls send NM_CUSTOMDRAW as well, so the sender is compared. NMCUSTOMDRAW is the
    // leading part of the list view's larger structure, which makes reading just that part valid.
    for (auto& n : notes_of(NM_CUSTOMDRAW))
      if (n.from == list) out.push_back(n.as<NMCUSTOMDRAW>());
    return out;
  }
  HWND parent = nullptr, list = nullptr;
};

// An item added in report view repaints only the rows it moves: none when it
// lands below the visible rows, its row and those below otherwise.
TEST_F(Paint, AddingAnItemRepaintsOnlyTheRowsItMoves) {
  for (int i = 4; i < 60; ++i) add_item(list, i, "more", i);
  // Pumping paints what is pending and empties the update region, so the next reading shows the
  // effect of a single insertion.
  HbPumpMessages();
  RECT update{};
  add_item(list, 60, "below the visible rows", 60);
  // GetUpdateRect returns FALSE when nothing needs painting, and its last argument keeps it from
  // erasing the background.
  EXPECT_FALSE(GetUpdateRect(list, &update, FALSE));
  RECT row{};
  // LVM_GETITEMRECT reads the wanted part from the left member before it fills the rectangle. The
  // row is measured before the insertion because the new item takes over this place.
  row.left = LVIR_BOUNDS;
  ASSERT_TRUE(SendMessageA(list, LVM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&row)));
  add_item(list, 2, "third", 2);
  ASSERT_TRUE(GetUpdateRect(list, &update, FALSE));
  RECT client{};
  GetClientRect(list, &client);
  EXPECT_EQ(update.top, row.top);
  EXPECT_EQ(update.bottom, client.bottom);
  HbPumpMessages();
}

TEST_F(Paint, WithoutAskingForItemsOnlyTheControlStageIsSent) {
  recording().clear();
  repaint(list);
  auto d = list_draws();
  // With no answer installed the result is the default, 0, which asks for no item stages.
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].dwDrawStage, static_cast<DWORD>(CDDS_PREPAINT));
}

TEST_F(Paint, StagesFollowTheAnswers) {
  recording().answer_notification(NM_CUSTOMDRAW, [&](NMHDR* h, LRESULT* r) {
    // Draws from other controls, such as the header, are left unanswered and keep their default
    // course.
    if (h->hwndFrom != list) return false;
    auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(h);
    // Each result decides which later stages are sent: the control stage opens the item stages,
    // row 0 opens its sub-item stages, and column 1 there asks for a post-paint. In the sub-item
    // stages dwItemSpec still holds the row, while iSubItem holds the column.
    switch (cd->nmcd.dwDrawStage) {
      case CDDS_PREPAINT: *r = CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT; break;
      case CDDS_ITEMPREPAINT: *r = cd->nmcd.dwItemSpec == 0 ? (CDRF_NOTIFYSUBITEMDRAW | CDRF_NOTIFYPOSTPAINT) : 0; break;
      case CDDS_SUBITEM | CDDS_ITEMPREPAINT: *r = cd->iSubItem == 1 ? CDRF_NOTIFYPOSTPAINT : 0; break;
      default: *r = 0;
    }
    return true;
  });
  recording().clear();
  repaint(list);
  // The pairs hold stage and row but no column, so the three sub-item pre-paints of row 0 look
  // alike. The place of the one sub-item post-paint, after the second of them, shows that it
  // belongs to column 1.
  std::vector<std::pair<DWORD, int>> got;
  for (auto& n : list_draws()) got.push_back({n.dwDrawStage, static_cast<int>(n.dwItemSpec)});
  // Row 0 accounts for six entries: its pre-paint, three columns, the post-paint of column 1 and
  // its own post-paint. Rows 1 to 3 answered 0 and give one entry each.
  std::vector<std::pair<DWORD, int>> want = {
      {CDDS_PREPAINT, 0},
      {CDDS_ITEMPREPAINT, 0},
      {CDDS_SUBITEM | CDDS_ITEMPREPAINT, 0},
      {CDDS_SUBITEM | CDDS_ITEMPREPAINT, 0},
      {CDDS_SUBITEM | CDDS_ITEMPOSTPAINT, 0},
      {CDDS_SUBITEM | CDDS_ITEMPREPAINT, 0},
      {CDDS_ITEMPOSTPAINT, 0},
      {CDDS_ITEMPREPAINT, 1},
      {CDDS_ITEMPREPAINT, 2},
      {CDDS_ITEMPREPAINT, 3},
      {CDDS_POSTPAINT, 0},
  };
  EXPECT_EQ(got, want);
}

TEST_F(Paint, AnswersChangeColoursAndSkipDefaultDrawing) {
  recording().answer_notification(NM_CUSTOMDRAW, [&](NMHDR* h, LRESULT* r) {
    if (h->hwndFrom != list) return false;
    auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(h);
    *r = 0;
    // Without this answer the item stages below would not be sent at all.
    if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) *r = CDRF_NOTIFYITEMDRAW;
    if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
      // Set at the item stage with no sub-item stages requested, the colour holds for the columns
      // too, which is why column 2 is checked below.
      if (cd->nmcd.dwItemSpec == 1) cd->clrTextBk = kGreen;  // the whole row
      if (cd->nmcd.dwItemSpec == 2) *r = CDRF_SKIPDEFAULT;
      if (cd->nmcd.dwItemSpec == 3) *r = CDRF_NOTIFYSUBITEMDRAW;
    }
    // Row 3 alone asked for sub-item stages, so it is the one row that reaches this line.
    if (cd->nmcd.dwDrawStage == (CDDS_SUBITEM | CDDS_ITEMPREPAINT) && cd->iSubItem == 2) cd->clrText = kRed;
    return true;
  });
  repaint(list);
  RECT row0 = item_rect(list, 0, LVIR_BOUNDS), row1 = item_rect(list, 1, LVIR_BOUNDS);
  RECT row2 = item_rect(list, 2, LVIR_BOUNDS);
  EXPECT_FALSE(has_color(list, row0, kGreen));
  EXPECT_TRUE(has_color(list, subitem_rect(list, 1, 2, LVIR_BOUNDS), kGreen));
  EXPECT_TRUE(has_color(list, row1, kGreen));
  // Skipped: nothing but the background in the row.
  EXPECT_FALSE(has_color(list, row2, GetSysColor(COLOR_WINDOWTEXT)));
  // Row 0 shows that normally drawn text does contain this colour, which gives the check on the
  // skipped row its meaning.
  EXPECT_TRUE(has_color(list, row0, GetSysColor(COLOR_WINDOWTEXT)));
  // Row 3: red text in column 2 only.
  EXPECT_TRUE(has_color(list, subitem_rect(list, 3, 2, LVIR_BOUNDS), kRed));
  EXPECT_FALSE(has_color(list, subitem_rect(list, 3, 1, LVIR_BOUNDS), kRed));
}

TEST_F(Paint, SelectionColoursFollowFocusAndShowSelAlways) {
  set_state(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  SetFocus(list);
  repaint(list);
  RECT label = item_rect(list, 0, LVIR_LABEL);
  EXPECT_TRUE(has_color(list, label, GetSysColor(COLOR_HIGHLIGHT)));
  EXPECT_TRUE(has_color(list, label, GetSysColor(COLOR_HIGHLIGHTTEXT)));
  // Without full-row select the sub-items keep the window colours.
  EXPECT_FALSE(has_color(list, subitem_rect(list, 0, 2, LVIR_BOUNDS), GetSysColor(COLOR_HIGHLIGHT)));
  // Without LVS_SHOWSELALWAYS a list that loses the focus hides its selection. Once the style is
  // added, the same row turns to the button face colour instead of the highlight.
  SetFocus(parent);
  repaint(list);
  EXPECT_FALSE(has_color(list, label, GetSysColor(COLOR_HIGHLIGHT)));
  SetWindowLongPtrA(list, GWL_STYLE, GetWindowLongPtrA(list, GWL_STYLE) | LVS_SHOWSELALWAYS);
  repaint(list);
  EXPECT_TRUE(has_color(list, label, GetSysColor(COLOR_BTNFACE)));
  // The first argument is a mask: only the full-row bit changes. A mask of 0, as used in other
  // tests, replaces the whole extended style.
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  SetFocus(list);
  repaint(list);
  EXPECT_TRUE(has_color(list, subitem_rect(list, 0, 2, LVIR_BOUNDS), GetSysColor(COLOR_HIGHLIGHT)));
}

TEST_F(Paint, GridLinesCheckBoxesAndEllipsis) {
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES);
  ListView_SetCheckState(list, 1, TRUE);
  SendMessageA(list, LVM_SETCOLUMNWIDTH, 2, MAKELPARAM(30, 0));  // "MMMMMM" no longer fits
  repaint(list);
  RECT row0 = item_rect(list, 0, LVIR_BOUNDS);
  COLORREF line = GetSysColor(COLOR_BTNFACE);
  // The horizontal line takes the last pixel row of an item.
  EXPECT_EQ(pixel(list, 50, row0.bottom - 1), line);
  // Column 0 is 100 pixels wide, so its vertical line is at x 99. Three pixels below the top stays
  // clear of the horizontal line.
  EXPECT_EQ(pixel(list, 99, row0.top + 3), line);
  RECT cr{};
  GetClientRect(list, &cr);
  EXPECT_EQ(pixel(list, 99, cr.bottom - 2), line);  // lines run below the items too
  // The checked box has its tick, the unchecked one has none.
  RECT box0 = item_rect(list, 0, LVIR_LABEL), box1 = item_rect(list, 1, LVIR_LABEL);
  // The label starts right of the check box, so the strip from 0 to the label's left edge holds
  // the box. The right edge has to be taken from left before left is set to 0.
  box0.right = box0.left;
  box0.left = 0;
  box1.right = box1.left;
  box1.left = 0;
  box0.top += 3, box0.bottom -= 4;
  box1.top += 3, box1.bottom -= 4;
  HDC dc = GetDC(list);
  int dark0 = 0, dark1 = 0;
  // Both boxes are scanned over the same size, so their black pixel counts can be compared
  // directly.
  for (int y = 0; y < box0.bottom - box0.top; ++y)
    for (int x = 4; x < 13; ++x) {
      dark0 += GetPixel(dc, x, box0.top + y) == RGB(0, 0, 0);
      dark1 += GetPixel(dc, x, box1.top + y) == RGB(0, 0, 0);
    }
  ReleaseDC(list, dc);
  // Both boxes have the same outline, so the surplus must come from the tick. The margin of 5
  // keeps a few stray pixels from passing as one.
  EXPECT_GT(dark1, dark0 + 5);
  // The cut text ends in an ellipsis within its column.
  RECT narrow = subitem_rect(list, 0, 2, LVIR_BOUNDS);
  // Column 2 is the last one and now ends at x 190. The 20 pixels after it would show any text
  // that ran past the column.
  RECT beyond{narrow.right, narrow.top + 1, narrow.right + 20, narrow.bottom - 1};
  EXPECT_FALSE(has_color(list, beyond, GetSysColor(COLOR_WINDOWTEXT)));
}

// A 16x16 image list with one image in a single colour.
HIMAGELIST solid_images(COLORREF color) {
  HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32, 1, 1);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // Made from the screen DC and not from the memory DC: a new memory DC holds a monochrome bitmap,
  // and a bitmap compatible with it would lose the colour.
  HBITMAP bm = CreateCompatibleBitmap(screen, 16, 16);
  HGDIOBJ old = SelectObject(dc, bm);
  HBRUSH br = CreateSolidBrush(color);
  RECT r{0, 0, 16, 16};
  FillRect(dc, &r, br);
  DeleteObject(br);
  // The bitmap must leave the DC before ImageList_Add, which cannot work with a bitmap that is
  // still selected. The list copies the image, so the bitmap can be deleted afterwards.
  SelectObject(dc, old);
  ImageList_Add(list, bm, nullptr);
  DeleteObject(bm);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return list;
}

TEST_F(Paint, ImagesOfItemsSubItemsAndHeader) {
  constexpr COLORREF kBlue = RGB(0, 0, 255);
  SendMessageA(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(solid_images(kBlue)));
  // Without this style a report view draws images in column 0 only, and the image given to column
  // 2 would not show.
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_SUBITEMIMAGES);
  LVITEMA it{};
  // With only LVIF_IMAGE in the mask the item keeps its text. The same structure then serves for
  // row 2, column 2.
  it.mask = LVIF_IMAGE;
  it.iItem = 1;
  it.iImage = 0;
  SendMessageA(list, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&it));
  it.iItem = 2;
  it.iSubItem = 2;
  SendMessageA(list, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&it));
  HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
  SendMessageA(header, HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(solid_images(kRed)));
  HDITEMA hd{};
  hd.mask = HDI_FORMAT | HDI_IMAGE;
  // HDI_FORMAT replaces the whole format, so HDF_STRING has to be repeated or the caption would
  // disappear.
  hd.fmt = HDF_STRING | HDF_IMAGE | HDF_BITMAP_ON_RIGHT;
  hd.iImage = 0;
  SendMessageA(header, HDM_SETITEMA, 2, reinterpret_cast<LPARAM>(&hd));
  repaint(list);
  // The header is a window of its own and needs its own repaint before its pixels are read.
  repaint(header);
  EXPECT_TRUE(has_color(list, item_rect(list, 1, LVIR_ICON), kBlue));
  EXPECT_FALSE(has_color(list, item_rect(list, 0, LVIR_ICON), kBlue));
  EXPECT_TRUE(has_color(list, subitem_rect(list, 2, 2, LVIR_BOUNDS), kBlue));
  EXPECT_FALSE(has_color(list, subitem_rect(list, 1, 2, LVIR_BOUNDS), kBlue));
  RECT h2{};
  SendMessageA(header, HDM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&h2));
  // For the 80-pixel column at 160 to 240 this starts at 192, 8 pixels left of the middle.
  RECT right_half{(h2.left + h2.right) / 2 - 8, h2.top, h2.right, h2.bottom};
  EXPECT_TRUE(has_color(header, right_half, kRed));  // the image sits right of the caption
}

// Pixels of a rectangle that are not the window colour.
int ink(HWND hwnd, const RECT& r) {
  HDC dc = GetDC(hwnd);
  // Counting whatever differs from the background takes in the blended edge pixels of smoothed
  // text, which a search for the text colour would miss.
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += GetPixel(dc, x, y) != GetSysColor(COLOR_WINDOW);
  ReleaseDC(hwnd, dc);
  return n;
}

TEST_F(Paint, NewFontAnswerDrawsTheItemInTheFontOfTheDc) {
  // With the same text in all three rows, a difference in ink can only come from the font.
  for (int i = 0; i < 3; ++i) set_text(list, i, 0, "Same text");
  HFONT bold = CreateFontA(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "DejaVu Sans");
  recording().answer_notification(NM_CUSTOMDRAW, [&](NMHDR* h, LRESULT* r) {
    if (h->hwndFrom != list) return false;
    auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(h);
    *r = 0;
    if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) *r = CDRF_NOTIFYITEMDRAW;
    if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT && cd->nmcd.dwItemSpec == 1) {
      // The font is changed by selecting it into the DC; the CDRF_NEWFONT result tells the control
      // that this happened.
      SelectObject(cd->nmcd.hdc, bold);
      *r = CDRF_NEWFONT;
    }
    return true;
  });
  repaint(list);
  int plain = ink(list, item_rect(list, 0, LVIR_LABEL));
  int heavy = ink(list, item_rect(list, 1, LVIR_LABEL));
  int after = ink(list, item_rect(list, 2, LVIR_LABEL));
  EXPECT_GT(heavy, plain + 10);
  EXPECT_EQ(after, plain);  // the next item is back in the list's font
  DeleteObject(bold);
}

TEST_F(Paint, ListAndIconViewsPaintTheirItems) {
  for (int i = 4; i < 40; ++i) add_item(list, i, ("Item " + std::to_string(i)).c_str(), i);
  for (DWORD view : {LVS_LIST, LVS_SMALLICON, LVS_ICON}) {
    // The old view bits must be cleared first: LVS_REPORT is 1, LVS_SMALLICON 2 and LVS_LIST 3, so
    // adding small icon to report or list would give 3, the list view.
    SetWindowLongPtrA(list, GWL_STYLE, (GetWindowLongPtrA(list, GWL_STYLE) & ~LVS_TYPEMASK) | view);
    set_state(list, 20, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    SetFocus(list);
    // The layout differs from view to view, so item 20 is brought into sight again before its
    // pixels are read.
    SendMessageA(list, LVM_ENSUREVISIBLE, 20, FALSE);
    repaint(list);
    RECT r = item_rect(list, 20, LVIR_LABEL);
    EXPECT_TRUE(has_color(list, r, GetSysColor(COLOR_HIGHLIGHT))) << view;
    RECT other = item_rect(list, 21, LVIR_LABEL);
    EXPECT_GT(other.bottom - other.top, 0);
    EXPECT_TRUE(has_color(list, other, GetSysColor(COLOR_WINDOWTEXT))) << view;
    // When the variable is set, a picture of each view is saved for looking at. Its value is used
    // as a bare prefix: "out/" gives "out/3.png" for LVS_LIST.
    if (const char* keep = std::getenv("HB_LISTVIEW_VIEWS")) {
      std::string path = std::string(keep) + std::to_string(view) + ".png";
      HbSaveWindowPicture(list, path.c_str());
    }
  }
}

TEST_F(Paint, PictureOfAReportViewWithGridLinesAndASortArrow) {
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
  HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
  HDITEMA hd{};
  hd.mask = HDI_FORMAT;
  hd.fmt = HDF_STRING | HDF_LEFT | HDF_SORTUP;
  SendMessageA(header, HDM_SETITEMA, 0, reinterpret_cast<LPARAM>(&hd));
  // The right alignment is stated again because the new format replaces the one the column was
  // created with.
  hd.fmt = HDF_STRING | HDF_RIGHT | HDF_SORTDOWN;
  SendMessageA(header, HDM_SETITEMA, 1, reinterpret_cast<LPARAM>(&hd));
  set_text(list, 2, 2, "A rather long text that is cut with an ellipsis");
  ListView_SetCheckState(list, 2, TRUE);
  SetFocus(list);
  set_state(list, 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  repaint(list);
  UpdateWindow(header);
  HbPumpMessages();
  // The arrow: shadow-coloured pixels right of the caption of column 0.
  RECT h0{};
  SendMessageA(header, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&h0));
  // Starting 40 pixels in skips the caption, and the inset of 2 keeps the item's edges out of the
  // search.
  RECT arrow_area{h0.left + 40, h0.top + 2, h0.right - 2, h0.bottom - 2};
  EXPECT_TRUE(has_color(header, arrow_area, GetSysColor(COLOR_BTNSHADOW)));
  // The parent is compared, so the picture covers header and list together.
  EXPECT_TRUE(hbtest::matches_reference(parent, "report_view"));
}

}  // namespace

namespace {

TEST(PaintResources, DrawingAndDestroyingLeaveNoDrawingObjects) {
  HWND parent = make_parent(300, 200);
  // The parent is shown and painted before the count, so objects it creates for itself are already
  // part of the baseline.
  HbPumpMessages();
  int before = HbGdiObjectCount(0);
  HWND list = make_list(parent, LVS_REPORT, 300, 200);
  add_column(list, 0, "Name", 100);
  add_column(list, 1, "Size", 60);
  HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
  HDITEMA hd{};
  hd.mask = HDI_FORMAT;
  hd.fmt = HDF_STRING | HDF_SORTDOWN;
  SendMessageA(header, HDM_SETITEMA, 0, reinterpret_cast<LPARAM>(&hd));
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
               LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES | LVS_EX_INFOTIP | LVS_EX_FULLROWSELECT);
  for (int i = 0; i < 20; ++i) add_item(list, i, "row");
  set_state(list, 3, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  SetFocus(list);
  // Several rounds make an object lost per paint add up, in addition to those lost once at
  // creation.
  for (int k = 0; k < 3; ++k) {
    repaint(list);
    repaint(header);
  }
  // The list alone is destroyed, since the parent was there when the baseline was taken. Fonts,
  // brushes and images made for the list and its header must be gone by the next count.
  DestroyWindow(list);
  HbPumpMessages();
  EXPECT_EQ(HbGdiObjectCount(0), before);
  DestroyWindow(parent);
}

}  // namespace
