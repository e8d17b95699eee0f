// The bars among the common controls: the toolbar ("ToolbarWindow32"), the
// rebar ("ReBarWindow32") and the status bar ("msctls_statusbar32"), with
// the common control styles they share, their messages, records and
// notifications. Included by <commctrl.h>.
#pragma once

#include <stddef.h>

#include "win/types.h"
#include "win/user.h"

// --- Styles shared by the bars ----------------------------------------------------
#define CCS_TOP 0x00000001L
#define CCS_NOMOVEY 0x00000002L
// The low two bits form one position value, not separate flags: 0x3 contains both CCS_TOP (0x1)
// and CCS_NOMOVEY (0x2). Mask with CCS_BOTTOM and compare the result, since a plain bit test for
// CCS_TOP also succeeds on a bottom bar.
#define CCS_BOTTOM 0x00000003L
#define CCS_NORESIZE 0x00000004L
#define CCS_NOPARENTALIGN 0x00000008L
#define CCS_ADJUSTABLE 0x00000020L
#define CCS_NODIVIDER 0x00000040L
#define CCS_VERT 0x00000080L

// --- Toolbar ("ToolbarWindow32") --------------------------------------------------
#define TOOLBARCLASSNAMEA "ToolbarWindow32"
#define TOOLBARCLASSNAME TOOLBARCLASSNAMEA

// These are window styles. They start at 0x0100, above the CCS_ bits, so both sets can be joined
// in the one style passed when the toolbar is created.
#define TBSTYLE_TOOLTIPS 0x0100
#define TBSTYLE_WRAPABLE 0x0200
#define TBSTYLE_ALTDRAG 0x0400
#define TBSTYLE_FLAT 0x0800
#define TBSTYLE_LIST 0x1000
#define TBSTYLE_CUSTOMERASE 0x2000
#define TBSTYLE_REGISTERDROP 0x4000
#define TBSTYLE_TRANSPARENT 0x8000

// Button styles go in the one-byte fsStyle of a button record, so each value must stay below
// 0x100. BTNS_BUTTON is zero and can't be found with a bit test.
#define BTNS_BUTTON 0x0000
#define BTNS_SEP 0x0001
#define BTNS_CHECK 0x0002
#define BTNS_GROUP 0x0004
#define BTNS_CHECKGROUP (BTNS_GROUP | BTNS_CHECK)
#define BTNS_DROPDOWN 0x0008
#define BTNS_AUTOSIZE 0x0010
#define BTNS_NOPREFIX 0x0020
#define BTNS_SHOWTEXT 0x0040
// Despite the shared prefix, these aliases belong to a button's fsStyle and not to the window
// style. The window styles above, such as TBSTYLE_FLAT (0x0800), would be cut to zero in that
// byte.
#define TBSTYLE_BUTTON BTNS_BUTTON
#define TBSTYLE_SEP BTNS_SEP
#define TBSTYLE_CHECK BTNS_CHECK
#define TBSTYLE_GROUP BTNS_GROUP
#define TBSTYLE_CHECKGROUP BTNS_CHECKGROUP

// State bits combine in fsState. TBSTATE_ENABLED must be set for a button to respond, so a zeroed
// record describes a disabled button.
#define TBSTATE_CHECKED 0x01
#define TBSTATE_PRESSED 0x02
#define TBSTATE_ENABLED 0x04
#define TBSTATE_HIDDEN 0x08
#define TBSTATE_INDETERMINATE 0x10
#define TBSTATE_WRAP 0x20

typedef struct _TBBUTTON {
  // An index into the toolbar's images, except on a BTNS_SEP button, where it gives the
  // separator's width in pixels.
  int iBitmap;
  int idCommand;
  BYTE fsState;
  BYTE fsStyle;
  // Two 4-byte ints and two bytes end at offset 10, and six more bytes bring dwData to offset 16,
  // a multiple of an 8-byte pointer.
  BYTE bReserved[6];  // pads the record to pointer size
  DWORD_PTR dwData;
  // Holds either the index of a string added with TB_ADDSTRING or a pointer to the text itself,
  // which is why it is pointer-sized.
  INT_PTR iString;
} TBBUTTON, *PTBBUTTON, *LPTBBUTTON;
typedef const TBBUTTON* LPCTBBUTTON;

typedef struct tagTBADDBITMAP {
  HINSTANCE hInst;
  // Its meaning depends on hInst: a bitmap resource id for a module, a bitmap handle when hInst is
  // null, or a standard image set when hInst is HINST_COMMCTRL.
  UINT_PTR nID;
} TBADDBITMAP, *LPTBADDBITMAP;
// A marker, not a loadable module. Going through LONG_PTR widens -1 to the full pointer width, so
// all bits are set on 64-bit targets too.
#define HINST_COMMCTRL ((HINSTANCE)(LONG_PTR)-1)

