// Rectangles, hit tests and scrolling of the list view.
#include <gtest/gtest.h>

#include <hb_testing.h>

#include <commctrl.h>

#include "lv_test_util.h"

using namespace lvtest;

namespace {

// Checks where a list view puts its rows, columns and parts, by sending messages and comparing the
// answers with positions worked out from a known layout. The fixture makes columns of 100, 60 and
// 80 pixels, check boxes, 16 pixel images and 40 rows, then measures the header and one row, since
// those heights are not fixed numbers. Tests build y positions from these two heights and x
// positions from the column widths. The tests that change the view type, the header style or a
// column width pump messages before they measure again.
class Geometry : public ::testing::Test {
 protected:
  void SetUp() override {
    parent = make_parent(400, 300);
    list = make_list(parent, LVS_REPORT);
    add_column(list, 0, "Name", 100);
    add_column(list, 1, "Size", 60);
    add_column(list, 2, "Type", 80);
    images = ImageList_Create(16, 16, ILC_COLOR32, 1, 1);
    // The 16 pixel image width gives the icon its place from 16 to 32, right after a check box of
    // the same width.
    SendMessageA(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
    // A mask of 0 applies the whole style value; it does not mean that no bits change.
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_CHECKBOXES);
    // More rows than fit on a page, so the vertical bar appears. The last index is 39 and the last
    // possible top row is 40 - page.
    for (int i = 0; i < 40; ++i) add_item(list, i, ("row" + std::to_string(i)).c_str());
    HbPumpMessages();
    RECT hr{};
    HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
    // These are screen coordinates, but only their difference is used, so the place of the window
    // does not matter.
    GetWindowRect(header, &hr);
    header_h = hr.bottom - hr.top;
    RECT b = item_rect(list, 0, LVIR_BOUNDS);
    ih = b.bottom - b.top;
  }
  void TearDown() override { DestroyWindow(parent); }
  // The answer comes back in the structure, so the message's return value is dropped. With sub
  // set, the message used also reports the column under the point.
  LVHITTESTINFO hit(int x, int y, bool sub) {
    LVHITTESTINFO h{};
    h.pt = POINT{x, y};
    SendMessageA(list, sub ? LVM_SUBITEMHITTEST : LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&h));
    return h;
  }
  HWND parent = nullptr, list = nullptr;
  HIMAGELIST images = nullptr;
  // While nothing is scrolled, row i starts at header_h + i * ih.
  int header_h = 0, ih = 0;
};

// Row 2 spans 100 + 60 + 80 = 240 pixels. Inside column 0 the check box takes 0 to 16, the icon 16
// to 32 and the label the rest up to 100.
TEST_F(Geometry, ItemAndSubItemRectangles) {
  EXPECT_GT(header_h, 10);
  // One pixel more than the 16 pixel images at the least.
  EXPECT_GE(ih, 17);
  RECT b = item_rect(list, 2, LVIR_BOUNDS);
  EXPECT_EQ(b.left, 0);
  EXPECT_EQ(b.right, 240);
  EXPECT_EQ(b.top, header_h + 2 * ih);
  RECT icon = item_rect(list, 2, LVIR_ICON);
  EXPECT_EQ(icon.left, 16);  // after the check box
  EXPECT_EQ(icon.right, 32);
  RECT label = item_rect(list, 2, LVIR_LABEL);
  EXPECT_EQ(label.left, 32);
  EXPECT_EQ(label.right, 100);
  RECT sel = item_rect(list, 2, LVIR_SELECTBOUNDS);
  EXPECT_EQ(sel.left, 16);
  EXPECT_EQ(sel.right, 100);
  // Column 2 starts after 100 + 60 = 160 and is 80 wide, which ends it at 240.
  RECT s2 = subitem_rect(list, 2, 2, LVIR_BOUNDS);
  EXPECT_EQ(s2.left, 160);
  EXPECT_EQ(s2.right, 240);
  RECT s0 = subitem_rect(list, 2, 0, LVIR_BOUNDS);
  EXPECT_EQ(s0.right, 240);  // sub-item 0 bounds are the whole row
  RECT s0l = subitem_rect(list, 2, 0, LVIR_LABEL);
  EXPECT_EQ(s0l.left, 32);
  RECT bad{};
  // The message reads the sub-item number from top, and there is no column 5. The zero in left
  // asks for the bounds.
  bad.top = 5;
  EXPECT_FALSE(SendMessageA(list, LVM_GETSUBITEMRECT, 2, reinterpret_cast<LPARAM>(&bad)));
  EXPECT_FALSE(SendMessageA(list, LVM_GETITEMRECT, 99, reinterpret_cast<LPARAM>(&bad)));
}

