// The tree view control ("SysTreeView32"): its styles, item records,
// messages, notifications and custom-draw record, with the message
// wrappers. The control serves the ANSI messages and sends the ANSI forms of
// its notifications; the wide codes are declared so that handlers naming
// both forms compile.
#pragma once

#include "win/commctrl.h"

#define WC_TREEVIEWA "SysTreeView32"
#define WC_TREEVIEW WC_TREEVIEWA

#define TVS_HASBUTTONS 0x0001
#define TVS_HASLINES 0x0002
#define TVS_LINESATROOT 0x0004
#define TVS_EDITLABELS 0x0008
#define TVS_DISABLEDRAGDROP 0x0010
#define TVS_SHOWSELALWAYS 0x0020
#define TVS_RTLREADING 0x0040
#define TVS_NOTOOLTIPS 0x0080
#define TVS_CHECKBOXES 0x0100
#define TVS_TRACKSELECT 0x0200
#define TVS_SINGLEEXPAND 0x0400
#define TVS_INFOTIP 0x0800
#define TVS_FULLROWSELECT 0x1000
#define TVS_NOSCROLL 0x2000
#define TVS_NONEVENHEIGHT 0x4000
#define TVS_NOHSCROLL 0x8000

typedef struct _TREEITEM* HTREEITEM;

#define TVI_ROOT ((HTREEITEM)(ULONG_PTR)-0x10000)
#define TVI_FIRST ((HTREEITEM)(ULONG_PTR)-0x0FFFF)
#define TVI_LAST ((HTREEITEM)(ULONG_PTR)-0x0FFFE)
#define TVI_SORT ((HTREEITEM)(ULONG_PTR)-0x0FFFD)

#define TVIF_TEXT 0x0001
#define TVIF_IMAGE 0x0002
#define TVIF_PARAM 0x0004
#define TVIF_STATE 0x0008
#define TVIF_HANDLE 0x0010
#define TVIF_SELECTEDIMAGE 0x0020
#define TVIF_CHILDREN 0x0040
#define TVIF_INTEGRAL 0x0080

#define TVIS_SELECTED 0x0002
#define TVIS_CUT 0x0004
#define TVIS_DROPHILITED 0x0008
#define TVIS_BOLD 0x0010
#define TVIS_EXPANDED 0x0020
#define TVIS_EXPANDEDONCE 0x0040
#define TVIS_EXPANDPARTIAL 0x0080
#define TVIS_OVERLAYMASK 0x0F00
#define TVIS_STATEIMAGEMASK 0xF000
#define TVIS_USERMASK 0xF000

#define I_CHILDRENCALLBACK (-1)

typedef struct tagTVITEMA {
  UINT mask;
  HTREEITEM hItem;
  UINT state;
  UINT stateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  int iSelectedImage;
  int cChildren;
  LPARAM lParam;
} TVITEMA, *LPTVITEMA;
typedef TVITEMA TVITEM;
typedef LPTVITEMA LPTVITEM;
#define TV_ITEMA TVITEMA
#define TV_ITEM TVITEM

typedef struct tagTVITEMEXA {
  UINT mask;
  HTREEITEM hItem;
  UINT state;
  UINT stateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  int iSelectedImage;
  int cChildren;
  LPARAM lParam;
  int iIntegral;
} TVITEMEXA, *LPTVITEMEXA;
typedef TVITEMEXA TVITEMEX;

typedef struct tagTVINSERTSTRUCTA {
  HTREEITEM hParent;
  HTREEITEM hInsertAfter;
  union {
    TVITEMEXA itemex;
    TVITEMA item;
  };
} TVINSERTSTRUCTA, *LPTVINSERTSTRUCTA;
typedef TVINSERTSTRUCTA TVINSERTSTRUCT;
typedef LPTVINSERTSTRUCTA LPTVINSERTSTRUCT;
#define TV_INSERTSTRUCTA TVINSERTSTRUCTA
#define TV_INSERTSTRUCT TVINSERTSTRUCT

