// Building, changing and reading menus.
#include <cstring>

#include "menu/menu_model.h"
#include "win/kernel.h"

using hb::res::ItemRef;
using hb::res::Menu;
using hb::res::MenuItem;
using hb::res::MenuTable;

namespace {

constexpr UINT kStateFlags = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT;
constexpr UINT kTypeFlags = MF_MENUBARBREAK | MF_MENUBREAK | MF_RIGHTJUSTIFY;

// An item as AppendMenuA, InsertMenuA and ModifyMenuA describe it.
MenuItem classic_item(UINT flags, UINT_PTR id, LPCSTR content) {
  MenuItem it;
  it.type = flags & kTypeFlags;
  it.state = flags & kStateFlags;
  if (flags & MF_SEPARATOR) {
    it.type |= MFT_SEPARATOR;
  } else if (flags & MF_BITMAP) {
    it.type |= MFT_BITMAP;
    it.bitmap = reinterpret_cast<HBITMAP>(const_cast<char*>(content));
  } else if (flags & MF_OWNERDRAW) {
    it.type |= MFT_OWNERDRAW;
    it.data = reinterpret_cast<ULONG_PTR>(content);
  } else if (content) {
    it.text = content;
  }
  if (flags & MF_POPUP) it.submenu = reinterpret_cast<HMENU>(id);
  else it.id = static_cast<UINT>(id);
  return it;
}

bool valid_submenu(MenuTable& t, const MenuItem& it) {
  if (!it.submenu || t.find(it.submenu)) return true;
  SetLastError(ERROR_INVALID_MENU_HANDLE);
  return false;
}

// Where an item goes in before the one named; the end when none is named
// by position (as -1 asks).
std::optional<std::pair<Menu*, size_t>> insertion_point(MenuTable& t, HMENU h, UINT item, bool by_position) {
  Menu* m = hb::res::menu_or_error(t, h);
  if (!m) return std::nullopt;
  if (by_position) return std::make_pair(m, std::min<size_t>(item, m->items.size()));
  if (auto r = t.locate(h, item, false)) return std::make_pair(r->menu, r->index);
  SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
  return std::nullopt;
}

std::optional<ItemRef> item_or_error(MenuTable& t, HMENU h, UINT item, bool by_position) {
  if (!hb::res::menu_or_error(t, h)) return std::nullopt;
  auto r = t.locate(h, item, by_position);
  if (!r) SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
  return r;
}

// The fields of MENUITEMINFOA that the mask names.
void apply_info(MenuItem& it, const MENUITEMINFOA& mi) {
  if (mi.fMask & (MIIM_FTYPE | MIIM_TYPE)) it.type = mi.fType;
  if (mi.fMask & MIIM_TYPE) {
    if (mi.fType & MFT_BITMAP) it.bitmap = reinterpret_cast<HBITMAP>(mi.dwTypeData);
    else if (!(mi.fType & (MFT_SEPARATOR | MFT_OWNERDRAW))) it.text = mi.dwTypeData ? mi.dwTypeData : "";
  }
  if (mi.fMask & MIIM_STRING) it.text = mi.dwTypeData ? mi.dwTypeData : "";
  if (mi.fMask & MIIM_STATE) it.state = mi.fState;
  if (mi.fMask & MIIM_ID) it.id = mi.wID;
  if (mi.fMask & MIIM_SUBMENU) it.submenu = mi.hSubMenu;
  if (mi.fMask & MIIM_DATA) it.data = mi.dwItemData;
  if (mi.fMask & MIIM_CHECKMARKS) {
    it.checked = mi.hbmpChecked;
    it.unchecked = mi.hbmpUnchecked;
  }
  if (mi.fMask & MIIM_BITMAP) it.bitmap = mi.hbmpItem;
}

bool info_size_ok(UINT cb) {
  if (cb == sizeof(MENUITEMINFOA)) return true;
  SetLastError(ERROR_INVALID_PARAMETER);
  return false;
}

// Copies the text as the platform's string getters do: cut to the room,
// always terminated; the count copied.
int copy_text(const std::string& text, LPSTR out, size_t room) {
  if (!out || room == 0) return static_cast<int>(text.size());
  size_t n = std::min(text.size(), room - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  return static_cast<int>(n);
}

// MF_ state bits as GetMenuState and the check/enable functions give them.
UINT classic_state(const MenuItem& it) {
  UINT s = (it.state & kStateFlags) | (it.type & (kTypeFlags | MFT_SEPARATOR | MFT_BITMAP | MFT_OWNERDRAW));
  return s;
}

}  // namespace

HMENU WINAPI CreateMenu(void) { return MenuTable::get().create(); }

HMENU WINAPI CreatePopupMenu(void) { return MenuTable::get().create(); }

BOOL WINAPI DestroyMenu(HMENU hMenu) {
  if (MenuTable::get().destroy(hMenu)) return TRUE;
  SetLastError(ERROR_INVALID_MENU_HANDLE);
  return FALSE;
}

BOOL WINAPI IsMenu(HMENU hMenu) { return MenuTable::get().find(hMenu) != nullptr; }

BOOL WINAPI AppendMenuA(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem) {
  return InsertMenuA(hMenu, static_cast<UINT>(-1), uFlags | MF_BYPOSITION, uIDNewItem, lpNewItem);
}

BOOL WINAPI InsertMenuA(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem) {
  MenuTable& t = MenuTable::get();
  std::lock_guard g(t.lock());
  MenuItem it = classic_item(uFlags, uIDNewItem, lpNewItem);
  if (!valid_submenu(t, it)) return FALSE;
  auto at = insertion_point(t, hMenu, uPosition, (uFlags & MF_BYPOSITION) != 0);
  if (!at) return FALSE;
  at->first->items.insert(at->first->items.begin() + static_cast<long>(at->second), std::move(it));
  return TRUE;
}

BOOL WINAPI InsertMenuItemA(HMENU hmenu, UINT item, BOOL fByPosition, LPCMENUITEMINFOA lpmi) {
  if (!lpmi || !info_size_ok(lpmi->cbSize)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  MenuTable& t = MenuTable::get();
  std::lock_guard g(t.lock());
  MenuItem it;
  apply_info(it, *lpmi);
  if (!valid_submenu(t, it)) return FALSE;
  auto at = insertion_point(t, hmenu, item, fByPosition != FALSE);
  if (!at) return FALSE;
  at->first->items.insert(at->first->items.begin() + static_cast<long>(at->second), std::move(it));
  return TRUE;
}

BOOL WINAPI ModifyMenuA(HMENU hMnu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem) {
  MenuTable& t = MenuTable::get();
  std::lock_guard g(t.lock());
  auto r = item_or_error(t, hMnu, uPosition, (uFlags & MF_BYPOSITION) != 0);
  if (!r) return FALSE;
  MenuItem it = classic_item(uFlags, uIDNewItem, lpNewItem);
  if (!valid_submenu(t, it)) return FALSE;
  MenuItem& old = r->item();
  // A pop-up that is replaced by another item is destroyed with it.
  if (old.submenu && old.submenu != it.submenu) t.destroy(old.submenu);
  it.data = (uFlags & MF_OWNERDRAW) ? it.data : old.data;
  old = std::move(it);
  return TRUE;
}

static BOOL remove_item(HMENU hMenu, UINT uPosition, UINT uFlags, bool destroy_submenu) {
  MenuTable& t = MenuTable::get();
  std::lock_guard g(t.lock());
  auto r = item_or_error(t, hMenu, uPosition, (uFlags & MF_BYPOSITION) != 0);
  if (!r) return FALSE;
  HMENU sub = r->item().submenu;
  r->menu->items.erase(r->menu->items.begin() + static_cast<long>(r->index));
  if (destroy_submenu && sub) t.destroy(sub);
  return TRUE;
}

BOOL WINAPI DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags) { return remove_item(hMenu, uPosition, uFlags, true); }

BOOL WINAPI RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags) { return remove_item(hMenu, uPosition, uFlags, false); }

