// CToolBarCtrl over the platform's toolbar: made over a rectangle, images
// from a bitmap resource and from a bitmap, buttons, and enabling.
#include <gtest/gtest.h>

#include <afxcmn.h>
#include <afxwin.h>

#include "test_ids.h"

namespace {

TEST(ToolBarCtrl, ImagesButtonsAndEnabling) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100),
                              nullptr, 0));
  CToolBarCtrl toolbar;
  ASSERT_TRUE(toolbar.Create(WS_VISIBLE | TBSTYLE_FLAT | CCS_NODIVIDER | CCS_NORESIZE,
                             CRect(10, 20, 90, 44), &parent, 100));
  EXPECT_EQ(toolbar.GetDlgCtrlID(), 100);
  CRect place;
  toolbar.GetWindowRect(&place);
  parent.ScreenToClient(&place);
  EXPECT_EQ(place, CRect(10, 20, 90, 44));

  EXPECT_TRUE(toolbar.SetBitmapSize(CSize(16, 15)));
  EXPECT_EQ(toolbar.AddBitmap(3, IDB_ARROWS), 0);
  CBitmap swatch;
  ASSERT_TRUE(swatch.LoadBitmap(IDB_SWATCH));
  EXPECT_EQ(toolbar.AddBitmap(2, &swatch), 3);
  EXPECT_FALSE(toolbar.SetBitmapSize(CSize(24, 24)));  // images exist

  // The records are the platform's own size: Create told the toolbar.
  TBBUTTON buttons[3] = {};
  const int commands[] = {1005, 1017, 1018};
  for (int i = 0; i < 3; ++i) {
    buttons[i].iBitmap = i;
    buttons[i].idCommand = commands[i];
    buttons[i].fsState = TBSTATE_ENABLED;
    buttons[i].iString = -1;
  }
  ASSERT_TRUE(toolbar.AddButtons(3, buttons));
  EXPECT_EQ(toolbar.SendMessage(TB_BUTTONCOUNT), 3);

  const struct {
    int command;
    BOOL enable;
    BOOL answer;
    LRESULT state;
  } cases[] = {
      {1017, FALSE, TRUE, 0}, {1017, TRUE, TRUE, TBSTATE_ENABLED}, {4242, TRUE, FALSE, -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(toolbar.EnableButton(c.command, c.enable), c.answer) << c.command;
    EXPECT_EQ(toolbar.SendMessage(TB_GETSTATE, c.command), c.state) << c.command;
  }
  EXPECT_TRUE(toolbar.EnableButton(1018, FALSE));
  EXPECT_TRUE(toolbar.EnableButton(1018));  // enabling is the default
  EXPECT_EQ(toolbar.SendMessage(TB_GETSTATE, 1018), TBSTATE_ENABLED);
  toolbar.DestroyWindow();
  parent.DestroyWindow();
}

}  // namespace