#define TVE_COLLAPSE 0x0001
#define TVE_EXPAND 0x0002
#define TVE_TOGGLE 0x0003
#define TVE_EXPANDPARTIAL 0x4000
#define TVE_COLLAPSERESET 0x8000

#define TVSIL_NORMAL 0
#define TVSIL_STATE 2

#define TVGN_ROOT 0x0000
#define TVGN_NEXT 0x0001
#define TVGN_PREVIOUS 0x0002
#define TVGN_PARENT 0x0003
#define TVGN_CHILD 0x0004
#define TVGN_FIRSTVISIBLE 0x0005
#define TVGN_NEXTVISIBLE 0x0006
#define TVGN_PREVIOUSVISIBLE 0x0007
#define TVGN_DROPHILITE 0x0008
#define TVGN_CARET 0x0009
#define TVGN_LASTVISIBLE 0x000A

typedef struct tagTVHITTESTINFO {
  POINT pt;
  UINT flags;
  HTREEITEM hItem;
} TVHITTESTINFO, *LPTVHITTESTINFO;
#define TV_HITTESTINFO TVHITTESTINFO

#define TVHT_NOWHERE 0x0001
#define TVHT_ONITEMICON 0x0002
#define TVHT_ONITEMLABEL 0x0004
#define TVHT_ONITEMINDENT 0x0008
#define TVHT_ONITEMBUTTON 0x0010
#define TVHT_ONITEMRIGHT 0x0020
#define TVHT_ONITEMSTATEICON 0x0040
#define TVHT_ONITEM (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON)
#define TVHT_ABOVE 0x0100
#define TVHT_BELOW 0x0200
#define TVHT_TORIGHT 0x0400
#define TVHT_TOLEFT 0x0800

#define TV_FIRST 0x1100
#define TVM_INSERTITEMA (TV_FIRST + 0)
#define TVM_DELETEITEM (TV_FIRST + 1)
#define TVM_EXPAND (TV_FIRST + 2)
#define TVM_GETITEMRECT (TV_FIRST + 4)
#define TVM_GETCOUNT (TV_FIRST + 5)
#define TVM_GETIMAGELIST (TV_FIRST + 8)
#define TVM_SETIMAGELIST (TV_FIRST + 9)
#define TVM_GETNEXTITEM (TV_FIRST + 10)
#define TVM_SELECTITEM (TV_FIRST + 11)
#define TVM_GETITEMA (TV_FIRST + 12)
#define TVM_SETITEMA (TV_FIRST + 13)
#define TVM_EDITLABELA (TV_FIRST + 14)
#define TVM_GETEDITCONTROL (TV_FIRST + 15)
#define TVM_HITTEST (TV_FIRST + 17)
#define TVM_SORTCHILDREN (TV_FIRST + 19)
#define TVM_ENSUREVISIBLE (TV_FIRST + 20)
#define TVM_ENDEDITLABELNOW (TV_FIRST + 22)
#define TVM_SETBKCOLOR (TV_FIRST + 29)
#define TVM_GETBKCOLOR (TV_FIRST + 31)
#define TVM_INSERTITEM TVM_INSERTITEMA
#define TVM_GETITEM TVM_GETITEMA
#define TVM_SETITEM TVM_SETITEMA
#define TVM_EDITLABEL TVM_EDITLABELA