int WINAPI GetMenuItemCount(HMENU hMenu) {
  MenuTable& t = MenuTable::get();
  std::lock_guard g(t.lock());
  Menu* m = hb::res::menu_or_error(t, hMenu);
  return m ? static_cast<int>(m->items.size()) : -1;
}

UINT WINAPI GetMenuItemID(HMENU hMenu, int nPos) {
  MenuTable& t = MenuTable::get();
  std::lock_guard g(t.lock());
  auto r = nPos < 0 ? std::nullopt : t.locate(hMenu, static_cast<UINT>(nPos), true);
  if (!r || r->item().submenu) return static_cast<UINT>(-1);
  return r->item().id;
}

HMENU WINAPI GetSubMenu(HMENU hMenu, int nPos) {
  MenuTable& t = MenuTable::get();
  std::lock_guard g(t.lock());
  auto r = nPos < 0 ? std::nullopt : t.locate(hMenu, static_cast<UINT>(nPos), true);
  return r ? r->item().submenu : nullptr;
}

BOOL WINAPI GetMenuItemInfoA(HMENU hmenu, UINT item, BOOL fByPosition, LPMENUITEMINFOA lpmii) {
  if (!lpmii || !info_size_ok(lpmii->cbSize)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  MenuTable& t = MenuTable::get();
  std::lock_guard g(t.lock());
  auto r = item_or_error(t, hmenu, item, fByPosition != FALSE);
  if (!r) return FALSE;
  const MenuItem& it = r->item();
  UINT mask = lpmii->fMask;
  if (mask & (MIIM_FTYPE | MIIM_TYPE)) lpmii->fType = it.type;
  if (mask & MIIM_STATE) lpmii->fState = it.state;
  if (mask & MIIM_ID) lpmii->wID = it.id;
  if (mask & MIIM_SUBMENU) lpmii->hSubMenu = it.submenu;
  if (mask & MIIM_DATA) lpmii->dwItemData = it.data;
  if (mask & MIIM_CHECKMARKS) {
    lpmii->hbmpChecked = it.checked;
    lpmii->hbmpUnchecked = it.unchecked;
  }
  if (mask & MIIM_BITMAP) lpmii->hbmpItem = it.bitmap;
  if (mask & (MIIM_STRING | MIIM_TYPE)) {
    if (it.type & (MFT_SEPARATOR | MFT_BITMAP | MFT_OWNERDRAW)) {
      if ((mask & MIIM_TYPE) && (it.type & MFT_BITMAP)) lpmii->dwTypeData = reinterpret_cast<LPSTR>(it.bitmap);
      lpmii->cch = 0;
    } else {
      lpmii->cch = static_cast<UINT>(copy_text(it.text, lpmii->dwTypeData, lpmii->cch));
    }
  }
  return TRUE;
}

BOOL WINAPI SetMenuItemInfoA(HMENU hmenu, UINT item, BOOL fByPositon, LPCMENUITEMINFOA lpmii) {
  if (!lpmii || !info_size_ok(lpmii->cbSize)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  MenuTable& t = MenuTable::get();
  std::lock_guard g(t.lock());
  auto r = item_or_error(t, hmenu, item, fByPositon != FALSE);
  if (!r) return FALSE;
  MenuItem changed = r->item();
  apply_info(changed, *lpmii);
  if (!valid_submenu(t, changed)) return FALSE;
  r->item() = std::move(changed);
  return TRUE;
}

int WINAPI GetMenuStringA(HMENU hMenu, UINT uIDItem, LPSTR lpString, int cchMax, UINT flags) {
  MenuTable& t = MenuTable::get();
  std::lock_guard g(t.lock());
  auto r = item_or_error(t, hMenu, uIDItem, (flags & MF_BYPOSITION) != 0);
  if (lpString && cchMax > 0) lpString[0] = '\0';
  if (!r) return 0;
  const MenuItem& it = r->item();
  if (it.type & (MFT_SEPARATOR | MFT_BITMAP | MFT_OWNERDRAW)) return 0;
  return copy_text(it.text, lpString, cchMax > 0 ? static_cast<size_t>(cchMax) : 0);
}

DWORD WINAPI CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck) {
  MenuTable& t = MenuTable::get();
  std::lock_guard g(t.lock());
  auto r = item_or_error(t, hMenu, uIDCheckItem, (uCheck & MF_BYPOSITION) != 0);
  if (!r) return static_cast<DWORD>(-1);
  MenuItem& it = r->item();
  DWORD before = it.state & MF_CHECKED;
  it.state = (it.state & ~MF_CHECKED) | (uCheck & MF_CHECKED);
  return before;
}

BOOL WINAPI EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable) {
  MenuTable& t = MenuTable::get();
  std::lock_guard g(t.lock());
  auto r = item_or_error(t, hMenu, uIDEnableItem, (uEnable & MF_BYPOSITION) != 0);
  if (!r) return -1;
  MenuItem& it = r->item();
  BOOL before = static_cast<BOOL>(it.state & (MF_GRAYED | MF_DISABLED));
  it.state = (it.state & ~(MF_GRAYED | MF_DISABLED)) | (uEnable & (MF_GRAYED | MF_DISABLED));
  return before;
}

UINT WINAPI GetMenuState(HMENU hMenu, UINT uId, UINT uFlags) {
  MenuTable& t = MenuTable::get();
  std::lock_guard g(t.lock());
  auto r = item_or_error(t, hMenu, uId, (uFlags & MF_BYPOSITION) != 0);
  if (!r) return static_cast<UINT>(-1);
  const MenuItem& it = r->item();
  UINT state = classic_state(it);
  if (it.submenu) {
    Menu* sub = t.find(it.submenu);
    UINT count = sub ? static_cast<UINT>(sub->items.size()) : 0;
    return (count << 8) | (state & 0xFF) | MF_POPUP;
  }
  return state;
}
