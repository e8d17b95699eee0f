// Modeless dialogs made from a template and destroyed again, and the thin
// window wrappers for icons, the minimised state and centring.
#include <gtest/gtest.h>
#include <hb_testing.h>

#include <afxwin.h>

#include <cstdlib>

#include "test_ids.h"

namespace {

// Counts its initialisations, so a test can tell a window that was really made from a refused
// Create.
class CLoadingBox : public CDialog {
 public:
  CLoadingBox() = default;
  BOOL OnInitDialog() override {
    ++initialised;
    // The template's controls already exist when this handler runs, so the text can be set before
    // Create returns.
    SetDlgItemText(IDC_NAME, "Downloading...");
    return CDialog::OnInitDialog();
  }
  int initialised = 0;
};

TEST(Modeless, ADialogIsCreatedFromItsTemplateAndDestroyed) {
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200),
                             nullptr, 0));
  CLoadingBox box;
  ASSERT_TRUE(box.Create(IDD_MODELESS, &owner));
  ASSERT_NE(box.m_hWnd, nullptr);
  // The permanent map leads from the handle back to this very object, not to a temporary wrapper.
  EXPECT_EQ(CWnd::FromHandlePermanent(box.m_hWnd), &box);
  EXPECT_EQ(box.initialised, 1);
  CString text;
  box.GetDlgItemText(IDC_NAME, text);
  EXPECT_STREQ(text, "Downloading...");
  EXPECT_EQ(::GetWindow(box.m_hWnd, GW_OWNER), owner.m_hWnd);
  EXPECT_FALSE(box.Create(IDD_MODELESS, &owner)) << "one window per object";
  box.ShowWindow(SW_SHOW);
  EXPECT_TRUE(box.IsWindowVisible());
  // Kept aside because DestroyWindow resets m_hWnd, and the old handle is needed to check that the
  // window is gone.
  HWND hwnd = box.m_hWnd;
  EXPECT_TRUE(box.DestroyWindow());
  EXPECT_EQ(box.m_hWnd, nullptr);
  EXPECT_FALSE(::IsWindow(hwnd));
  // The object can make its window again.
  ASSERT_TRUE(box.Create(IDD_MODELESS, nullptr));
  // Two, not three: the Create refused above never reached OnInitDialog.
  EXPECT_EQ(box.initialised, 2);
  box.DestroyWindow();
  CLoadingBox missing;
  EXPECT_FALSE(missing.Create(IDD_MISSING, &owner));
  owner.DestroyWindow();
}

TEST(Modeless, IconsMinimisingAndCentring) {
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, CRect(100, 100, 500, 400),
                             nullptr, 0));
  CLoadingBox box;
  ASSERT_TRUE(box.Create(IDD_MODELESS, &owner));
  HICON icon = reinterpret_cast<HICON>(static_cast<uintptr_t>(0x4711));  // stored, never drawn here
  EXPECT_EQ(box.SetIcon(icon, TRUE), nullptr);
  EXPECT_EQ(box.SetIcon(icon, FALSE), nullptr);
  EXPECT_EQ(box.GetIcon(TRUE), icon);
  // Setting an icon returns the one it replaces. The large and the small icon are separate slots,
  // which is why both first calls answered null.
  EXPECT_EQ(box.SetIcon(nullptr, TRUE), icon);  // the previous one

  box.CenterWindow();
  CRect on, self;
  owner.GetWindowRect(&on);
  box.GetWindowRect(&self);
  // One pixel of slack, because halving an odd difference in size rounds.
  EXPECT_LE(std::abs(self.CenterPoint().x - on.CenterPoint().x), 1);
  EXPECT_LE(std::abs(self.CenterPoint().y - on.CenterPoint().y), 1);

  // A child goes to the middle of its parent's client area.
  CWnd child;
  ASSERT_TRUE(
      child.CreateEx(0, nullptr, "child", WS_CHILD | WS_VISIBLE, CRect(0, 0, 40, 20), &owner, 5));
  child.CenterWindow();
  CRect placed;
  child.GetWindowRect(&placed);
  // GetWindowRect gives screen coordinates, while the expected place is relative to the owner's
  // client area. The owner is 400 by 300 without a border, so a 40 by 20 child lands at (180,
  // 140).
  owner.ScreenToClient(&placed);
  EXPECT_EQ(placed.left, (400 - 40) / 2);
  EXPECT_EQ(placed.top, (300 - 20) / 2);

  box.ShowWindow(SW_SHOW);
  EXPECT_FALSE(box.IsIconic());
  box.ShowWindow(SW_MINIMIZE);
  EXPECT_TRUE(box.IsIconic());
  box.DestroyWindow();
  owner.DestroyWindow();
}

}  // namespace
