// Message maps as tables: every entry kind reaches its handler with the
// message's parameters unpacked; owner drawing and notifications that a
// parent reflects reach the child's object.
#include <gtest/gtest.h>

#include <afxcmn.h>
#include <afxwin.h>

#include <string>

namespace {

#define IDC_BUTTON 11
#define IDC_ITEMS 12
#define IDC_EDIT 13
#define IDC_DRAWN 14
#define IDC_VIEW 15
#define IDC_PLAIN 16
#define ID_MENU_COMMAND 100

// Shared by all the probe classes here. Tests compare it as a whole, so it must be cleared before
// each step that is checked.
std::string g_log;

void log(const std::string& s) { g_log += s + ";"; }
// Takes the widest integer, so that signed values such as an LPARAM of -4 and unsigned ones such
// as UINT print without loss.
std::string num(long long v) { return std::to_string(v); }

// A window with one handler for every kind of entry; each logs what it got.
class CProbe : public CWnd {
 public:
  // The window that other_name reports as "other". It is null until SetUp has created both
  // windows.
  HWND expected_other = nullptr;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs) {
    log(std::string("OnCreate(") + (cs->lpszName ? cs->lpszName : "") + ")");
    // The base's result decides whether the window lives: -1 would make its creation fail.
    return CWnd::OnCreate(cs);
  }
  afx_msg void OnDestroy() {
    log("OnDestroy");
    CWnd::OnDestroy();
  }
  afx_msg void OnNcDestroy() {
    log("OnNcDestroy");
    // Comes last because the base class detaches the object here; afterwards m_hWnd is null and
    // the handle no longer leads to this object.
    CWnd::OnNcDestroy();
  }
  afx_msg void OnSize(UINT type, int cx, int cy) { log("OnSize(" + num(type) + "," + num(cx) + "," + num(cy) + ")"); }
  afx_msg void OnPaint() {
    // Its constructor and destructor bracket the painting with BeginPaint and EndPaint. That also
    // marks the area as painted; without it the window would keep getting WM_PAINT.
    CPaintDC dc(this);
    log(std::string("OnPaint(") + (dc.m_hDC ? "dc" : "none") + ")");
  }
  afx_msg BOOL OnEraseBkgnd(CDC* dc) {
    // The table test passes a window handle dressed up as a device context, so a match shows that
    // WPARAM came through. A real context logs "?".
    log(std::string("OnEraseBkgnd(") + (dc && dc->m_hDC == reinterpret_cast<HDC>(expected_other) ? "dc" : "?") + ")");
    return TRUE;
  }
  afx_msg void OnEnable(BOOL on) { log("OnEnable(" + num(on) + ")"); }
  afx_msg void OnSetFocus(CWnd* old) { log(std::string("OnSetFocus(") + other_name(old) + ")"); }
  afx_msg void OnKillFocus(CWnd* next) { log(std::string("OnKillFocus(") + other_name(next) + ")"); }
  afx_msg void OnChar(UINT c, UINT repeat, UINT flags) {
    log("OnChar(" + num(c) + "," + num(repeat) + "," + num(flags) + ")");
  }
  afx_msg void OnKeyDown(UINT c, UINT repeat, UINT flags) {
    log("OnKeyDown(" + num(c) + "," + num(repeat) + "," + num(flags) + ")");
  }
  afx_msg void OnLButtonDown(UINT flags, CPoint p) {
    log("OnLButtonDown(" + num(flags) + "," + num(p.x) + "," + num(p.y) + ")");
  }
  afx_msg void OnLButtonDblClk(UINT flags, CPoint p) {
    log("OnLButtonDblClk(" + num(flags) + "," + num(p.x) + "," + num(p.y) + ")");
  }
  afx_msg BOOL OnSetCursor(CWnd* w, UINT hit, UINT message) {
    // Both numbers come from LPARAM: the hit code is the low word and the mouse message the high
    // word.
    log(std::string("OnSetCursor(") + other_name(w) + "," + num(hit) + "," + num(message) + ")");
    return TRUE;
  }
  afx_msg BOOL OnHelpInfo(HELPINFO* info) {
    log("OnHelpInfo(" + num(info->iCtrlId) + ")");
    return TRUE;
  }
  afx_msg LRESULT OnAppMessage(WPARAM w, LPARAM l) {
    log("OnAppMessage(" + num(static_cast<long long>(w)) + "," + num(l) + ")");
    // A value that default handling wouldn't give, so the sender can see that the handler's own
    // result came back.
    return 7;
  }
  afx_msg void OnMenuCommand() { log("OnMenuCommand"); }
  afx_msg void OnButtonClicked() { log("OnButtonClicked"); }
  afx_msg void OnItemsSelChange() { log("OnItemsSelChange"); }
  afx_msg void OnItemsDblClk() { log("OnItemsDblClk"); }
  afx_msg void OnEditSetFocus() { log("OnEditSetFocus"); }
  afx_msg void OnEditKillFocus() { log("OnEditKillFocus"); }