// The x values follow from the layout: 5 is in the check box, 20 in the icon, 50 in the label, 130
// in column 1 (100 to 160), 200 in column 2 (160 to 240) and 300 past the last column.
TEST_F(Geometry, HitTestTable) {
  int y1 = header_h + ih + ih / 2;  // middle of row 1
  struct row {
    int x, y;
    bool sub;
    int item, subitem;
    UINT flags;
  } rows[] = {
      {50, y1, false, 1, 0, LVHT_ONITEMLABEL},
      {20, y1, false, 1, 0, LVHT_ONITEMICON},
      {5, y1, false, 1, 0, LVHT_ONITEMSTATEICON},
      {130, y1, false, -1, 0, LVHT_NOWHERE},  // a sub-item without full-row select
      {130, y1, true, 1, 1, LVHT_ONITEMLABEL},
      {200, y1, true, 1, 2, LVHT_ONITEMLABEL},
      {300, y1, true, -1, 0, LVHT_NOWHERE},  // right of the columns
      {50, header_h / 2, false, -1, 0, LVHT_NOWHERE},
      {50, -5, false, -1, 0, LVHT_ABOVE},
      {-5, y1, false, -1, 0, LVHT_TOLEFT},
      {1000, 1000, false, -1, 0, LVHT_TORIGHT | LVHT_BELOW},
  };
  for (auto& r : rows) {
    LVHITTESTINFO h = hit(r.x, r.y, r.sub);
    EXPECT_EQ(h.iItem, r.item) << r.x << "," << r.y << " sub " << r.sub;
    EXPECT_EQ(h.flags, r.flags) << r.x << "," << r.y << " sub " << r.sub;
    // The column is compared only where the sub-item message was sent and an item is expected.
    if (r.sub && r.item >= 0) {
      EXPECT_EQ(h.iSubItem, r.subitem);
    }
  }
  // Mask and value name the same single bit, so the check boxes stay on. The point at 130, which
  // hit nothing above, now belongs to row 1.
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  EXPECT_EQ(hit(130, y1, false).iItem, 1);
  EXPECT_EQ(hit(130, y1, false).flags, static_cast<UINT>(LVHT_ONITEMLABEL));
}

