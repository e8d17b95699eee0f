// The help sheet and its pages: the renumbered OK asking every open page,
// the hide-Apply layout, pages of one size, help ids; the page class on its
// own.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/module.h"
#include "base/trace_log.h"
#include "mfc_test_ids.h"
#include "mfc_test_kit.h"
#include "plugin_fw/mfc/help_property_page.h"
#include "plugin_fw/mfc/help_property_sheet.h"

namespace {

using mfctest::rect_in;
using mfctest::scripted;
using strings = std::vector<std::string>;

// Runs real modal property sheets and pages and checks what their buttons, layout and help do.
// Most tests build the pages, add them to a sheet and prepare a script whose steps act on the
// sheet's window while DoModal runs; the results are compared after it returns. The logging pages
// of one sheet write to a single vector, so its order shows how the calls to different pages
// interleave. The last tests use the page class without a sheet, once made through its runtime
// class and once run modally under a parent window.
class HelpSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    get_module()->init(GetModuleHandleA(nullptr));
    HbTestReset(HB_RESET_MESSAGE_BOXES | HB_RESET_INPUT);
    // The trace flags are global state, so clearing them keeps a value set elsewhere from changing
    // how help behaves here.
    trace_log::set_flags(0);
  }
};

// A page that logs what the sheet's OK asks of it, and may refuse.
class logging_page : public CHelpPropertyPage {
 public:
  logging_page(UINT id, std::string name, strings& log)
      : CHelpPropertyPage(id), name_(std::move(name)), log_(log) {}
  LRESULT refuse = 0;

  // The query is answered here and never reaches the base class, so refuse is the page's whole
  // answer: 0 agrees, anything else stops the OK. An IDOK command is only logged and then passed
  // on, so the base class still handles it.
  LRESULT process_message(UINT message, WPARAM wparam, LPARAM lparam) override {
    if (message == WM_HB_PAGE_QUERY_OK) {
      log_.push_back(name_ + " asked");
      return refuse;
    }
    if (message == WM_COMMAND && LOWORD(wparam) == IDOK) log_.push_back(name_ + " ok");
    return CHelpPropertyPage::process_message(message, wparam, lparam);
  }

 private:
  std::string name_;
  // Held by reference, so the vector has to outlive the page. The tests declare it before the
  // pages for that reason.
  strings& log_;
};

TEST_F(HelpSheet, OkAsksEveryOpenPageInOrderAndARefusalKeepsTheSheetOpen) {
  struct ok_case {
    const char* name;
    int refusing_page;  // -1: none
    // -2 is neither IDOK nor IDCANCEL, so it tells a sheet that its OK left open from one that a
    // button closed.
    INT_PTR result;
    strings log;
  };
  // The third case shows that asking and applying go page by page: the wide page has already had
  // its IDOK when the tall page refuses. Two separate passes would have logged both "asked"
  // entries first.
  const ok_case cases[] = {
      {"all agree", -1, IDOK, {"wide asked", "wide ok", "tall asked", "tall ok"}},
      {"the first refuses", 0, -2, {"wide asked"}},
      {"the second refuses", 1, -2, {"wide asked", "wide ok", "tall asked"}},
  };
  for (const ok_case& c : cases) {
    strings log;
    logging_page wide(IDD_PAGE_WIDE, "wide", log), tall(IDD_PAGE_TALL, "tall", log),
        unseen(IDD_PAGE_TALL, "unseen", log);
    logging_page* pages[] = {&wide, &tall};
    if (c.refusing_page >= 0) pages[c.refusing_page]->refuse = 1;
    CHelpPropertySheet sheet("Sheet");
    sheet.AddPage(&wide);
    sheet.AddPage(&tall);
    sheet.AddPage(&unseen);  // never shown: has no window to ask
    // A page gets its window when it is first shown. The sheet opens on page 0 and this step shows
    // page 1, so two pages have windows by the time OK is clicked.
    scripted script({[&](HWND) { sheet.SetActivePage(1); },
                     [&](HWND s) { SendMessageA(GetDlgItem(s, kSheetOkId), BM_CLICK, 0, 0); }});
    EXPECT_EQ(sheet.DoModal(), c.result) << c.name;
    EXPECT_EQ(log, c.log) << c.name;
  }
}

