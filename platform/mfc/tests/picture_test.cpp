// A picture of a dialog whose owner-drawn list box draws its items through
// the library's drawing classes, with a flat toolbar over a placeholder,
// against its committed reference.
#include <hb_testing.h>
#include <gtest/gtest.h>

#include <afxcmn.h>
#include <afxwin.h>

#include "picture_compare.h"
#include "test_ids.h"

namespace {

// Items are colour swatches with their names; the selected item is bold on
// the highlight colour.
class CColorList : public CListBox {
 public:
  void DrawItem(LPDRAWITEMSTRUCT d) override {
    // An owner-drawn list box with no items sends -1 to have its focus drawn; there is no text or
    // data to fetch then.
    if (d->itemID == static_cast<UINT>(-1)) return;
    CDC* dc = CDC::FromHandle(d->hDC);
    CRect item(d->rcItem);
    bool selected = (d->itemState & ODS_SELECTED) != 0;
    dc->FillSolidRect(item, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));

    // The width follows the item height: a 16-pixel-high item gets a swatch 20 wide (from left + 2
    // to left + 22) and 12 high.
    CRect swatch(item.left + 2, item.top + 2, item.left + item.Height() + 6, item.bottom - 2);
    // The item data is the COLORREF that OnInitDialog stored with the string.
    CBrush fill(static_cast<COLORREF>(GetItemData(static_cast<int>(d->itemID))));
    dc->FillRect(swatch, &fill);
    CBrush frame(RGB(0, 0, 0));
    dc->FrameRect(swatch, &frame);

    // Starts from the stock GUI font's description and changes only the weight, so selected and
    // plain items share face and size.
    LOGFONT lf = {};
    CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)))->GetLogFont(&lf);
    lf.lfWeight = selected ? FW_BOLD : FW_NORMAL;
    CFont font;
    font.CreateFontIndirect(&lf);
    CFont* previous = dc->SelectObject(&font);
    int mode = dc->SetBkMode(TRANSPARENT);
    COLORREF color = dc->SetTextColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    CString text;
    GetText(static_cast<int>(d->itemID), text);
    CRect label(swatch.right + 4, item.top, item.right, item.bottom);
    dc->DrawText(text, label, DT_SINGLELINE | DT_VCENTER);
    dc->SetTextColor(color);
    dc->SetBkMode(mode);
    // The old font must go back before the local CFont is destroyed, since a font should not be
    // deleted while a device context still has it selected.
    dc->SelectObject(previous);
    // Drawn last, as the background fill would otherwise cover it.
    if (d->itemState & ODS_FOCUS) dc->DrawFocusRect(item);
  }
};

class CPictureDlg : public CDialog {
 public:
  CPictureDlg() : CDialog(IDD_PICTURE) {}
  CColorList m_list;
  CToolBarCtrl m_toolbar;

 protected:
  // Attaches m_list to the dialog's list box, which is what lets the control's draw requests reach
  // CColorList::DrawItem.
  void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, IDC_LIST, m_list); }
  BOOL OnInitDialog() override {
    // Must come first: the base class runs DoDataExchange, and until then m_list has no window to
    // add strings to.
    CDialog::OnInitDialog();
    const struct {
      const char* name;
      COLORREF color;
    } items[] = {{"Red", RGB(220, 40, 40)}, {"Green", RGB(40, 170, 60)}, {"Blue", RGB(40, 80, 220)},
                 {"Yellow", RGB(240, 210, 40)}};
    // AddString returns the index where the string landed, so the colour stays with its name even
    // in a sorted list.
    for (const auto& i : items) m_list.SetItemData(m_list.AddString(i.name), i.color);
    // One selected item among the four puts both the highlighted bold and the plain drawing into
    // the picture.
    m_list.SetCurSel(1);

    // Blank, up and down over the placeholder, the up button greyed.
    CRect place;
    // GetWindowRect gives screen coordinates, while a child window is created in its parent's
    // client coordinates.
    GetDlgItem(IDC_TOOLBAR_PLACE)->GetWindowRect(&place);
    ScreenToClient(&place);
    place.DeflateRect(1, 1);
    // CCS_NORESIZE keeps the toolbar in the given rectangle instead of letting it fit itself to
    // the parent's width.
    m_toolbar.Create(WS_VISIBLE | TBSTYLE_FLAT | CCS_NODIVIDER | CCS_NORESIZE, place, this, 100);
    // The image size has to be set before AddBitmap, which relies on it to divide the bitmap into
    // images.
    m_toolbar.SetBitmapSize(CSize(16, 15));
    m_toolbar.AddBitmap(3, IDB_ARROWS);
    TBBUTTON buttons[3] = {};
    const int commands[] = {1005, 1017, 1018};
    for (int i = 0; i < 3; ++i) {
      buttons[i].iBitmap = i;
      buttons[i].idCommand = commands[i];
      buttons[i].fsState = TBSTATE_ENABLED;
      // -1 means no label; the zero left by the initializer would be a string index.
      buttons[i].iString = -1;
    }
    m_toolbar.AddButtons(3, buttons);
    // Takes the command ID, not the position, so the buttons must already be added; 1017 is the
    // second one.
    m_toolbar.EnableButton(1017, FALSE);
    return TRUE;
  }
};

TEST(Pictures, DialogWithAnOwnerDrawnListBox) {
  struct seen_t {
    // Starts as a failure, so a handler that is never called fails the test instead of passing
    // unnoticed.
    testing::AssertionResult matches = testing::AssertionFailure() << "the dialog never ran";
  } seen;
  HbSetDialogHandler(
      [](void* ctx, HWND dialog, int) -> BOOL {
        static_cast<seen_t*>(ctx)->matches = mfctest::matches_reference(dialog, "owner_drawn_list");
        EndDialog(dialog, IDOK);
        return FALSE;
      },
      &seen);
  CPictureDlg dlg;
  EXPECT_EQ(dlg.DoModal(), IDOK);
  // The handler was given the address of the local seen, so it is removed before that goes out of
  // scope.
  HbSetDialogHandler(nullptr, nullptr);
  EXPECT_TRUE(seen.matches);
}

}  // namespace