typedef struct {
  UINT cbSize;
  // The TBIF_ bits choose which of the fields below are read or filled in. When text is requested,
  // pszText must already point to a buffer of cchText characters.
  DWORD dwMask;
  int idCommand;
  int iImage;
  BYTE fsState;
  BYTE fsStyle;
  WORD cx;
  DWORD_PTR lParam;
  LPSTR pszText;
  int cchText;
} TBBUTTONINFOA, *LPTBBUTTONINFOA;
typedef TBBUTTONINFOA TBBUTTONINFO;
typedef LPTBBUTTONINFOA LPTBBUTTONINFO;

#define TBIF_IMAGE 0x00000001
#define TBIF_TEXT 0x00000002
#define TBIF_STATE 0x00000004
#define TBIF_STYLE 0x00000008
#define TBIF_LPARAM 0x00000010
#define TBIF_COMMAND 0x00000020
#define TBIF_SIZE 0x00000040
// Selects no field. It changes how the message's wParam is read, from a command id to a zero-based
// button index.
#define TBIF_BYINDEX 0x80000000

// WM_USER numbers have meaning only within one window class. WM_USER + 1 is TB_ENABLEBUTTON here,
// but RB_INSERTBANDA for a rebar and SB_SETTEXTA for a status bar, so the target window must be of
// the right class.
#define TB_ENABLEBUTTON (WM_USER + 1)
#define TB_SETSTATE (WM_USER + 17)
#define TB_GETSTATE (WM_USER + 18)
#define TB_ADDBITMAP (WM_USER + 19)
#define TB_ADDBUTTONSA (WM_USER + 20)
#define TB_GETBUTTON (WM_USER + 23)
#define TB_BUTTONCOUNT (WM_USER + 24)
#define TB_ADDSTRINGA (WM_USER + 28)
// Tells the toolbar the caller's TBBUTTON size. Send it before adding buttons to a toolbar made
// with CreateWindowEx; CreateToolbarEx takes the size as uStructSize instead.
#define TB_BUTTONSTRUCTSIZE (WM_USER + 30)
#define TB_SETBUTTONSIZE (WM_USER + 31)
#define TB_SETBITMAPSIZE (WM_USER + 32)
#define TB_AUTOSIZE (WM_USER + 33)
#define TB_GETTOOLTIPS (WM_USER + 35)
#define TB_GETRECT (WM_USER + 51)
#define TB_GETBUTTONINFOA (WM_USER + 65)
#define TB_SETBUTTONINFOA (WM_USER + 66)
#define TB_HITTEST (WM_USER + 69)
#define TB_GETHOTITEM (WM_USER + 71)
#define TB_GETMAXSIZE (WM_USER + 83)
#define TB_ADDBUTTONS TB_ADDBUTTONSA
#define TB_ADDSTRING TB_ADDSTRINGA
#define TB_GETBUTTONINFO TB_GETBUTTONINFOA
#define TB_SETBUTTONINFO TB_SETBUTTONINFOA

// The toolbar's custom-draw record (NM_CUSTOMDRAW); dwItemSpec is the
// button's command and lItemlParam its data.
typedef struct _NMTBCUSTOMDRAW {
  // Must stay first: the notification's lParam is read as an NMHDR, then an NMCUSTOMDRAW, then
  // this whole record, all at the same address.
  NMCUSTOMDRAW nmcd;
  HBRUSH hbrMonoDither;
  HBRUSH hbrLines;
  HPEN hpenLines;
  COLORREF clrText;
  COLORREF clrMark;
  COLORREF clrTextHighlight;
  COLORREF clrBtnFace;
  COLORREF clrBtnHighlight;
  COLORREF clrHighlightHotTrack;
  RECT rcText;
  int nStringBkMode;
  int nHLStringBkMode;
  int iListGap;
} NMTBCUSTOMDRAW, *LPNMTBCUSTOMDRAW;

// A toolbar made in one call: the window, its bitmap, its buttons, and the
// button and bitmap sizes (0 keeps the defaults). uStructSize is the size of
// the caller's TBBUTTON record.
WINBASEAPI HWND WINAPI CreateToolbarEx(HWND hwnd, DWORD ws, UINT wID, int nBitmaps,
                                       HINSTANCE hBMInst, UINT_PTR wBMID, LPCTBBUTTON lpButtons,
                                       int iNumButtons, int dxButton, int dyButton, int dxBitmap,
                                       int dyBitmap, UINT uStructSize);

// --- Rebar ("ReBarWindow32") --------------------------------------------------------
#define REBARCLASSNAMEA "ReBarWindow32"
#define REBARCLASSNAME REBARCLASSNAMEA