  // Turns a window into a fixed word, since real handles differ from run to run and could not
  // stand in an expected log.
  const char* other_name(CWnd* w) const {
    if (!w) return "null";
    if (w == this) return "self";
    return w->m_hWnd == expected_other ? "other" : "?";
  }

  DECLARE_MESSAGE_MAP()
};

// Each entry ties a message, or a command id with its notification code, to a handler. Leaving an
// entry out lets the message go on to the window's own procedure, which the unmapped cases below
// rely on.
BEGIN_MESSAGE_MAP(CProbe, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_NCDESTROY()
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_ENABLE()
  ON_WM_SETFOCUS()
  ON_WM_KILLFOCUS()
  ON_WM_CHAR()
  ON_WM_KEYDOWN()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_SETCURSOR()
  ON_WM_HELPINFO()
  ON_MESSAGE(WM_APP + 5, OnAppMessage)
  ON_COMMAND(ID_MENU_COMMAND, OnMenuCommand)
  ON_BN_CLICKED(IDC_BUTTON, OnButtonClicked)
  ON_LBN_SELCHANGE(IDC_ITEMS, OnItemsSelChange)
  ON_LBN_DBLCLK(IDC_ITEMS, OnItemsDblClk)
  ON_EN_SETFOCUS(IDC_EDIT, OnEditSetFocus)
  ON_EN_KILLFOCUS(IDC_EDIT, OnEditKillFocus)
END_MESSAGE_MAP()

class MessageMaps : public testing::Test {
 protected:
  void SetUp() override {
    // Cleared before the creation and not after it, so that the first test can still see what
    // creating the window logged.
    g_log.clear();
    ASSERT_TRUE(probe.CreateEx(0, nullptr, "probe", WS_POPUP, CRect(0, 0, 200, 100), nullptr, 0));
    other = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
    probe.expected_other = other;
  }
  void TearDown() override {
    // A test may have destroyed the window already, which leaves m_hWnd null.
    if (probe.m_hWnd) probe.DestroyWindow();
    DestroyWindow(other);
  }

  CProbe probe;
  HWND other = nullptr;
};

TEST_F(MessageMaps, CreationAndDestructionReachTheirHandlers) {
  // OnSize follows from the creation itself: type 0 is SIZE_RESTORED, and a popup without a border
  // has a client area as large as its window, 200 by 100.
  EXPECT_EQ(g_log, "OnCreate(probe);OnSize(0,200,100);");
  g_log.clear();
  // Copied first, because the object forgets its handle when the window is destroyed and the map
  // has to be asked about the old one.
  HWND hwnd = probe.m_hWnd;
  EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), &probe);
  probe.DestroyWindow();
  EXPECT_EQ(g_log, "OnDestroy;OnNcDestroy;");
  EXPECT_EQ(probe.m_hWnd, nullptr);
  EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
}

// One message sent to the probe, with the exact log and result it must give; an empty log means
// that no handler ran.
struct entry_case {
  const char* name;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
  const char* expected_log;
  LRESULT expected_result;
};

