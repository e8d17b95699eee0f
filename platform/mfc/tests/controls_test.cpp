// The control and drawing classes over the platform's controls: list views
// with images and sub-items, image lists from bitmaps, list boxes, edits and
// regions; and the COM error the modules throw.
#include <gtest/gtest.h>

#include <afxcmn.h>
#include <afxwin.h>
#include <comdef.h>

#include <string>

#include "test_ids.h"

namespace {

// Runs the list view, list box and edit classes against live child windows, and regions and COM
// errors without any window. The Controls fixture opens a visible popup before each of its tests;
// a test then creates one control in it, changes it through the class and reads the state back.
// The region test combines two rectangles and probes points. The COM error test follows an error
// object's reference count through taking, copying and handing out.
class Controls : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
  }
  CWnd parent;
};

TEST_F(Controls, ListViewColumnsItemsImagesAndHitTests) {
  CImageList images;
  ASSERT_TRUE(images.Create(4, 4, ILC_COLOR8 | ILC_MASK, 2, 10));
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.LoadBitmap(IDB_SWATCH));
  // Magenta is the colour that becomes transparent. Add cuts the bitmap into images 4 pixels wide
  // and returns the index of the first, so one call accounts for the two images counted next.
  EXPECT_EQ(images.Add(&bitmap, RGB(255, 0, 255)), 0);
  EXPECT_EQ(ImageList_GetImageCount(images), 2);

  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT, CRect(0, 0, 280, 150), &parent, 10));
  // SetImageList returns the list that was set before: none the first time, the same images the
  // second time.
  EXPECT_EQ(list.SetImageList(&images, LVSIL_SMALL), nullptr);
  EXPECT_EQ(list.SetImageList(&images, LVSIL_SMALL)->m_hImageList, images.m_hImageList);  // the previous one
  DWORD before = list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES);
  EXPECT_EQ(before, 0u);
  EXPECT_EQ(list.GetExtendedStyle(), static_cast<DWORD>(LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES));
  EXPECT_EQ(list.InsertColumn(0, "Name", LVCFMT_LEFT, 100), 0);
  EXPECT_EQ(list.InsertColumn(1, "State", LVCFMT_CENTER, 60), 1);
  EXPECT_EQ(list.GetHeaderCtrl()->GetItemCount(), 2);
  EXPECT_TRUE(list.GetHeaderCtrl()->IsKindOf(RUNTIME_CLASS(CHeaderCtrl))) << "the header's object is a header control";
  EXPECT_EQ(list.GetColumnWidth(1), 60);

  EXPECT_EQ(list.InsertItem(0, "first", 1), 0);
  EXPECT_EQ(list.InsertItem(1, "second"), 1);
  // The mask names the image alone, so the null text and the zero state arguments are ignored.
  EXPECT_TRUE(list.SetItem(0, 1, LVIF_IMAGE, nullptr, 1, 0, 0, 0));
  EXPECT_TRUE(list.SetItemText(1, 1, "on"));
  EXPECT_TRUE(list.SetItemData(1, 0xABCD));
  EXPECT_TRUE(list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED));
  list.SetSelectionMark(1);
  EXPECT_EQ(list.GetItemCount(), 2);
  EXPECT_STREQ(list.GetItemText(0, 0), "first");
  EXPECT_STREQ(list.GetItemText(1, 1), "on");
  EXPECT_EQ(list.GetItemData(1), 0xABCDu);
  EXPECT_EQ(list.GetItemState(1, LVIS_SELECTED), static_cast<UINT>(LVIS_SELECTED));
  // Starting from -1 includes item 0 in the search.
  EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 1);
  EXPECT_EQ(list.GetSelectionMark(), 1);
  LVITEM sub = {};
  sub.mask = LVIF_IMAGE;
  sub.iItem = 0;
  sub.iSubItem = 1;
  ASSERT_TRUE(list.GetItem(&sub));
  EXPECT_EQ(sub.iImage, 1);

  CRect cell;
  ASSERT_TRUE(list.GetSubItemRect(1, 1, LVIR_BOUNDS, cell));
  EXPECT_EQ(cell.Width(), 60);
  LVHITTESTINFO hit = {};
  // The middle of the cell in row 1, column 1 must map back to that same row and column.
  hit.pt = cell.CenterPoint();
  EXPECT_EQ(list.SubItemHitTest(&hit), 1);
  EXPECT_EQ(hit.iSubItem, 1);
  EXPECT_TRUE(list.DeleteItem(0));
  EXPECT_TRUE(list.DeleteAllItems());
  EXPECT_EQ(list.GetItemCount(), 0);
  list.SetImageList(nullptr, LVSIL_SMALL);  // the list does not own the images
}