#define RBS_TOOLTIPS 0x0100
#define RBS_VARHEIGHT 0x0200
#define RBS_BANDBORDERS 0x0400
#define RBS_FIXEDORDER 0x0800
#define RBS_AUTOSIZE 0x2000

#define RBBS_BREAK 0x00000001
#define RBBS_FIXEDSIZE 0x00000002
#define RBBS_CHILDEDGE 0x00000004
#define RBBS_HIDDEN 0x00000008

#define RBBIM_STYLE 0x00000001
#define RBBIM_COLORS 0x00000002
#define RBBIM_TEXT 0x00000004
#define RBBIM_IMAGE 0x00000008
#define RBBIM_CHILD 0x00000010
// One bit can cover several fields. This one governs cxMinChild and cyMinChild together, as
// RBBIM_COLORS governs clrFore and clrBack.
#define RBBIM_CHILDSIZE 0x00000020
#define RBBIM_SIZE 0x00000040
#define RBBIM_BACKGROUND 0x00000080
#define RBBIM_ID 0x00000100
#define RBBIM_IDEALSIZE 0x00000200
#define RBBIM_LPARAM 0x00000400
#define RBBIM_HEADERSIZE 0x00000800

typedef struct tagREBARBANDINFOA {
  UINT cbSize;
  UINT fMask;
  UINT fStyle;
  COLORREF clrFore;
  COLORREF clrBack;
  LPSTR lpText;
  UINT cch;
  int iImage;
  HWND hwndChild;
  UINT cxMinChild;
  UINT cyMinChild;
  UINT cx;
  HBITMAP hbmBack;
  UINT wID;
  // Fields from here on lie outside the shorter record, so code that accepts
  // REBARBANDINFOA_V3_SIZE must check cbSize before touching them.
  UINT cyChild;
  UINT cyMaxChild;
  UINT cyIntegral;
  UINT cxIdeal;
  LPARAM lParam;
  UINT cxHeader;
} REBARBANDINFOA, *LPREBARBANDINFOA;
typedef const REBARBANDINFOA* LPCREBARBANDINFOA;
typedef REBARBANDINFOA REBARBANDINFO;
typedef LPREBARBANDINFOA LPREBARBANDINFO;
// The record's older, shorter form ends after wID.
#define REBARBANDINFOA_V3_SIZE (offsetof(REBARBANDINFOA, wID) + sizeof(UINT))

#define RB_INSERTBANDA (WM_USER + 1)
#define RB_GETBANDCOUNT (WM_USER + 12)
#define RB_GETBARHEIGHT (WM_USER + 27)
#define RB_INSERTBAND RB_INSERTBANDA

// Unsigned subtraction wraps to the top of the range, giving 0xFFFFFCC1 for a 32-bit UINT. This
// keeps the code comparable with the unsigned code in NMHDR, and further codes count downwards.
#define RBN_FIRST (0U - 831U)
#define RBN_HEIGHTCHANGE (RBN_FIRST - 0)

// --- Status bar ("msctls_statusbar32") ----------------------------------------------
#define STATUSCLASSNAMEA "msctls_statusbar32"
#define STATUSCLASSNAME STATUSCLASSNAMEA

#define SBARS_SIZEGRIP 0x0100
#define SBARS_TOOLTIPS 0x0800
#define SBT_TOOLTIPS 0x0800

#define SB_SETTEXTA (WM_USER + 1)
#define SB_GETTEXTA (WM_USER + 2)
#define SB_GETTEXTLENGTHA (WM_USER + 3)
// wParam is the number of parts and lParam points to an array of right edges, not widths. An edge
// of -1 extends that part to the window's right border.
#define SB_SETPARTS (WM_USER + 4)
#define SB_GETPARTS (WM_USER + 6)
#define SB_GETRECT (WM_USER + 10)
#define SB_SETICON (WM_USER + 15)
#define SB_SETTIPTEXTA (WM_USER + 16)
#define SB_GETTIPTEXTA (WM_USER + 18)
#define SB_SETTEXT SB_SETTEXTA
#define SB_GETTEXT SB_GETTEXTA
#define SB_GETTEXTLENGTH SB_GETTEXTLENGTHA

// Drawing types of a part's text (high byte of SB_SETTEXT's wParam).
#define SBT_NOBORDERS 0x0100
// The type is joined to the zero-based part index in the low byte: part 2 with this style is sent
// as 0x0202.
#define SBT_POPOUT 0x0200

// A status bar along the bottom of its parent, with a first text.
WINBASEAPI HWND WINAPI CreateStatusWindowA(LONG style, LPCSTR lpszText, HWND hwndParent, UINT wID);
#define CreateStatusWindow CreateStatusWindowA