TEST_F(MessageMaps, EachEntryKindUnpacksItsMessage) {
  CREATESTRUCTA cs = {};
  cs.lpszName = "again";
  HELPINFO help = {};
  help.cbSize = sizeof help;
  help.iCtrlId = 42;
  HDC dc = reinterpret_cast<HDC>(other);  // only compared, never drawn on
  HWND self = probe.m_hWnd;
  // A control's notification carries its window in LPARAM, while menu and accelerator commands
  // leave it 0.
  LPARAM control = reinterpret_cast<LPARAM>(other);
  // Coordinates are signed 16-bit halves: MAKELPARAM(-5, 7) holds 0xFFFB in the low word and must
  // come back as -5. For keys the low word is the repeat count and the high word the flags, so (2,
  // 0x1e) logs 2 and 30. Handled commands answer 1. The last case answers 5, the length of the
  // title "probe".
  const entry_case cases[] = {
      {"create", WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs), "OnCreate(again);", 0},
      {"size", WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(30, 40), "OnSize(2,30,40);", 0},
      {"erase", WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0, "OnEraseBkgnd(dc);", 1},
      {"enable", WM_ENABLE, FALSE, 0, "OnEnable(0);", 0},
      {"set focus", WM_SETFOCUS, reinterpret_cast<WPARAM>(other), 0, "OnSetFocus(other);", 0},
      {"kill focus", WM_KILLFOCUS, 0, 0, "OnKillFocus(null);", 0},
      {"char", WM_CHAR, 'x', MAKELPARAM(2, 0x1e), "OnChar(120,2,30);", 0},
      {"key down", WM_KEYDOWN, VK_F1, MAKELPARAM(1, 0x3b), "OnKeyDown(112,1,59);", 0},
      {"button down", WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(-5, 7), "OnLButtonDown(1,-5,7);", 0},
      {"double click", WM_LBUTTONDBLCLK, MK_LBUTTON | MK_SHIFT, MAKELPARAM(3, -2), "OnLButtonDblClk(5,3,-2);", 0},
      {"set cursor", WM_SETCURSOR, reinterpret_cast<WPARAM>(self), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE),
       "OnSetCursor(self,1,512);", 1},
      {"help", WM_HELP, 0, reinterpret_cast<LPARAM>(&help), "OnHelpInfo(42);", 1},
      {"own message", WM_APP + 5, 3, -4, "OnAppMessage(3,-4);", 7},
      {"menu command", WM_COMMAND, MAKEWPARAM(ID_MENU_COMMAND, 0), 0, "OnMenuCommand;", 1},
      {"accelerator", WM_COMMAND, MAKEWPARAM(ID_MENU_COMMAND, 1), 0, "OnMenuCommand;", 1},
      {"button", WM_COMMAND, MAKEWPARAM(IDC_BUTTON, BN_CLICKED), control, "OnButtonClicked;", 1},
      {"selection", WM_COMMAND, MAKEWPARAM(IDC_ITEMS, LBN_SELCHANGE), control, "OnItemsSelChange;", 1},
      {"double-clicked item", WM_COMMAND, MAKEWPARAM(IDC_ITEMS, LBN_DBLCLK), control, "OnItemsDblClk;", 1},
      {"edit focus", WM_COMMAND, MAKEWPARAM(IDC_EDIT, EN_SETFOCUS), control, "OnEditSetFocus;", 1},
      {"edit focus lost", WM_COMMAND, MAKEWPARAM(IDC_EDIT, EN_KILLFOCUS), control, "OnEditKillFocus;", 1},
      // Unmapped: the window's own procedure answers.
      {"other notification", WM_COMMAND, MAKEWPARAM(IDC_BUTTON, BN_DOUBLECLICKED), control, "", 0},
      {"other control", WM_COMMAND, MAKEWPARAM(IDC_EDIT, BN_CLICKED), control, "", 0},
      {"unmapped message", WM_APP + 6, 0, 0, "", 0},
      {"text", WM_GETTEXTLENGTH, 0, 0, "", 5},
  };
  for (const auto& c : cases) {
    g_log.clear();
    LRESULT result = SendMessageA(probe.m_hWnd, c.message, c.wparam, c.lparam);
    EXPECT_EQ(g_log, c.expected_log) << c.name;
    EXPECT_EQ(result, c.expected_result) << c.name;
  }
  // Shows the window and flushes its first painting, so that the log checked below holds just one
  // round of erasing and painting.
  probe.ShowWindow(SW_SHOWNA);
  probe.UpdateWindow();
  g_log.clear();
  probe.Invalidate();
  probe.UpdateWindow();
  // Erasing comes first because BeginPaint, called by the handler's CPaintDC, asks for it. The
  // context is a real one this time, hence the "?".
  EXPECT_EQ(g_log, "OnEraseBkgnd(?);OnPaint(dc);");
}

// ---- Reflection ---------------------------------------------------------

class CDrawnList : public CListBox {
 public:
  void DrawItem(LPDRAWITEMSTRUCT d) override { log("DrawItem(" + num(d->itemID) + ")"); }
  void MeasureItem(LPMEASUREITEMSTRUCT m) override {
    log("MeasureItem(" + num(m->itemID) + ")");
    // Written into the sender's structure; the test reads the 17 there after the message returns.
    m->itemHeight = 17;
  }
  int CompareItem(LPCOMPAREITEMSTRUCT c) override {
    log("CompareItem(" + num(c->itemID1) + "," + num(c->itemID2) + ")");
    // Travels back through the parent as the result of WM_COMPAREITEM.
    return -1;
  }
};

