// The tree view and progress bar classes: items with their data, texts and
// state images, walking and opening the tree, hit tests on state images,
// an image list from a bitmap with a magenta mask, and the bar's ranges.
#include <gtest/gtest.h>
#include <hb_testing.h>

#include <afxcmn.h>
#include <afxwin.h>

#include "hb_pictures.h"
#include "test_ids.h"

namespace {

// Gives each test a visible parent window to create its controls on. The controls are locals of
// the test bodies, so they are gone before TearDown destroys the parent.
class TreeCtrl : public testing::Test {
 protected:
  void SetUp() override {
    HbTestReset(HB_RESET_INPUT);
    // A fatal failure here keeps the test body from running, so the tests can rely on the parent.
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, CRect(0, 0, 220, 120),
                                nullptr, 0));
  }
  void TearDown() override { parent.DestroyWindow(); }
  CWnd parent;
};

// Builds a small tree, "Core" and "Help" under "Firewall" with "Other" beside it, then checks
// links, data, texts and states against the handles that the insertions returned.
TEST_F(TreeCtrl, ItemsDataTextsStatesAndTheWalk) {
  CTreeCtrl tree;
  ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
                          CRect(0, 0, 200, 100), &parent, 1001));
  // Only the fields named in the first argument count, so the two zero image indexes are ignored.
  // The state image number is kept in bits 12 to 15 of the state, so 2 is stored as 0x2000; 7 is
  // the item's data.
  HTREEITEM app =
      tree.InsertItem(TVIF_TEXT | TVIF_PARAM | TVIF_STATE, "Firewall", 0, 0,
                      INDEXTOSTATEIMAGEMASK(2), TVIS_STATEIMAGEMASK, 7, TVI_ROOT, TVI_LAST);
  HTREEITEM core = tree.InsertItem("Core", app);
  HTREEITEM help = tree.InsertItem("Help", app);
  // With no parent given the item goes to the top level, which makes it the next sibling of app.
  HTREEITEM other = tree.InsertItem("Other");
  ASSERT_TRUE(app && core && help && other);
  EXPECT_EQ(tree.GetCount(), 4u);
  EXPECT_EQ(tree.GetRootItem(), app);
  EXPECT_EQ(tree.GetChildItem(app), core);
  EXPECT_EQ(tree.GetNextSiblingItem(core), help);
  EXPECT_EQ(tree.GetNextSiblingItem(help), nullptr);
  EXPECT_EQ(tree.GetParentItem(help), app);
  EXPECT_EQ(tree.GetNextSiblingItem(app), other);
  EXPECT_TRUE(tree.ItemHasChildren(app));

  EXPECT_EQ(tree.GetItemData(app), 7u);
  EXPECT_TRUE(tree.SetItemData(core, 42));
  EXPECT_EQ(tree.GetItemData(core), 42u);
  EXPECT_STREQ(tree.GetItemText(app), "Firewall");
  EXPECT_TRUE(tree.SetItemText(core, "Core (1.2 Mb)"));
  EXPECT_STREQ(tree.GetItemText(core), "Core (1.2 Mb)");
  EXPECT_EQ(tree.GetItemState(app, TVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(2));
  EXPECT_TRUE(tree.SetItemState(core, INDEXTOSTATEIMAGEMASK(4), TVIS_STATEIMAGEMASK));
  // Shifting right by 12 undoes INDEXTOSTATEIMAGEMASK and gives the plain number 4.
  EXPECT_EQ(tree.GetItemState(core, TVIS_STATEIMAGEMASK) >> 12, 4u);

  // The parent must be open before the rectangle of help is asked for below: an item inside a
  // closed parent has none.
  EXPECT_TRUE(tree.Expand(app, TVE_EXPAND));
  EXPECT_EQ(tree.GetItemState(app, TVIS_EXPANDED), static_cast<UINT>(TVIS_EXPANDED));
  EXPECT_TRUE(tree.SelectItem(help));
  EXPECT_EQ(tree.GetSelectedItem(), help);
  CRect text;
  // TRUE asks for the rectangle of the label alone, so its centre must hit the label and not the
  // button or the lines.
  ASSERT_TRUE(tree.GetItemRect(help, &text, TRUE));
  UINT flags = 0;
  EXPECT_EQ(tree.HitTest(text.CenterPoint(), &flags), help);
  EXPECT_EQ(flags, static_cast<UINT>(TVHT_ONITEMLABEL));

  // The item handles above are no longer valid after this call.
  EXPECT_TRUE(tree.DeleteAllItems());
  EXPECT_EQ(tree.GetCount(), 0u);
  EXPECT_EQ(tree.GetRootItem(), nullptr);
}