TEST_F(Controls, ListBoxItemsSelectionAndGeometry) {
  CListBox box;
  // The style lacks LBS_SORT, so strings stay in the order they were added, and
  // LBS_NOINTEGRALHEIGHT keeps the box at the requested height.
  ASSERT_TRUE(box.Create(WS_VISIBLE | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, CRect(0, 0, 100, 60), &parent, 11));
  int values[3] = {};
  for (int i = 0; i < 3; ++i) box.SetItemDataPtr(box.AddString(std::to_string(i).c_str()), &values[i]);
  // Inserting at the top moves the others down by one: "1" with its data pointer is now item 2,
  // and "2" is item 3.
  EXPECT_EQ(box.InsertString(0, "top"), 0);
  EXPECT_EQ(box.GetCount(), 4);
  CString text;
  box.GetText(0, text);
  EXPECT_STREQ(text, "top");
  EXPECT_EQ(box.GetItemDataPtr(2), &values[1]);
  EXPECT_EQ(box.FindString(-1, "2"), 3);
  EXPECT_EQ(box.SetCurSel(2), 2);
  EXPECT_EQ(box.GetCurSel(), 2);
  int height = box.GetItemHeight(0);
  ASSERT_GT(height, 0);
  CRect item;
  ASSERT_NE(box.GetItemRect(1, item), LB_ERR);
  EXPECT_EQ(item.top, height);
  BOOL outside = TRUE;
  EXPECT_EQ(box.ItemFromPoint(CPoint(5, height + 1), outside), 1u);
  EXPECT_FALSE(outside);
  // Four items end at 4 * height, so this point lies below them. The nearest item, 3, is returned
  // and the flag reports the miss.
  EXPECT_EQ(box.ItemFromPoint(CPoint(5, 4 * height + 2), outside), 3u);  // below the last item
  EXPECT_TRUE(outside);
  EXPECT_EQ(box.GetTopIndex(), 0);
  // The result is the number of strings left, not an index.
  EXPECT_EQ(box.DeleteString(0), 3);
  box.ResetContent();
  EXPECT_EQ(box.GetCount(), 0);
}

TEST_F(Controls, EditLimitsSelectionAndReadOnly) {
  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_VISIBLE | ES_AUTOHSCROLL, CRect(0, 0, 100, 20), &parent, 12));
  // The limit governs typed characters, so the fourth WM_CHAR below is dropped and "123" remains.
  edit.LimitText(3);
  edit.SetFocus();
  SendMessageA(edit.m_hWnd, WM_CHAR, '1', 0);
  SendMessageA(edit.m_hWnd, WM_CHAR, '2', 0);
  SendMessageA(edit.m_hWnd, WM_CHAR, '3', 0);
  SendMessageA(edit.m_hWnd, WM_CHAR, '4', 0);
  CString text;
  edit.GetWindowText(text);
  EXPECT_STREQ(text, "123");
  edit.SetSel(1, 2);
  int start = -1, end = -1;
  edit.GetSel(start, end);
  EXPECT_EQ(start, 1);
  EXPECT_EQ(end, 2);
  // The form without arguments packs the start into the low word and the end into the high word.
  EXPECT_EQ(edit.GetSel(), static_cast<DWORD>(MAKELONG(1, 2)));
  EXPECT_TRUE(edit.SetReadOnly());
  EXPECT_TRUE(edit.GetStyle() & ES_READONLY);
  EXPECT_TRUE(edit.SetReadOnly(FALSE));
  EXPECT_FALSE(edit.GetStyle() & ES_READONLY);
}

TEST(Regions, CombineAndHitTest) {
  CRgn left, right, both;
  ASSERT_TRUE(left.CreateRectRgn(0, 0, 10, 10));
  ASSERT_TRUE(right.CreateRectRgn(20, 0, 30, 10));
  // CombineRgn writes into an existing region, so the target is created empty first.
  ASSERT_TRUE(both.CreateRectRgn(0, 0, 0, 0));
  EXPECT_EQ(both.CombineRgn(&left, &right, RGN_OR), COMPLEXREGION);
  struct point_case {
    int x, y;
    BOOL inside;
  };
  // The right and bottom edges lie outside a region: x = 30 misses the rectangle from 20 to 30,
  // while (25, 9) and the corner (0, 0) are inside. The point at x = 15 falls in the gap.
  const point_case cases[] = {{5, 5, TRUE}, {15, 5, FALSE}, {25, 9, TRUE}, {30, 5, FALSE}, {0, 0, TRUE}};
  for (const auto& c : cases) EXPECT_EQ(both.PtInRegion(CPoint(c.x, c.y)), c.inside) << c.x << "," << c.y;
  EXPECT_TRUE(both.DeleteObject());
  EXPECT_EQ(both.m_hObject, nullptr);
}

// An error object that counts its references.
struct counted_error : IUnknown {
  // Starts at one for the reference its creator holds.
  int refs = 1;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs); }
  // Does not delete at zero, because the object lives on the stack and the test reads the count
  // afterwards.
  ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--refs); }
};

TEST(ComErrors, IssueThrowsTheErrorWithItsResult) {
  try {
    _com_issue_error(E_OUTOFMEMORY);
    FAIL() << "no exception";
  } catch (const _com_error& e) {
    EXPECT_EQ(e.Error(), E_OUTOFMEMORY);
    EXPECT_NE(std::string(e.ErrorMessage()), "");
    EXPECT_EQ(e.ErrorInfo(), nullptr);
  }
  EXPECT_STREQ(_com_error(static_cast<HRESULT>(0x80041234)).ErrorMessage(), "Unknown error 0x80041234");

  counted_error info;
  // The object implements just IUnknown, so nothing beyond AddRef, Release and QueryInterface may
  // be called through this pointer.
  auto* as_error_info = reinterpret_cast<IErrorInfo*>(static_cast<IUnknown*>(&info));
  {
    _com_error taken(E_FAIL, as_error_info);  // takes the caller's reference
    _com_error copy(taken);
    // One reference was taken over by the first error and one was added by the copy.
    EXPECT_EQ(info.refs, 2);
    // ErrorInfo adds a reference for its caller, which brings the count to 3 until the Release
    // below gives it back.
    IErrorInfo* given = copy.ErrorInfo();
    EXPECT_EQ(given, as_error_info);
    EXPECT_EQ(info.refs, 3);
    info.Release();
  }
  EXPECT_EQ(info.refs, 0);
}

}  // namespace