// Handles its own click: the parent gets WM_NOTIFY and passes it back to this object, whose map
// has an entry for NM_CLICK alone.
class CReflectingView : public CListCtrl {
 protected:
  // A notification handler returns nothing; the answer to the sender goes through the result
  // pointer.
  afx_msg void OnClick(NMHDR* header, LRESULT* result) {
    log("OnClick(" + num(header->idFrom) + ")");
    *result = 5;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CReflectingView, CListCtrl)
  ON_NOTIFY_REFLECT(NM_CLICK, OnClick)
END_MESSAGE_MAP()

struct reflect_case {
  const char* name;
  UINT message;
  LPARAM lparam;
  const char* expected_log;
  LRESULT expected_result;
};

TEST_F(MessageMaps, ParentsReflectOwnerDrawingAndNotificationsToChildObjects) {
  CDrawnList drawn;
  ASSERT_TRUE(drawn.Create(WS_CHILD | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, CRect(0, 0, 80, 60), &probe, IDC_DRAWN));
  CReflectingView view;
  ASSERT_TRUE(view.Create(WS_CHILD | LVS_REPORT, CRect(0, 60, 80, 90), &probe, IDC_VIEW));
  // Created through the plain API, so no permanent object stands behind this window and a
  // reflected message has nowhere to go.
  HWND plain = CreateWindowExA(0, "LISTBOX", "", WS_CHILD | LBS_OWNERDRAWFIXED, 90, 0, 50, 50, probe.m_hWnd,
                               reinterpret_cast<HMENU>(IDC_PLAIN), nullptr, nullptr);

  DRAWITEMSTRUCT draw = {};
  draw.CtlType = ODT_LISTBOX;
  draw.CtlID = IDC_DRAWN;
  draw.itemID = 3;
  draw.hwndItem = drawn.m_hWnd;
  // Differs from the first structure in the window alone and keeps the same control id. The empty
  // log expected for it shows that the child is found by its handle.
  DRAWITEMSTRUCT draw_plain = draw;
  draw_plain.hwndItem = plain;
  MEASUREITEMSTRUCT measure = {};
  measure.CtlType = ODT_LISTBOX;
  // This structure has no window field, so the control id is all the parent has for finding the
  // child.
  measure.CtlID = IDC_DRAWN;
  measure.itemID = 2;
  COMPAREITEMSTRUCT compare = {};
  compare.CtlType = ODT_LISTBOX;
  compare.hwndItem = drawn.m_hWnd;
  compare.itemID1 = 1;
  compare.itemID2 = 4;
  // Notification codes are negative numbers in an unsigned field, and brace initialisation rejects
  // that conversion without a cast.
  NMHDR click = {view.m_hWnd, IDC_VIEW, static_cast<UINT>(NM_CLICK)};
  NMHDR double_click = {view.m_hWnd, IDC_VIEW, static_cast<UINT>(NM_DBLCLK)};
  auto lp = [](auto* p) { return reinterpret_cast<LPARAM>(p); };
  const reflect_case cases[] = {
      {"draw", WM_DRAWITEM, lp(&draw), "DrawItem(3);", TRUE},
      {"measure", WM_MEASUREITEM, lp(&measure), "MeasureItem(2);", TRUE},
      {"compare", WM_COMPAREITEM, lp(&compare), "CompareItem(1,4);", -1},
      {"notification with a reflected handler", WM_NOTIFY, lp(&click), "OnClick(15);", 5},
      {"notification without one", WM_NOTIFY, lp(&double_click), "", 0},
      {"a child without an object", WM_DRAWITEM, lp(&draw_plain), "", 0},
  };
  // Every message goes to the parent, never to the child, so each logged line proves that the
  // parent passed it on.
  for (const auto& c : cases) {
    g_log.clear();
    LRESULT result = SendMessageA(probe.m_hWnd, c.message, 0, c.lparam);
    EXPECT_EQ(g_log, c.expected_log) << c.name;
    EXPECT_EQ(result, c.expected_result) << c.name;
  }
  // The height set by the child's object reached the structure that the parent was given.
  EXPECT_EQ(measure.itemHeight, 17u);
}

}  // namespace