TEST_F(HelpSheet, EnterRunsTheSameOk) {
  strings log;
  logging_page wide(IDD_PAGE_WIDE, "wide", log);
  CHelpPropertySheet sheet("Sheet");
  sheet.AddPage(&wide);
  scripted script({[&](HWND) {
    // The key press starts in an edit control inside the page, so Enter has to find its way from
    // there to the sheet's OK, whose button does not carry the id IDOK.
    SetFocus(GetDlgItem(wide.m_hWnd, IDC_PAGE_EDIT));
    HbInputKeyPress(VK_RETURN);
  }});
  EXPECT_EQ(sheet.DoModal(), IDOK);
  EXPECT_EQ(log, (strings{"wide asked", "wide ok"}));
}

TEST_F(HelpSheet, HideApplyPutsOkWhereCancelWasAndCancelWhereApplyWas) {
  RECT places[2][3] = {};  // [hide apply][OK, Cancel, Apply]
  bool apply_visible[2] = {};
  // The first run, with Apply shown, gives the reference places; the second, with Apply hidden, is
  // compared against them.
  for (int hide = 0; hide < 2; ++hide) {
    strings log;
    logging_page wide(IDD_PAGE_WIDE, "wide", log);
    CHelpPropertySheet sheet(IDS_SHEET_CAPTION);
    sheet.hide_apply = hide != 0;
    sheet.AddPage(&wide);
    scripted script({[&](HWND s) {
      places[hide][0] = rect_in(s, GetDlgItem(s, kSheetOkId));
      places[hide][1] = rect_in(s, GetDlgItem(s, IDCANCEL));
      places[hide][2] = rect_in(s, GetDlgItem(s, kApplyButtonId));
      apply_visible[hide] = IsWindowVisible(GetDlgItem(s, kApplyButtonId));
      // The OK button carries kSheetOkId instead of IDOK, so a lookup by the usual id must find
      // nothing.
      EXPECT_EQ(GetDlgItem(s, IDOK), nullptr);
      EXPECT_EQ(mfctest::text_of(s), "Sheet with help");
    }});
    sheet.DoModal();
  }
  EXPECT_TRUE(apply_visible[0]);
  EXPECT_FALSE(apply_visible[1]);
  auto same = [](const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  };
  EXPECT_TRUE(same(places[1][0], places[0][1]));
  EXPECT_TRUE(same(places[1][1], places[0][2]));
  // Guards the two checks above: if Cancel and Apply shared one place to begin with, a layout that
  // moved nothing could pass for a shifted one.
  EXPECT_FALSE(same(places[0][1], places[0][2]));
}

TEST_F(HelpSheet, TheSheetAndItsButtonsOfferContextHelp) {
  strings log;
  logging_page wide(IDD_PAGE_WIDE, "wide", log);
  CHelpPropertySheet sheet("Sheet");
  sheet.AddPage(&wide);
  std::vector<UINT> page_ids, sheet_ids;
  scripted script({[&](HWND s) {
    EXPECT_TRUE(GetWindowLongA(s, GWL_EXSTYLE) & WS_EX_CONTEXTHELP);
    const std::pair<int, DWORD> buttons[] = {
        {kSheetOkId, kHelpIdOk}, {IDCANCEL, kHelpIdCancel}, {kApplyButtonId, kHelpIdApply}};
    for (auto [id, help_id] : buttons)
      EXPECT_EQ(GetWindowContextHelpId(GetDlgItem(s, id)), help_id) << id;
    // Copied while the sheet is open, so that the comparison after DoModal does not depend on what
    // the page keeps once its window is gone.
    for (INT_PTR i = 0; i < wide.help_ids.ids.GetSize(); ++i)
      page_ids.push_back(wide.help_ids.ids.GetAt(i));
  }});
  sheet.DoModal();
  // The ids form a flat list of pairs, control id then help id, closed by a pair of zeros. The
  // edit control therefore maps to 6000, the topic that F1 on it opens in the next test.
  EXPECT_EQ(page_ids, (std::vector<UINT>{IDC_PAGE_EDIT, 6000, 0, 0}));
}