#define TVN_FIRST (0U - 400U)
#define TVN_SELCHANGINGA (TVN_FIRST - 1)
#define TVN_SELCHANGEDA (TVN_FIRST - 2)
#define TVN_GETDISPINFOA (TVN_FIRST - 3)
#define TVN_SETDISPINFOA (TVN_FIRST - 4)
#define TVN_ITEMEXPANDINGA (TVN_FIRST - 5)
#define TVN_ITEMEXPANDEDA (TVN_FIRST - 6)
#define TVN_BEGINDRAGA (TVN_FIRST - 7)
#define TVN_BEGINRDRAGA (TVN_FIRST - 8)
#define TVN_DELETEITEMA (TVN_FIRST - 9)
#define TVN_BEGINLABELEDITA (TVN_FIRST - 10)
#define TVN_ENDLABELEDITA (TVN_FIRST - 11)
#define TVN_KEYDOWN (TVN_FIRST - 12)
#define TVN_GETINFOTIPA (TVN_FIRST - 13)
#define TVN_GETINFOTIPW (TVN_FIRST - 14)
#define TVN_SINGLEEXPAND (TVN_FIRST - 15)
#define TVN_SELCHANGINGW (TVN_FIRST - 50)
#define TVN_SELCHANGEDW (TVN_FIRST - 51)
#define TVN_GETDISPINFOW (TVN_FIRST - 52)
#define TVN_SETDISPINFOW (TVN_FIRST - 53)
#define TVN_ITEMEXPANDINGW (TVN_FIRST - 54)
#define TVN_ITEMEXPANDEDW (TVN_FIRST - 55)
#define TVN_BEGINDRAGW (TVN_FIRST - 56)
#define TVN_BEGINRDRAGW (TVN_FIRST - 57)
#define TVN_DELETEITEMW (TVN_FIRST - 58)
#define TVN_BEGINLABELEDITW (TVN_FIRST - 59)
#define TVN_ENDLABELEDITW (TVN_FIRST - 60)
#define TVN_SELCHANGING TVN_SELCHANGINGA
#define TVN_SELCHANGED TVN_SELCHANGEDA
#define TVN_ITEMEXPANDING TVN_ITEMEXPANDINGA
#define TVN_ITEMEXPANDED TVN_ITEMEXPANDEDA
#define TVN_BEGINLABELEDIT TVN_BEGINLABELEDITA
#define TVN_ENDLABELEDIT TVN_ENDLABELEDITA
#define TVN_GETINFOTIP TVN_GETINFOTIPA

// How a selection change came about (NMTREEVIEW action).
#define TVC_UNKNOWN 0x0000
#define TVC_BYMOUSE 0x0001
#define TVC_BYKEYBOARD 0x0002

typedef struct tagNMTREEVIEWA {
  NMHDR hdr;
  UINT action;
  TVITEMA itemOld;
  TVITEMA itemNew;
  POINT ptDrag;
} NMTREEVIEWA, *LPNMTREEVIEWA;
typedef NMTREEVIEWA NMTREEVIEW;
typedef LPNMTREEVIEWA LPNMTREEVIEW;
#define NM_TREEVIEW NMTREEVIEW

typedef struct tagTVDISPINFOA {
  NMHDR hdr;
  TVITEMA item;
} NMTVDISPINFOA, *LPNMTVDISPINFOA;
typedef NMTVDISPINFOA NMTVDISPINFO;
typedef LPNMTVDISPINFOA LPNMTVDISPINFO;
#define TV_DISPINFO NMTVDISPINFO

#pragma pack(push, 1)
typedef struct tagTVKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
} NMTVKEYDOWN, *LPNMTVKEYDOWN;
#pragma pack(pop)
#define TV_KEYDOWN NMTVKEYDOWN

typedef struct tagNMTVCUSTOMDRAW {
  NMCUSTOMDRAW nmcd;
  COLORREF clrText;
  COLORREF clrTextBk;
  int iLevel;
} NMTVCUSTOMDRAW, *LPNMTVCUSTOMDRAW;

typedef struct tagNMTVGETINFOTIPA {
  NMHDR hdr;
  LPSTR pszText;
  int cchTextMax;
  HTREEITEM hItem;
  LPARAM lParam;
} NMTVGETINFOTIPA, *LPNMTVGETINFOTIPA;
typedef NMTVGETINFOTIPA NMTVGETINFOTIP;

