// Property sheets of the class library: pages as objects with their steps,
// data exchange on leaving a page, Apply following SetModified, a
// BuildPropPageArray override resizing the pages, and a wizard.
#include <hb_testing.h>
#include <gtest/gtest.h>

#include <afxdlgs.h>

#include <functional>
#include <string>
#include <vector>

#include "test_ids.h"

namespace {

using strings = std::vector<std::string>;
// Records page notifications in the order they arrive. It outlives a single test, so tests that
// compare it clear it first.
strings g_log;

class CNamePage : public CPropertyPage {
 public:
  CNamePage() : CPropertyPage(IDD_PAGE_NAME) {}
  CString m_name;
  // Returned by OnWizardNext: 0 goes to the following page, a page's template ID jumps to that
  // page.
  LRESULT m_next = 0;

 protected:
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, IDC_NAME, m_name);
    // DDX_Text has just copied the control into m_name. Fail throws, which makes the exchange fail
    // and keeps the page active. Checking only when saving lets the page open with an empty name.
    if (pDX->m_bSaveAndValidate && m_name.IsEmpty()) pDX->Fail();
  }
  BOOL OnSetActive() override {
    g_log.push_back("name active");
    if (auto* sheet = dynamic_cast<CPropertySheet*>(GetParent())) sheet->SetWizardButtons(PSWIZB_NEXT);
    return CPropertyPage::OnSetActive();
  }
  BOOL OnApply() override {
    // m_name already holds the typed text here, because the page's data exchange runs before its
    // OnApply.
    g_log.push_back("name apply " + std::string(static_cast<LPCTSTR>(m_name)));
    return CPropertyPage::OnApply();
  }
  void OnReset() override { g_log.push_back("name reset"); }
  LRESULT OnWizardNext() override { return m_next; }
};

class CCityPage : public CPropertyPage {
 public:
  // A caption of 0 sets no title of its own, so OnSetActive logs "page active" for such a page
  // rather than its name.
  explicit CCityPage(UINT id = IDD_PAGE_CITY, UINT caption = IDS_CITY_TITLE) : CPropertyPage(id, caption) {}

 protected:
  BOOL OnSetActive() override {
    g_log.push_back(std::string(m_psp.pszTitle ? m_psp.pszTitle : "page") + " active");
    // The cast gives null if the parent is not a CPropertySheet object, and the buttons are then
    // left alone.
    if (auto* sheet = dynamic_cast<CPropertySheet*>(GetParent())) sheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
    return TRUE;
  }
  BOOL OnApply() override {
    g_log.push_back("city apply");
    return TRUE;
  }
  BOOL OnWizardFinish() override {
    g_log.push_back("finish");
    return TRUE;
  }
};

// Runs the steps whenever the sheet's loop is idle; a sheet still open
// after them ends with -2.
INT_PTR run(CPropertySheet& sheet, std::vector<std::function<void(HWND)>> steps) {
  // The handler is a lambda without captures, so the steps travel through its context pointer.
  // Both s and steps live in this frame, which lasts until DoModal has returned.
  struct script {
    std::vector<std::function<void(HWND)>>* steps;
  } s{&steps};
  HbSetDialogHandler(
      [](void* ctx, HWND dialog, int step) -> BOOL {
        auto& all = *static_cast<script*>(ctx)->steps;
        // The step number indexes the list directly: with two steps, calls 0 and 1 run them and a
        // call 2 would end the sheet with -2. A step that closes the sheet itself leaves its own
        // result.
        if (step < static_cast<int>(all.size())) {
          all[static_cast<size_t>(step)](dialog);
          return TRUE;
        }
        EndDialog(dialog, -2);
        return FALSE;
      },
      &s);
  INT_PTR result = sheet.DoModal();
  // Removed before returning, since the context points at locals of this function.
  HbSetDialogHandler(nullptr, nullptr);
  return result;
}

// SendMessage returns only after the button has handled the click, so its effect is in place for
// the caller's next line.
void click(HWND sheet, int id) { SendMessageA(GetDlgItem(sheet, id), BM_CLICK, 0, 0); }

// Longer captions are cut to 63 characters by the buffer; a window without text gives an empty
// string.
std::string text_of(HWND h) {
  char text[64] = {};
  GetWindowTextA(h, text, sizeof text);
  return text;
}

