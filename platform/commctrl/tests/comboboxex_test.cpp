// ComboBoxEx: items with images, indents and values over an inner combo box.
#include <gtest/gtest.h>

#include "control_test_util.h"
#include <commctrl.h>

using namespace ctest;

namespace {

// Fills a ComboBoxEx with four items and reads them back through its own messages and the plain
// combo box ones. It then sends a key to the inner combo box and checks that the parent hears of
// the new choice under the outer control's id. The indexes used for reading and selecting depend
// on the order of the insertions.
TEST(ComboBoxEx, ItemsWithImagesAndValues) {
  HWND p = make_parent();
  HWND cbx = make_control(p, WC_COMBOBOXEXA, "", CBS_DROPDOWNLIST, 40, 10, 10, 200, 150);
  ASSERT_NE(cbx, nullptr);
  HIMAGELIST il = ImageList_Create(16, 16, ILC_COLOR32, 2, 0);
  EXPECT_EQ(SendMessageA(cbx, CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(il)), 0);
  struct entry {
    const char* text;
    int image;
    LPARAM value;
  };
  const entry entries[] = {{"Allow", 0, 100}, {"Block", 1, 200}, {"Ask", 0, 300}};
  for (const auto& e : entries) {
    COMBOBOXEXITEMA it{};
    it.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_LPARAM;
    // -1 appends, so the loop keeps the array's order.
    it.iItem = -1;
    it.pszText = const_cast<LPSTR>(e.text);
    it.iImage = it.iSelectedImage = e.image;
    it.lParam = e.value;
    SendMessageA(cbx, CBEM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&it));
  }
  COMBOBOXEXITEMA first{};
  first.mask = CBEIF_TEXT;
  // Inserting at 0 pushes the others down by one: Default 0, Allow 1, Block 2, Ask 3. The indexes
  // below count on this.
  first.iItem = 0;
  first.pszText = const_cast<LPSTR>("Default");
  EXPECT_EQ(SendMessageA(cbx, CBEM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&first)), 0);
  EXPECT_EQ(SendMessageA(cbx, CB_GETCOUNT, 0, 0), 4);
  char buf[16];
  COMBOBOXEXITEMA got{};
  got.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_LPARAM;
  got.iItem = 2;
  got.pszText = buf;
  // The text is copied into the caller's buffer, and cchTextMax bounds the copy.
  got.cchTextMax = sizeof buf;
  ASSERT_TRUE(SendMessageA(cbx, CBEM_GETITEMA, 0, reinterpret_cast<LPARAM>(&got)));
  EXPECT_STREQ(buf, "Block");
  EXPECT_EQ(got.iImage, 1);
  EXPECT_EQ(got.lParam, 200);
  EXPECT_EQ(SendMessageA(cbx, CB_GETITEMDATA, 3, 0), 300);
  SendMessageA(cbx, CB_SETCURSEL, 2, 0);
  EXPECT_EQ(SendMessageA(cbx, CB_GETCURSEL, 0, 0), 2);
  HWND inner = reinterpret_cast<HWND>(SendMessageA(cbx, CBEM_GETCOMBOCONTROL, 0, 0));
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(GetParent(inner), cbx);
  EXPECT_EQ(text_of(cbx), "Block");
  // The user's choice reaches the parent as the ComboBoxEx's.
  SetFocus(inner);
  recording().clear();
  // Down moves from Block at 2 to Ask at 3, and that change raises CBN_SELCHANGE.
  SendMessageA(inner, WM_KEYDOWN, VK_DOWN, 0);
  const auto commands = recording().received(WM_COMMAND);
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(commands.back().id, 40);
  EXPECT_EQ(commands.back().code, static_cast<UINT>(CBN_SELCHANGE));
  ImageList_Destroy(il);
  DestroyWindow(p);
}

}  // namespace