#define HB_TV_SEND(h, m, w, l) SendMessageA((h), (m), (WPARAM)(w), (LPARAM)(l))
#define TreeView_InsertItem(h, lpis) (HTREEITEM) HB_TV_SEND(h, TVM_INSERTITEMA, 0, lpis)
#define TreeView_DeleteItem(h, hitem) (BOOL) HB_TV_SEND(h, TVM_DELETEITEM, 0, hitem)
#define TreeView_DeleteAllItems(h) (BOOL) HB_TV_SEND(h, TVM_DELETEITEM, 0, TVI_ROOT)
#define TreeView_Expand(h, hitem, code) (BOOL) HB_TV_SEND(h, TVM_EXPAND, code, hitem)
// TVM_GETITEMRECT takes the item in the first bytes of the rectangle.
inline BOOL HbTreeViewGetItemRect(HWND h, HTREEITEM item, RECT* prc, BOOL text_only) {
  if (!prc) return FALSE;
  __builtin_memcpy(prc, &item, sizeof item);
  return (BOOL)HB_TV_SEND(h, TVM_GETITEMRECT, text_only, prc);
}
#define TreeView_GetItemRect(h, hitem, prc, text_only) HbTreeViewGetItemRect(h, hitem, prc, text_only)
#define TreeView_GetCount(h) (UINT) HB_TV_SEND(h, TVM_GETCOUNT, 0, 0)
#define TreeView_SetImageList(h, himl, which) (HIMAGELIST) HB_TV_SEND(h, TVM_SETIMAGELIST, which, himl)
#define TreeView_GetImageList(h, which) (HIMAGELIST) HB_TV_SEND(h, TVM_GETIMAGELIST, which, 0)
#define TreeView_GetNextItem(h, hitem, code) (HTREEITEM) HB_TV_SEND(h, TVM_GETNEXTITEM, code, hitem)
#define TreeView_GetChild(h, hitem) TreeView_GetNextItem(h, hitem, TVGN_CHILD)
#define TreeView_GetNextSibling(h, hitem) TreeView_GetNextItem(h, hitem, TVGN_NEXT)
#define TreeView_GetPrevSibling(h, hitem) TreeView_GetNextItem(h, hitem, TVGN_PREVIOUS)
#define TreeView_GetParent(h, hitem) TreeView_GetNextItem(h, hitem, TVGN_PARENT)
#define TreeView_GetSelection(h) TreeView_GetNextItem(h, NULL, TVGN_CARET)
#define TreeView_GetRoot(h) TreeView_GetNextItem(h, NULL, TVGN_ROOT)
#define TreeView_Select(h, hitem, code) (BOOL) HB_TV_SEND(h, TVM_SELECTITEM, code, hitem)
#define TreeView_SelectItem(h, hitem) TreeView_Select(h, hitem, TVGN_CARET)
#define TreeView_GetItem(h, pitem) (BOOL) HB_TV_SEND(h, TVM_GETITEMA, 0, pitem)
#define TreeView_SetItem(h, pitem) (BOOL) HB_TV_SEND(h, TVM_SETITEMA, 0, pitem)
#define TreeView_EditLabel(h, hitem) (HWND) HB_TV_SEND(h, TVM_EDITLABELA, 0, hitem)
#define TreeView_GetEditControl(h) (HWND) HB_TV_SEND(h, TVM_GETEDITCONTROL, 0, 0)
#define TreeView_EndEditLabelNow(h, cancel) (BOOL) HB_TV_SEND(h, TVM_ENDEDITLABELNOW, cancel, 0)
#define TreeView_HitTest(h, lpht) (HTREEITEM) HB_TV_SEND(h, TVM_HITTEST, 0, lpht)
#define TreeView_SortChildren(h, hitem, recurse) (BOOL) HB_TV_SEND(h, TVM_SORTCHILDREN, recurse, hitem)
#define TreeView_EnsureVisible(h, hitem) (BOOL) HB_TV_SEND(h, TVM_ENSUREVISIBLE, 0, hitem)
#define TreeView_SetBkColor(h, clr) (COLORREF) HB_TV_SEND(h, TVM_SETBKCOLOR, 0, clr)
#define TreeView_GetBkColor(h) (COLORREF) HB_TV_SEND(h, TVM_GETBKCOLOR, 0, 0)