TEST_F(Geometry, PageTopAndScrolling) {
  RECT cr{};
  GetClientRect(list, &cr);
  int page = static_cast<int>(SendMessageA(list, LVM_GETCOUNTPERPAGE, 0, 0));
  // The integer division drops a row that is only partly visible at the bottom.
  EXPECT_EQ(page, (cr.bottom - header_h) / ih);
  EXPECT_LT(cr.right, 400);  // a vertical scroll bar took its place
  EXPECT_EQ(SendMessageA(list, LVM_GETTOPINDEX, 0, 0), 0);
  // The message counts in pixels, so three rows are 3 * ih.
  SendMessageA(list, LVM_SCROLL, 0, 3 * ih);
  EXPECT_EQ(SendMessageA(list, LVM_GETTOPINDEX, 0, 0), 3);
  // With rows of 17 pixels this is -9, just over half a row, which moves the top from 3 to 2.
  SendMessageA(list, LVM_SCROLL, 0, -(ih / 2 + 1));  // rounded to a whole row
  EXPECT_EQ(SendMessageA(list, LVM_GETTOPINDEX, 0, 0), 2);
  EXPECT_EQ(item_rect(list, 2, LVIR_BOUNDS).top, header_h);
  // The vertical bar counts rows, not pixels.
  EXPECT_EQ(GetScrollPos(list, SB_VERT), 2);
  // Scrolls just far enough: row 39 becomes the last of the page, which puts 40 - page at the top.
  SendMessageA(list, LVM_ENSUREVISIBLE, 39, FALSE);
  EXPECT_EQ(SendMessageA(list, LVM_GETTOPINDEX, 0, 0), 40 - page);
  // Row 5 lies above the page now, so it becomes the top row.
  SendMessageA(list, LVM_ENSUREVISIBLE, 5, FALSE);
  EXPECT_EQ(SendMessageA(list, LVM_GETTOPINDEX, 0, 0), 5);
  SetWindowLongPtrA(list, GWL_STYLE, GetWindowLongPtrA(list, GWL_STYLE) | LVS_SHOWSELALWAYS);
  EXPECT_EQ(SendMessageA(list, LVM_GETTOPINDEX, 0, 0), 5);  // not a change of view
  SendMessageA(list, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(SendMessageA(list, LVM_GETTOPINDEX, 0, 0), 6);
  SendMessageA(list, WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(SendMessageA(list, LVM_GETTOPINDEX, 0, 0), 40 - page);
  SetFocus(list);
  // One wheel step of WHEEL_DELTA goes three rows up from the last page.
  HbInputWheel(WHEEL_DELTA, 50, 100);
  HbPumpMessages();
  EXPECT_EQ(SendMessageA(list, LVM_GETTOPINDEX, 0, 0), 40 - page - 3);
}

TEST_F(Geometry, HorizontalScrollMovesColumnsAndHeader) {
  // The columns now need 100 + 60 + 500 = 660 pixels, more than the 400 pixel window, so there is
  // room to scroll sideways.
  SendMessageA(list, LVM_SETCOLUMNWIDTH, 2, MAKELPARAM(500, 0));
  HbPumpMessages();
  SendMessageA(list, LVM_SCROLL, 50, 0);
  EXPECT_EQ(item_rect(list, 0, LVIR_BOUNDS).left, -50);
  // Column 1 started at 100 and moves left by the 50 pixels scrolled.
  EXPECT_EQ(subitem_rect(list, 0, 1, LVIR_BOUNDS).left, 50);
  HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
  RECT hr{};
  GetWindowRect(header, &hr);
  POINT origin{0, 0};
  // The header's rectangle is in screen coordinates, so the list's client origin is converted too.
  // The difference shows that the header window itself has moved by -50.
  ClientToScreen(list, &origin);
  EXPECT_EQ(hr.left - origin.x, -50);
  // Unlike the vertical bar, the horizontal one counts pixels.
  EXPECT_EQ(GetScrollPos(list, SB_HORZ), 50);
}

TEST_F(Geometry, ListAndSmallIconViews) {
  SetWindowLongPtrA(list, GWL_STYLE, (GetWindowLongPtrA(list, GWL_STYLE) & ~LVS_TYPEMASK) | LVS_LIST);
  HbPumpMessages();
  RECT cr{};
  GetClientRect(list, &cr);
  // No header takes space in this view, so the full height holds rows. Items run down first, and
  // the item with index per_column is the first of the second column.
  int per_column = cr.bottom / ih;
  RECT first = item_rect(list, per_column, LVIR_BOUNDS);
  EXPECT_EQ(first.top, 0);
  EXPECT_GT(first.left, 0);  // the next column
  LVHITTESTINFO h = hit(first.left + 40, first.top + 2, false);
  EXPECT_EQ(h.iItem, per_column);
  RECT view{};
  // The view rectangle is refused in the list view and given in the small icon view below.
  EXPECT_FALSE(SendMessageA(list, LVM_GETVIEWRECT, 0, reinterpret_cast<LPARAM>(&view)));
  // The old type bits must be cleared first: LVS_LIST is 3 and LVS_SMALLICON is 2, so or-ing alone
  // would leave 3, still the list view.
  SetWindowLongPtrA(list, GWL_STYLE, (GetWindowLongPtrA(list, GWL_STYLE) & ~LVS_TYPEMASK) | LVS_SMALLICON);
  HbPumpMessages();
  RECT second = item_rect(list, 1, LVIR_BOUNDS);
  EXPECT_EQ(second.top, 0);  // items run left to right
  EXPECT_GT(second.left, 0);
  ASSERT_TRUE(SendMessageA(list, LVM_GETVIEWRECT, 0, reinterpret_cast<LPARAM>(&view)));
  EXPECT_EQ(view.top, 0);
  // The last item is in the lowest line, so its bottom edge is that of the whole view.
  EXPECT_EQ(view.bottom, item_rect(list, 39, LVIR_BOUNDS).bottom);
  EXPECT_GE(view.right, second.right);
  HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
  EXPECT_FALSE(IsWindowVisible(header));
}

TEST_F(Geometry, NoColumnHeaderStartsRowsAtTheTop) {
  SetWindowLongPtrA(list, GWL_STYLE, GetWindowLongPtrA(list, GWL_STYLE) | LVS_NOCOLUMNHEADER);
  HbPumpMessages();
  EXPECT_EQ(item_rect(list, 0, LVIR_BOUNDS).top, 0);
  HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
  EXPECT_FALSE(IsWindowVisible(header));
  // The middle of row 0 when rows start at y 0.
  LVHITTESTINFO h = hit(50, ih / 2, false);
  EXPECT_EQ(h.iItem, 0);
}

}  // namespace
