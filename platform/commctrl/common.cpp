// Class registration, notifications and drawing helpers of the common
// controls.

#include "commctrl/common.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "attach/attach.h"
#include "commctrl/date_picker.h"
#include "commctrl/progress.h"
#include "commctrl/tabctrl.h"
#include "commctrl/treeview.h"
#include "controls/control_base.h"

namespace hb::cc {

// Reached from commctrl_attach and from both InitCommonControls entry points; the once flag lets
// the first call register and turns later ones into no-ops, also when threads race.
void register_classes() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSA wc{};
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
    wc.cbWndExtra = sizeof(void*);
    // No class cursor: loading one here could run before the cursor table
    // exists; the controls set the arrow on WM_SETCURSOR themselves.
    wc.lpfnWndProc = listview_proc;
    wc.lpszClassName = WC_LISTVIEWA;
    RegisterClassA(&wc);
    wc.lpfnWndProc = header_proc;
    wc.lpszClassName = WC_HEADERA;
    RegisterClassA(&wc);
    // The same wc is filled in again for each class, so whatever is not overwritten carries over:
    // tool tips keep cbWndExtra from above but trade CS_DBLCLKS for CS_SAVEBITS.
    wc.style = CS_GLOBALCLASS | CS_SAVEBITS;
    wc.lpfnWndProc = tooltip_proc;
    wc.lpszClassName = TOOLTIPS_CLASSA;
    RegisterClassA(&wc);
  });
}

// For a popup window GetParent gives the owner, so a popup control notifies its owner in the same
// way as a child notifies its parent.
HWND notify_target(HWND from) { return GetParent(from); }

// The header is filled in before the target is tested, so a control without a parent still gets a
// complete header back, with 0 as the answer.
LRESULT notify(HWND from, NMHDR* hdr, UINT code, HWND to) {
  if (!to) to = notify_target(from);
  hdr->hwndFrom = from;
  hdr->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(from));
  hdr->code = code;
  if (!to) return 0;
  return SendMessageA(to, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr));
}

HFONT default_font() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

// Measures in a memory DC, so no window is needed. A null font means the stock GUI font, and 13
// stands in when the metrics could not be read and tm is still zero.
int text_height(HFONT font) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font ? font : default_font());
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  DeleteDC(dc);
  return tm.tmHeight > 0 ? tm.tmHeight : 13;
}

int text_width(HDC hdc, const std::string& text) {
  SIZE s{};
  GetTextExtentPoint32A(hdc, text.data(), static_cast<int>(text.size()), &s);
  return s.cx;
}

// Reads the font's LOGFONT and changes nothing but the weight, so face, height and charset stay as
// they were.
HFONT bold_variant(HFONT font) {
  LOGFONTA lf{};
  GetObjectA(font ? font : default_font(), sizeof lf, &lf);
  lf.lfWeight = FW_BOLD;
  return CreateFontIndirectA(&lf);
}

int text_width(HFONT font, const std::string& text) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font ? font : default_font());
  int w = text_width(dc, text);
  SelectObject(dc, old);
  DeleteDC(dc);
  return w;
}

// The tip has a single tool, the owner window itself: TTF_IDISHWND makes uId a window handle
// instead of a rectangle's id.
HWND create_callback_tips(HWND owner) {
  HWND tips = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0,
                              0, 0, owner, nullptr, nullptr, nullptr);
  if (!tips) return nullptr;
  TTTOOLINFOA ti{};
  ti.cbSize = sizeof ti;
  ti.uFlags = TTF_IDISHWND;
  ti.hwnd = owner;
  ti.uId = reinterpret_cast<UINT_PTR>(owner);
  // No text is stored; the tip asks ti.hwnd, the owner, each time it needs one.
  ti.lpszText = LPSTR_TEXTCALLBACKA;
  SendMessageA(tips, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
  // Setting a maximum width also lets long texts wrap onto several lines.
  SendMessageA(tips, TTM_SETMAXTIPWIDTH, 0, 400);
  return tips;
}

