// ComboBoxEx: a combo box whose items carry an image from an image list,
// an indent and a value. An inner owner-drawn combo box holds the list;
// this window draws its items and passes the inner box's notifications on
// as its own.
#include <algorithm>
#include <cstring>
#include <vector>

#include "controls/control_base.h"
#include "win/commctrl.h"

namespace hb::ctl {
namespace {

constexpr int kInnerId = 1001;
constexpr int kIndentPixels = 10;

struct ex_item {
  std::string text;
  int image = -1, selected_image = -1, overlay = 0, indent = 0;
  LPARAM value = 0;
};

struct ex_state {
  HWND combo = nullptr;
  HIMAGELIST images = nullptr;
  HFONT font = nullptr;
  std::vector<ex_item> items;
};

int count(const ex_state& s) { return static_cast<int>(s.items.size()); }

void apply(ex_item* it, const COMBOBOXEXITEMA& src) {
  if (src.mask & CBEIF_TEXT) it->text = src.pszText ? src.pszText : "";
  if (src.mask & CBEIF_IMAGE) it->image = src.iImage;
  if (src.mask & CBEIF_SELECTEDIMAGE) it->selected_image = src.iSelectedImage;
  if (src.mask & CBEIF_OVERLAY) it->overlay = src.iOverlay;
  if (src.mask & CBEIF_INDENT) it->indent = src.iIndent;
  if (src.mask & CBEIF_LPARAM) it->value = src.lParam;
}

int item_height(const ex_state& s) {
  int h = font_height(s.font);
  int cx = 0, cy = 0;
  if (s.images && ImageList_GetIconSize(s.images, &cx, &cy)) h = std::max(h, cy);
  return h + 2;
}

void draw_item(ex_state* s, DRAWITEMSTRUCT* di) {
  HDC dc = di->hDC;
  RECT r = di->rcItem;
  bool selected = (di->itemState & ODS_SELECTED) != 0;
  FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  int i = static_cast<int>(di->itemID);
  if (i < 0 || i >= count(*s)) return;
  const ex_item& it = s->items[static_cast<size_t>(i)];
  int x = r.left + 2 + ((di->itemState & ODS_COMBOBOXEDIT) ? 0 : it.indent * kIndentPixels);
  int cx = 0, cy = 0;
  if (s->images && ImageList_GetIconSize(s->images, &cx, &cy)) {
    int image = selected && it.selected_image >= 0 ? it.selected_image : it.image;
    if (image >= 0) ImageList_Draw(s->images, image, dc, x, r.top + (r.bottom - r.top - cy) / 2, ILD_NORMAL);
    x += cx + 4;
  }
  HGDIOBJ old = SelectObject(dc, font_or_default(s->font));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  RECT tr{x, r.top, r.right, r.bottom};
  DrawTextA(dc, it.text.c_str(), -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  SelectObject(dc, old);
  if (di->itemState & ODS_FOCUS) DrawFocusRect(dc, &r);
}

LRESULT get_item(ex_state* s, COMBOBOXEXITEMA* out) {
  if (!out) return FALSE;
  int i = static_cast<int>(out->iItem);
  if (i == -1) i = static_cast<int>(SendMessageA(s->combo, CB_GETCURSEL, 0, 0));
  if (i < 0 || i >= count(*s)) return FALSE;
  const ex_item& it = s->items[static_cast<size_t>(i)];
  if ((out->mask & CBEIF_TEXT) && out->pszText && out->cchTextMax > 0) {
    size_t n = std::min(it.text.size(), static_cast<size_t>(out->cchTextMax) - 1);
    std::memcpy(out->pszText, it.text.data(), n);
    out->pszText[n] = 0;
  }
  if (out->mask & CBEIF_IMAGE) out->iImage = it.image;
  if (out->mask & CBEIF_SELECTEDIMAGE) out->iSelectedImage = it.selected_image;
  if (out->mask & CBEIF_OVERLAY) out->iOverlay = it.overlay;
  if (out->mask & CBEIF_INDENT) out->iIndent = it.indent;
  if (out->mask & CBEIF_LPARAM) out->lParam = it.value;
  return TRUE;
}

}  // namespace

LRESULT CALLBACK comboboxex_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  auto* s = state<ex_state>(hwnd);
  if (!s && msg != WM_NCCREATE) return DefWindowProcA(hwnd, msg, wparam, lparam);
  switch (msg) {
    case WM_NCCREATE:
      attach<ex_state>(hwnd);
      break;
    case WM_CREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTA*>(lparam);
      DWORD kind = static_cast<DWORD>(cs->style) & 3;
      if (!kind) kind = CBS_DROPDOWNLIST;
      // The inner list draws through this window; its edit (drop-down kind)
      // shows the text alone.
      s->combo = CreateWindowExA(0, WC_COMBOBOXA, "",
                                 WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | kind | CBS_OWNERDRAWFIXED |
                                     CBS_HASSTRINGS,
                                 0, 0, cs->cx, cs->cy, hwnd, reinterpret_cast<HMENU>(kInnerId), cs->hInstance,
                                 nullptr);
      RECT r;
      GetWindowRect(s->combo, &r);
      SetWindowPos(hwnd, nullptr, 0, 0, cs->cx, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
      return s->combo ? 0 : -1;
    }
    case WM_NCDESTROY:
      detach<ex_state>(hwnd);
      return DefWindowProcA(hwnd, msg, wparam, lparam);
    case WM_SETFOCUS:
      SetFocus(s->combo);
      return 0;
    case WM_GETDLGCODE:
      return SendMessageA(s->combo, WM_GETDLGCODE, wparam, lparam);
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wparam);
      SendMessageA(s->combo, WM_SETFONT, wparam, lparam);
      SendMessageA(s->combo, CB_SETITEMHEIGHT, 0, item_height(*s));
      SendMessageA(s->combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), item_height(*s));
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s->font);
    case WM_ENABLE:
      EnableWindow(s->combo, static_cast<BOOL>(wparam));
      return 0;
    case WM_MEASUREITEM: {
      auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lparam);
      mi->itemHeight = static_cast<UINT>(item_height(*s));
      return TRUE;
    }
    case WM_DRAWITEM:
      draw_item(s, reinterpret_cast<DRAWITEMSTRUCT*>(lparam));
      return TRUE;
    case WM_COMMAND:
      if (reinterpret_cast<HWND>(lparam) == s->combo) notify(hwnd, HIWORD(wparam));
      return 0;
    case CBEM_INSERTITEMA: {
      auto* src = reinterpret_cast<const COMBOBOXEXITEMA*>(lparam);
      if (!src) return -1;
      int at = static_cast<int>(src->iItem);
      if (at < 0 || at > count(*s)) at = count(*s);
      ex_item it;
      apply(&it, *src);
      s->items.insert(s->items.begin() + at, it);
      SendMessageA(s->combo, CB_INSERTSTRING, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(it.text.c_str()));
      return at;
    }
    case CBEM_SETITEMA: {
      auto* src = reinterpret_cast<const COMBOBOXEXITEMA*>(lparam);
      if (!src) return FALSE;
      int i = static_cast<int>(src->iItem);
      if (i == -1) i = static_cast<int>(SendMessageA(s->combo, CB_GETCURSEL, 0, 0));
      if (i < 0 || i >= count(*s)) return FALSE;
      apply(&s->items[static_cast<size_t>(i)], *src);
      InvalidateRect(s->combo, nullptr, TRUE);
      return TRUE;
    }
    case CBEM_GETITEMA:
      return get_item(s, reinterpret_cast<COMBOBOXEXITEMA*>(lparam));
    case CBEM_SETIMAGELIST: {
      HIMAGELIST old = s->images;
      s->images = reinterpret_cast<HIMAGELIST>(lparam);
      SendMessageA(s->combo, CB_SETITEMHEIGHT, 0, item_height(*s));
      SendMessageA(s->combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), item_height(*s));
      return reinterpret_cast<LRESULT>(old);
    }
    case CBEM_GETIMAGELIST:
      return reinterpret_cast<LRESULT>(s->images);
    case CBEM_GETCOMBOCONTROL:
      return reinterpret_cast<LRESULT>(s->combo);
    case CBEM_GETEDITCONTROL:
      return reinterpret_cast<LRESULT>(GetDlgItem(s->combo, 1001));
    case CB_DELETESTRING: {
      int i = static_cast<int>(wparam);
      if (i < 0 || i >= count(*s)) return CB_ERR;
      s->items.erase(s->items.begin() + i);
      return SendMessageA(s->combo, CB_DELETESTRING, wparam, 0);
    }
    case CB_RESETCONTENT:
      s->items.clear();
      return SendMessageA(s->combo, CB_RESETCONTENT, 0, 0);
    case CB_GETITEMDATA: {
      int i = static_cast<int>(wparam);
      return i >= 0 && i < count(*s) ? s->items[static_cast<size_t>(i)].value : CB_ERR;
    }
    case CB_SETITEMDATA: {
      int i = static_cast<int>(wparam);
      if (i < 0 || i >= count(*s)) return CB_ERR;
      s->items[static_cast<size_t>(i)].value = lparam;
      return TRUE;
    }
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
      return SendMessageA(s->combo, msg, wparam, lparam);
    case WM_ERASEBKGND:
      return 1;
  }
  if (msg >= CB_GETEDITSEL && msg <= CB_GETDROPPEDWIDTH) return SendMessageA(s->combo, msg, wparam, lparam);
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

}  // namespace hb::ctl