TEST(SheetClasses, PagesAreObjectsWithTheirSteps) {
  g_log.clear();
  CNamePage name;
  CCityPage city;
  CPropertySheet sheet(IDS_SHEET_TITLE);
  sheet.AddPage(&name);
  sheet.AddPage(&city);
  EXPECT_EQ(sheet.GetPageCount(), 2);
  std::string caption, second_title;
  INT_PTR result = run(sheet, {[&](HWND s) {
                                 caption = text_of(s);
                                 // FromHandlePermanent never makes a temporary wrapper, so this
                                 // holds only if the sheet object itself is attached to the
                                 // window.
                                 EXPECT_EQ(CWnd::FromHandlePermanent(s), &sheet);
                                 EXPECT_EQ(sheet.GetActivePage(), &name);
                                 EXPECT_TRUE(sheet.GetTabControl());
                                 TCITEMA item{};
                                 char text[32] = {};
                                 item.mask = TCIF_TEXT;
                                 item.pszText = text;
                                 item.cchTextMax = sizeof text;
                                 (void)TabCtrl_GetItem(sheet.GetTabControl()->m_hWnd, 1, &item);
                                 second_title = text;
                                 // Leaving the page with no name is refused.
                                 EXPECT_FALSE(sheet.SetActivePage(1));
                                 // Fills the control, not m_name; the next page change carries the
                                 // text into the member and so passes the check that refused the
                                 // last one.
                                 SetDlgItemTextA(name.m_hWnd, IDC_NAME, "Ada");
                                 EXPECT_TRUE(sheet.SetActivePage(&city));
                                 EXPECT_EQ(sheet.GetActiveIndex(), 1);
                               },
                               [](HWND s) { click(s, IDOK); }});
  EXPECT_EQ(result, 1);
  EXPECT_EQ(caption, "Person");
  EXPECT_EQ(second_title, "City");
  EXPECT_EQ(name.m_name, "Ada");
  // The refused move leaves no entry, and both pages are applied only on OK, in page order.
  EXPECT_EQ(g_log, (strings{"name active", "City active", "name apply Ada", "city apply"}));
  // The windows are gone after DoModal but the page objects remain, which is why m_name could
  // still be read above.
  EXPECT_FALSE(name.m_hWnd);
  EXPECT_FALSE(sheet.m_hWnd);
}

TEST(SheetClasses, CancelResetsAndApplyFollowsSetModified) {
  g_log.clear();
  CNamePage name;
  CPropertySheet sheet("Options");
  sheet.AddPage(&name);
  // Each flag starts opposite to its expected value, so a step that never runs makes the checks
  // fail.
  bool before = true, after_modified = false, after_unmodified = true;
  INT_PTR result = run(sheet, {[&](HWND s) {
                                 HWND apply = GetDlgItem(s, IDD_PROPSHEET_APPLY);
                                 before = IsWindowEnabled(apply);
                                 name.SetModified();
                                 after_modified = IsWindowEnabled(apply);
                                 name.SetModified(FALSE);
                                 after_unmodified = IsWindowEnabled(apply);
                                 click(s, IDCANCEL);
                               }});
  // Cancel is reported as 0, not as the button's ID.
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(before);
  EXPECT_TRUE(after_modified);
  EXPECT_FALSE(after_unmodified);
  EXPECT_EQ(g_log, (strings{"name active", "name reset"}));
}

// An override widens every page's copy of its template, as a sheet that
// wants pages of one size does.
class CWideSheet : public CPropertySheet {
 public:
  CWideSheet() : CPropertySheet("Wide") {}
  // 0 leaves the templates at their own width.
  short m_cx = 0;

 protected:
  void BuildPropPageArray() override {
    // The base class has to run first, as it fills in the m_psh.ppsp array that the loop changes.
    CPropertySheet::BuildPropPageArray();
    for (UINT i = 0; i < m_psh.nPages && m_cx; ++i)
      const_cast<DLGTEMPLATE*>(m_psh.ppsp[i].pResource)->cx = m_cx;
  }
};

TEST(SheetClasses, BuildPropPageArrayOverrideResizesThePages) {
  int widths[2] = {};
  // The first pass measures the unchanged page as a baseline, the second the widened one. Neither
  // script closes the sheet, so run ends it with -2, which is ignored here.
  for (int i = 0; i < 2; ++i) {
    CNamePage name;
    CWideSheet sheet;
    sheet.m_cx = i ? 300 : 0;
    sheet.AddPage(&name);
    run(sheet, {[&](HWND s) {
      RECT r{};
      GetWindowRect(PropSheet_GetCurrentPageHwnd(s), &r);
      widths[i] = r.right - r.left;
    }});
  }
  // 160 and 300 dialog units in the same font.
  EXPECT_GT(widths[1], widths[0] * 300 / 160 - 4);
  // Scaling by ratio avoids depending on the font's size, with a few pixels for rounding: a first
  // width of 240 expects 450 and accepts 447 to 453.
  EXPECT_LT(widths[1], widths[0] * 300 / 160 + 4);
}

TEST(SheetClasses, AWizardWalksByItsPagesSteps) {
  g_log.clear();
  CNamePage name;
  CCityPage city;
  CCityPage last(IDD_PAGE_LAST, 0);
  name.m_next = IDD_PAGE_LAST;  // passes over the city
  CPropertySheet sheet("Setup");
  sheet.AddPage(&name);
  sheet.AddPage(&city);
  sheet.AddPage(&last);
  sheet.SetWizardMode();
  bool finish_shown = false;
  INT_PTR result = run(sheet, {[&](HWND s) {
                                 EXPECT_FALSE(sheet.GetTabControl());
                                 SetDlgItemTextA(name.m_hWnd, IDC_NAME, "Ada");
                                 // The name is filled in first because moving on runs the page's
                                 // exchange, which refuses an empty one. The outcome is checked in
                                 // the next step.
                                 sheet.PressButton(PSBTN_NEXT);
                               },
                               [&](HWND s) {
                                 // Finish is visible because the last page's OnSetActive asked for
                                 // it with PSWIZB_FINISH.
                                 finish_shown = IsWindowVisible(GetDlgItem(s, IDD_PROPSHEET_FINISH));
                                 EXPECT_EQ(sheet.GetActivePage(), &last);
                                 sheet.PressButton(PSBTN_FINISH);
                               }});
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(finish_shown);
  // There is no "City active", which shows the jump went straight to the last page, and no apply
  // entry for the name page.
  EXPECT_EQ(g_log, (strings{"name active", "page active", "finish"}));
}

}  // namespace