TEST_F(HelpSheet, F1OnAPageControlOpensItsTopic) {
  // The record of help calls may already hold entries, so the test counts from here and expects
  // exactly one more.
  size_t before = mfctest::help_calls().size();
  strings log;
  logging_page wide(IDD_PAGE_WIDE, "wide", log);
  CHelpPropertySheet sheet("Sheet");
  sheet.AddPage(&wide);
  scripted script({[&](HWND) {
                     SetFocus(GetDlgItem(wide.m_hWnd, IDC_PAGE_EDIT));
                     HbInputKeyPress(VK_F1);
                   },
                   [](HWND) {}});
  sheet.DoModal();
  auto calls = mfctest::help_calls();
  ASSERT_EQ(calls.size(), before + 1);
  EXPECT_EQ(calls.back().string_id, 6000u);
}

// cx and cy of a template in dialog units.
std::pair<short, short> size_of(const DLGTEMPLATE* t) {
  // Offset 2 holds 0xFFFF only in an extended template. There cx follows 22 bytes of header, in a
  // classic template 14; cy is the next short in both. memcpy is used because the fields need not
  // be aligned for a direct read.
  auto* bytes = reinterpret_cast<const unsigned char*>(t);
  WORD signature;
  std::memcpy(&signature, bytes + 2, 2);
  short size[2];
  std::memcpy(size, bytes + (signature == 0xFFFF ? 22 : 14), sizeof size);
  return {size[0], size[1]};
}

TEST_F(HelpSheet, EveryPageTakesTheLargestWidthAndHeight) {
  strings log;
  logging_page wide(IDD_PAGE_WIDE, "wide", log), tall(IDD_PAGE_TALL, "tall", log);
  CHelpPropertySheet sheet("Sheet");
  sheet.AddPage(&wide);
  sheet.AddPage(&tall);
  scripted script({[](HWND) {}});
  sheet.DoModal();
  ASSERT_EQ(sheet.m_psh.nPages, 2u);
  for (UINT i = 0; i < 2; ++i) {
    // Width and height are each the maximum over all pages, taken separately, so both templates
    // must report 200 by 120 whatever their own sizes were.
    EXPECT_EQ(size_of(sheet.m_psh.ppsp[i].pResource), (std::pair<short, short>{200, 120})) << i;
    EXPECT_EQ(sheet.m_psh.ppsp[i].hInstance, AfxGetInstanceHandle());
  }
}

TEST_F(HelpSheet, PagesAreMadeByNameAndDeletedThroughTheirOwnCall) {
  CRuntimeClass* page_class = RUNTIME_CLASS(CHelpPropertyPage);
  CObject* made = page_class->CreateObject();
  ASSERT_NE(made, nullptr);
  // The cast checks the C++ type of the object and IsKindOf below checks the runtime class chain;
  // the two are kept separately and could disagree.
  auto* page = dynamic_cast<CHelpPropertyPage*>(made);
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->IsKindOf(RUNTIME_CLASS(CPropertyPage)));
  // A page without a template cannot run on its own.
  EXPECT_EQ(page->DoModal(), -1);
  // Ends the life of the object made by CreateObject, so the page must not be used or deleted
  // after this call.
  page->delete_page();
}

// A page that ends its own modal run as soon as it opens.
class ending_page : public CHelpPropertyPage {
 public:
  ending_page() : CHelpPropertyPage(IDD_PAGE_WIDE) {}
  bool parent_disabled = false;
  BOOL OnInitDialog() override {
    BOOL result = CHelpPropertyPage::OnInitDialog();
    // Sampled here because this runs inside the modal loop's setup, when the parent should be
    // disabled; once DoModal has returned it is enabled again and the state could no longer be
    // seen.
    parent_disabled = m_pParentWnd && !::IsWindowEnabled(m_pParentWnd->m_hWnd);
    // The code given here becomes the result of DoModal, which is why the test expects IDCANCEL.
    EndDialog(IDCANCEL);
    return result;
  }
};

TEST_F(HelpSheet, APageRunOnItsOwnDisablesItsParentUntilItEnds) {
  HWND owner = CreateWindowExA(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                               nullptr, GetModuleHandleA(nullptr), nullptr);
  ending_page page;
  // FromHandle only wraps the handle and does not take over the window, so the test still destroys
  // the owner itself.
  page.m_pParentWnd = CWnd::FromHandle(owner);
  EXPECT_EQ(page.DoModal(), IDCANCEL);
  EXPECT_TRUE(page.parent_disabled);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(page.m_hWnd, nullptr);
  DestroyWindow(owner);
}

}  // namespace