// An opaque ExtTextOutA without text paints the rectangle in the background colour, which saves
// creating and deleting a brush. The DC's own background colour is put back afterwards.
void fill(HDC hdc, const RECT& r, COLORREF color) {
  COLORREF old = SetBkColor(hdc, color);
  ExtTextOutA(hdc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
  SetBkColor(hdc, old);
}

// LineTo leaves out the end point: a line from x 4 to x 172 colours pixels 4 to 171.
void line(HDC hdc, int x1, int y1, int x2, int y2, COLORREF color) {
  HPEN pen = CreatePen(PS_SOLID, 1, color);
  HGDIOBJ old = SelectObject(hdc, pen);
  MoveToEx(hdc, x1, y1, nullptr);
  LineTo(hdc, x2, y2);
  SelectObject(hdc, old);
  DeleteObject(pen);
}

// One char of size is kept for the terminator: "calendar" into a buffer of 5 gives "cale" and
// returns 4. With a null buffer or a size of 0 or less nothing is written.
int copy_text(const std::string& text, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  int n = std::min(static_cast<int>(text.size()), size - 1);
  std::memcpy(buffer, text.data(), static_cast<size_t>(n));
  buffer[n] = 0;
  return n;
}

// Unchecked and checked boxes, 16x16, drawn in the classic look.
HIMAGELIST make_check_images() {
  HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 2);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  for (int checked = 0; checked < 2; ++checked) {
    // Made from the screen DC, because a bitmap compatible with a fresh memory DC would be
    // monochrome.
    HBITMAP bm = CreateCompatibleBitmap(screen, 16, 16);
    HGDIOBJ old = SelectObject(dc, bm);
    RECT all{0, 0, 16, 16};
    // Magenta is the mask colour given to ImageList_AddMasked below, so whatever the box leaves
    // uncovered becomes transparent. The two colours must stay equal.
    fill(dc, all, RGB(255, 0, 255));
    RECT box{2, 2, 15, 15};
    DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT | (checked ? DFCS_CHECKED : 0));
    // The bitmap has to leave the DC before the image list can read it. The list keeps its own
    // copy, so the bitmap is deleted in each round.
    SelectObject(dc, old);
    ImageList_AddMasked(list, bm, RGB(255, 0, 255));
    DeleteObject(bm);
  }
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return list;
}

}  // namespace hb::cc

namespace hb {

// The classes exist from the platform attach on, as they do once the
// platform's control library is mapped.
void commctrl_attach() {
  // The list view, header and tool tip classes go through the once guard, since programs can ask
  // for them again; the classes below are registered only here.
  cc::register_classes();
  ctl::register_control_class(WC_COMBOBOXEXA, cc::comboboxex_proc, CS_DBLCLKS);
  ctl::register_control_class(UPDOWN_CLASSA, cc::updown_proc, CS_DBLCLKS);
  // Whatever flags InitCommonControlsEx is given later: a program that
  // leaves out a class still finds it registered.
  ctl::register_control_class(WC_TREEVIEWA, cc::treeview_proc, CS_DBLCLKS);
  ctl::register_control_class(WC_TABCONTROLA, cc::tabctrl_proc, CS_DBLCLKS);
  ctl::register_control_class(PROGRESS_CLASSA, cc::progress_proc, 0);
  ctl::register_control_class(DATETIMEPICK_CLASSA, cc::date_picker_proc, CS_DBLCLKS);
  ctl::register_control_class(cc::kDateDropDownClass, cc::date_drop_down_proc, CS_SAVEBITS);
  // The bars (ICC_BAR_CLASSES, ICC_COOL_CLASSES).
  ctl::register_control_class(TOOLBARCLASSNAMEA, cc::toolbar_proc, CS_DBLCLKS);
  ctl::register_control_class(REBARCLASSNAMEA, cc::rebar_proc, CS_DBLCLKS);
  ctl::register_control_class(STATUSCLASSNAMEA, cc::statusbar_proc,
                              CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
}

}  // namespace hb

void InitCommonControls(void) { hb::cc::register_classes(); }

// Only the structure's size is checked. The class flags in it are not read, so any combination
// succeeds.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* icc) {
  if (!icc || icc->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
  hb::cc::register_classes();
  return TRUE;
}
