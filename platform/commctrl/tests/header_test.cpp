// The header control on its own and under a list view: items, order,
// layout, tracking that the parent may refuse, clicks and dragging.
#include <gtest/gtest.h>

#include <hb_testing.h>

#include <commctrl.h>

#include "lv_test_util.h"

using namespace lvtest;

namespace {

// Drives a header control with messages and simulated mouse input, mostly as part of a list view,
// and checks widths, order and notifications. The list has columns of 100, 60 and 80 pixels, which
// puts the dividers at 100, 160 and 240, and the drags and clicks aim at these places.
// Notifications end up in the shared recording of the parent, where tests read them afterwards or
// install an answer beforehand to refuse or watch a step. SetUp empties the recording last, so
// that the creation of the windows does not count.
class Header : public ::testing::Test {
 protected:
  void SetUp() override {
    HbTestReset(HB_RESET_INPUT);
    parent = make_parent(400, 300);
    list = make_list(parent, LVS_REPORT);
    add_column(list, 0, "Name", 100);
    add_column(list, 1, "Size", 60);
    add_column(list, 2, "Type", 80);
    add_item(list, 0, "a");
    header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
    HbPumpMessages();
    recording().clear();
  }
  void TearDown() override { DestroyWindow(parent); }
  // Both x values are in the header's client coordinates, and y 5 lies inside its height.
  void drag(int x1, int x2, int y = 5) { hbtest::drag(header, {x1, y}, {x2, y}); }
  // Keeps the order of arrival. Notifications from the list view are left out, and so is custom
  // draw, which comes with painting and would mix into the sequence under test.
  std::vector<UINT> header_codes() {
    std::vector<UINT> out;
    for (auto& n : recording().received(WM_NOTIFY))
      if (n.from == header && n.code != NM_CUSTOMDRAW) out.push_back(n.code);
    return out;
  }
  std::vector<int> order() {
    // Three entries match the three columns of the fixture. A test that adds columns needs a
    // larger array here.
    int o[3] = {};
    SendMessageA(list, LVM_GETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(o));
    return std::vector<int>(o, o + 3);
  }
  HWND parent = nullptr, list = nullptr, header = nullptr;
};

TEST_F(Header, ItemsOrderAndLayout) {
  // A header straight under the parent, with no list view to manage its items.
  HWND h = CreateWindowExA(0, WC_HEADERA, "", WS_CHILD | WS_VISIBLE | HDS_BUTTONS, 0, 0, 300, 20, parent, nullptr,
                           nullptr, nullptr);
  HDITEMA it{};
  it.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT | HDI_LPARAM;
  it.fmt = HDF_STRING;
  for (int i = 0; i < 3; ++i) {
    std::string t = "h" + std::to_string(i);
    it.pszText = t.data();
    // Widths of 50, 60 and 70 with lParam 100, 101 and 102.
    it.cxy = 50 + 10 * i;
    it.lParam = 100 + i;
    EXPECT_EQ(SendMessageA(h, HDM_INSERTITEMA, 99, reinterpret_cast<LPARAM>(&it)), i);  // past the end: appended
  }
  // Without HDI_LPARAM and HDI_FORMAT in the mask, values left over from the loop, such as lParam
  // 102, are not part of this insertion.
  it.mask = HDI_TEXT | HDI_WIDTH | HDI_ORDER;
  it.pszText = const_cast<LPSTR>("first");
  it.cxy = 30;
  // Shown first although its index is 3: index and position are separate numbers, which
  // HDM_ORDERTOINDEX translates below.
  it.iOrder = 0;
  EXPECT_EQ(SendMessageA(h, HDM_INSERTITEMA, 3, reinterpret_cast<LPARAM>(&it)), 3);
  EXPECT_EQ(SendMessageA(h, HDM_GETITEMCOUNT, 0, 0), 4);
  EXPECT_EQ(SendMessageA(h, HDM_ORDERTOINDEX, 0, 0), 3);
  RECT r{};
  SendMessageA(h, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
  // Item 0 comes after the 30 pixels of "first" and is 50 wide, so it ends at 80.
  EXPECT_EQ(r.left, 30);
  EXPECT_EQ(r.right, 80);
  char buf[16] = {};
  HDITEMA g{};
  g.mask = HDI_TEXT | HDI_LPARAM | HDI_ORDER | HDI_WIDTH;
  g.pszText = buf;
  g.cchTextMax = sizeof buf;
  ASSERT_TRUE(SendMessageA(h, HDM_GETITEMA, 2, reinterpret_cast<LPARAM>(&g)));
  EXPECT_STREQ(buf, "h2");
  EXPECT_EQ(g.lParam, 102);
  // "h2" was at position 2 and moved one place when "first" went before it.
  EXPECT_EQ(g.iOrder, 3);
  EXPECT_EQ(g.cxy, 70);
  // Position and index agree again: the items start at 0, 50, 110 and 180.
  int o[4] = {0, 1, 2, 3};
  EXPECT_TRUE(SendMessageA(h, HDM_SETORDERARRAY, 4, reinterpret_cast<LPARAM>(o)));
  EXPECT_EQ(SendMessageA(h, HDM_ORDERTOINDEX, 3, 0), 3);
  // Without "h1", "h2" takes index 1 and covers 50 to 120, and "first" follows with index 2.
  EXPECT_TRUE(SendMessageA(h, HDM_DELETEITEM, 1, 0));
  EXPECT_EQ(SendMessageA(h, HDM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_FALSE(SendMessageA(h, HDM_DELETEITEM, 5, 0));
  HDHITTESTINFO hi{};
  hi.pt = POINT{60, 5};
  EXPECT_EQ(SendMessageA(h, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi)), 1);  // was "h2"
  EXPECT_EQ(hi.flags, static_cast<UINT>(HHT_ONHEADER));
  // One pixel left of the border at 50, close enough to count as the divider.
  hi.pt = POINT{49, 5};
  SendMessageA(h, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi));
  EXPECT_EQ(hi.flags, static_cast<UINT>(HHT_ONDIVIDER));
  // The layout message takes the free area, writes the header's place into wp and moves the top of
  // the area below the header.
  RECT area{0, 10, 300, 200};
  WINDOWPOS wp{};
  HDLAYOUT layout{&area, &wp};
  ASSERT_TRUE(SendMessageA(h, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout)));
  EXPECT_EQ(wp.y, 10);
  EXPECT_GT(wp.cy, 10);
  EXPECT_EQ(area.top, 10 + wp.cy);
  DestroyWindow(h);
}

TEST_F(Header, TrackingResizesTheColumnWithEveryStepTold) {
  int changed_width = -1;  // the item of HDN_ITEMCHANGED is only there while it is sent
  recording().answer_notification(HDN_ITEMCHANGEDA, [&](NMHDR* h, LRESULT*) {
    if (auto* item = reinterpret_cast<NMHEADERA*>(h)->pitem) changed_width = item->cxy;
    // Returning false leaves the notification unanswered, so this only watches the change.
    return false;
  });
  // The divider of column 0 is at 100. Moving it 50 pixels right makes the column 150 wide and
  // pushes column 1 to start there.
  drag(100, 150);
  EXPECT_EQ(SendMessageA(list, LVM_GETCOLUMNWIDTH, 0, 0), 150);
  EXPECT_EQ(subitem_rect(list, 0, 1, LVIR_BOUNDS).left, 150);
  auto codes = header_codes();
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(codes.front(), HDN_BEGINTRACKA);
  EXPECT_EQ(codes.back(), HDN_ENDTRACKA);
  // For the steps in between it is enough that they occur, since their number depends on the mouse
  // moves sent.
  EXPECT_NE(std::find(codes.begin(), codes.end(), HDN_TRACKA), codes.end());
  EXPECT_NE(std::find(codes.begin(), codes.end(), HDN_ITEMCHANGEDA), codes.end());
  EXPECT_EQ(changed_width, 150);
}

TEST_F(Header, TrackingRefusedByBeginTrack) {
  recording().answer_notification(HDN_BEGINTRACKA, [](NMHDR* h, LRESULT* r) {
    *r = reinterpret_cast<NMHEADERA*>(h)->iItem == 0;  // the first column keeps its width
    return true;
  });
  drag(100, 150);
  EXPECT_EQ(SendMessageA(list, LVM_GETCOLUMNWIDTH, 0, 0), 100);
  // After the refusal nothing else is told: no tracking, no item change and no end.
  EXPECT_EQ(header_codes(), (std::vector<UINT>{HDN_BEGINTRACKA}));
  recording().clear();
  // This divider is at 100 + 60 = 160 only because column 0 kept its width. Ending at 200 adds 40
  // to the 60.
  drag(160, 200);  // the divider of column 1 may still move
  EXPECT_EQ(SendMessageA(list, LVM_GETCOLUMNWIDTH, 1, 0), 100);
  // A refused change keeps the old width too.
  recording().answer_notification(HDN_ITEMCHANGINGA, [](NMHDR*, LRESULT* r) { return *r = TRUE, true; });
  EXPECT_FALSE(SendMessageA(list, LVM_SETCOLUMNWIDTH, 2, MAKELPARAM(10, 0)));
  EXPECT_EQ(SendMessageA(list, LVM_GETCOLUMNWIDTH, 2, 0), 80);
}

TEST_F(Header, CaptionClickBecomesColumnClick) {
  // Inside column 1 (100 to 160) and well away from both dividers, which would start tracking
  // instead.
  const POINT caption{130, 5};
  hbtest::click(header, caption);
  EXPECT_EQ(notes_of(HDN_ITEMCLICKA).size(), 1u);
  auto col = notes_of(LVN_COLUMNCLICK);
  ASSERT_EQ(col.size(), 1u);
  // No row is involved, so iItem is -1 and the column is in iSubItem.
  EXPECT_EQ(col[0].as<NMLISTVIEW>().iItem, -1);
  EXPECT_EQ(col[0].as<NMLISTVIEW>().iSubItem, 1);
  recording().clear();
  hbtest::click(header, caption, VK_RBUTTON);
  EXPECT_EQ(header_codes(), (std::vector<UINT>{static_cast<UINT>(NM_RCLICK)}));
  // No sort header: captions are not buttons.
  recording().clear();
  // The style is set on the list view, yet it has to change how its header reacts.
  SetWindowLongPtrA(list, GWL_STYLE, GetWindowLongPtrA(list, GWL_STYLE) | LVS_NOSORTHEADER);
  hbtest::click(header, caption);
  EXPECT_TRUE(notes_of(LVN_COLUMNCLICK).empty());
}

TEST_F(Header, DraggingReordersOnlyWithHeaderDragDrop) {
  // From the caption of column 0 to the right half of column 2 (160 to 240), which would place
  // column 0 last.
  drag(30, 230);
  EXPECT_EQ(order(), (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(notes_of(HDN_ENDDRAG).empty());
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_HEADERDRAGDROP, LVS_EX_HEADERDRAGDROP);
  // The comma expression sets the result and then returns true, which marks the notification as
  // answered.
  recording().answer_notification(HDN_ENDDRAG, [](NMHDR*, LRESULT* r) { return *r = TRUE, true; });  // refused
  drag(30, 230);
  // The recording was not cleared after the first drag, so a count of 1 also shows that the first
  // drag sent none.
  EXPECT_EQ(notes_of(HDN_BEGINDRAG).size(), 1u);
  EXPECT_EQ(order(), (std::vector<int>{0, 1, 2}));
  int dropped_at = -1;  // the item of HDN_ENDDRAG is only there while it is sent
  // Takes the place of the refusing answer for the same code, so the next drop goes through.
  recording().answer_notification(HDN_ENDDRAG, [&](NMHDR* h, LRESULT*) {
    if (auto* item = reinterpret_cast<NMHEADERA*>(h)->pitem) dropped_at = item->iOrder;
    return false;
  });
  // Clearing drops what was recorded but keeps the answers. The one set above has to run during
  // the next drag.
  recording().clear();
  drag(30, 230);
  auto end = notes_of(HDN_ENDDRAG);
  ASSERT_EQ(end.size(), 1u);
  EXPECT_EQ(dropped_at, 2);
  EXPECT_EQ(order(), (std::vector<int>{1, 2, 0}));
  // Columns 1 and 2 come first with 60 + 80 = 140 pixels.
  EXPECT_EQ(item_rect(list, 0, LVIR_LABEL).left, 140);  // column 0 now comes last
  EXPECT_TRUE(notes_of(LVN_COLUMNCLICK).empty());      // a drag is no click
}

TEST_F(Header, CustomDrawMaySkipAnItem) {
  // The parent draws item 1 itself; the header leaves that item to it.
  const COLORREF parents = RGB(0x20, 0x90, 0x40);
  // Asking for the item stages in CDDS_PREPAINT is what brings a call for each item. Item 1 is
  // then painted here and its default drawing skipped, while the other stages get 0, the default.
  recording().answer_notification(NM_CUSTOMDRAW, [&](NMHDR* h, LRESULT* r) {
    // The list view sends the same code for its own painting, and that stays unanswered.
    if (h->hwndFrom != header) return false;
    auto* cd = reinterpret_cast<NMCUSTOMDRAW*>(h);
    const bool own = cd->dwDrawStage == CDDS_ITEMPREPAINT && cd->dwItemSpec == 1;
    if (own) {
      HBRUSH brush = CreateSolidBrush(parents);
      FillRect(cd->hdc, &cd->rc, brush);
      DeleteObject(brush);
    }
    *r = cd->dwDrawStage == CDDS_PREPAINT ? CDRF_NOTIFYITEMDRAW : (own ? CDRF_SKIPDEFAULT : 0);
    return true;
  });
  repaint(header);
  RECT r1{}, r0{};
  SendMessageA(header, HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r1));
  SendMessageA(header, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r0));
  // Item 0 shows text in the system color and none of the parent's color. For item 1 it is the
  // other way round, so the header has drawn no caption over the parent's fill.
  EXPECT_TRUE(has_color(header, r0, GetSysColor(COLOR_BTNTEXT)));
  EXPECT_FALSE(has_color(header, r0, parents));
  EXPECT_FALSE(has_color(header, r1, GetSysColor(COLOR_BTNTEXT)));
  EXPECT_EQ(pixel(header, (r1.left + r1.right) / 2, (r1.top + r1.bottom) / 2), parents);
}

}  // namespace