TEST_F(TreeCtrl, StateImagesFromABitmapWithAMagentaMask) {
  CImageList states;
  // The bitmap is cut into images 16 pixels wide, so its four boxes become four images, and
  // magenta pixels become transparent.
  ASSERT_TRUE(states.Create(IDB_STATES, 16, 0, RGB(255, 0, 255)));
  EXPECT_EQ(ImageList_GetImageCount(states), 4);
  int cx = 0, cy = 0;
  ImageList_GetIconSize(states, &cx, &cy);
  EXPECT_EQ(cx, 16);
  EXPECT_EQ(cy, 16);
  CImageList missing;
  EXPECT_FALSE(missing.Create(IDB_MISSING_BITMAP, 16, 0, RGB(255, 0, 255)));

  CTreeCtrl tree;
  ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                              TVS_SHOWSELALWAYS | TVS_DISABLEDRAGDROP | TVS_NOTOOLTIPS |
                              TVS_CHECKBOXES,
                          CRect(0, 0, 200, 100), &parent, 1001));
  CImageList* own = tree.GetImageList(TVSIL_STATE);
  ASSERT_NE(own, nullptr);  // the control's own boxes
  // The handle is kept before the list is replaced, so that the list SetImageList gives back can
  // be compared by handle rather than by object.
  HIMAGELIST own_handle = own->m_hImageList;
  CImageList* previous = tree.SetImageList(&states, TVSIL_STATE);
  ASSERT_NE(previous, nullptr);
  EXPECT_EQ(previous->m_hImageList, own_handle);
  const char* names[] = {"Cleared", "Checked", "Partly", "Fixed", "Past the list"};
  HTREEITEM root = nullptr;
  // State numbers run from 1 to 5, as 0 means no state image. The last is greater than the count
  // of four images, so the picture also covers an item whose number lies past the list.
  for (UINT i = 0; i < 5; ++i) {
    HTREEITEM item = tree.InsertItem(names[i], i == 0 ? TVI_ROOT : root);
    if (i == 0) root = item;
    tree.SetItemState(item, INDEXTOSTATEIMAGEMASK(i + 1), TVIS_STATEIMAGEMASK);
  }
  // The other items are children of the first, so it must be open for them to appear in the
  // picture.
  tree.Expand(root, TVE_EXPAND);
  tree.SelectItem(root);
  CRect text;
  ASSERT_TRUE(tree.GetItemRect(root, &text, TRUE));
  UINT flags = 0;
  // The state image stands just left of the label and is 16 pixels wide, so 8 pixels left of the
  // text is its middle.
  EXPECT_EQ(tree.HitTest(CPoint(text.left - 8, text.CenterPoint().y), &flags), root);
  EXPECT_EQ(flags, static_cast<UINT>(TVHT_ONITEMSTATEICON));
  EXPECT_TRUE(hbtest::matches_reference(parent.m_hWnd, "tree_state_images"));
  // Takes the list out of the control while both still exist.
  tree.SetImageList(nullptr, TVSIL_STATE);
}

TEST_F(TreeCtrl, ProgressBarRangesAndPositions) {
  CProgressCtrl bar;
  ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 16), &parent, 1000));
  bar.SetRange(0, 1000);
  // Starting at -1 shows up a GetRange that leaves its arguments unwritten.
  int low = -1, high = -1;
  bar.GetRange(low, high);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 1000);
  EXPECT_EQ(bar.SetPos(300), 0);  // the previous position
  EXPECT_EQ(bar.GetPos(), 300);
  // OffsetPos also answers with the position before the move, 300, while the bar goes on to 350.
  EXPECT_EQ(bar.OffsetPos(50), 300);
  EXPECT_EQ(bar.GetPos(), 350);
  bar.SetRange32(0, 200000);  // beyond 16 bits
  bar.GetRange(low, high);
  EXPECT_EQ(high, 200000);
  bar.SetPos(150000);
  EXPECT_EQ(bar.GetPos(), 150000);
  bar.SetPos(250000);  // kept inside the range
  EXPECT_EQ(bar.GetPos(), 200000);
}

}  // namespace
