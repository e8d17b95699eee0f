// The tree view tests' parent and helpers to build a tree under it. The
// parent is the test kit's recording parent; it keeps the whole records of
// the tree's notifications.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include <windows.h>
#include <commctrl.h>
#include <hb_testing.h>
#include "hb_input.h"
#include "hb_pictures.h"
#include "hb_recording.h"

namespace tvtest {

using hbtest::message;
using hbtest::recording;

inline HWND make_parent(int w = 300, int h = 240) {
  HWND parent = hbtest::make_parent(RECT{0, 0, w, h}, WS_POPUP | WS_VISIBLE);
  auto& r = recording();
  for (UINT code : {TVN_SELCHANGEDA, TVN_ITEMEXPANDEDA}) r.keep<NMTREEVIEWA>(code);
  for (UINT code : {TVN_BEGINLABELEDITA, TVN_ENDLABELEDITA}) r.keep<NMTVDISPINFOA>(code);
  r.keep<NMTVKEYDOWN>(TVN_KEYDOWN);
  r.keep<NMTVCUSTOMDRAW>(NM_CUSTOMDRAW, WC_TREEVIEWA);
  return parent;
}

inline HWND make_tree(HWND parent, DWORD style, int w = 300, int h = 240, int id = 1004) {
  return CreateWindowExA(0, WC_TREEVIEWA, "", WS_CHILD | WS_VISIBLE | style, 0, 0, w, h, parent,
                         reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
}

inline HTREEITEM insert(HWND tree, HTREEITEM parent, const char* text, HTREEITEM after = TVI_LAST, LPARAM param = 0,
                        int image = 0) {
  TVINSERTSTRUCTA is{};
  is.hParent = parent;
  is.hInsertAfter = after;
  is.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  is.item.pszText = const_cast<LPSTR>(text);
  is.item.lParam = param;
  is.item.iImage = image;
  is.item.iSelectedImage = image;
  return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&is)));
}

inline std::string label(HWND tree, HTREEITEM item) {
  if (!item) return "<none>";
  char buf[256] = {};
  TVITEMA it{};
  it.mask = TVIF_TEXT | TVIF_HANDLE;
  it.hItem = item;
  it.pszText = buf;
  it.cchTextMax = sizeof buf;
  if (!SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&it))) return "<invalid>";
  return buf;
}

inline HTREEITEM next(HWND tree, HTREEITEM item, UINT code) {
  return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
}

inline HTREEITEM caret(HWND tree) { return next(tree, nullptr, TVGN_CARET); }

inline UINT state_of(HWND tree, HTREEITEM item, UINT mask = 0xFFFF) {
  TVITEMA it{};
  it.mask = TVIF_STATE | TVIF_HANDLE;
  it.hItem = item;
  it.stateMask = mask;
  SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&it));
  return it.state;
}

inline bool expanded(HWND tree, HTREEITEM item) { return (state_of(tree, item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0; }

// The labels of an item's children (the top-level items for null), in order.
inline std::vector<std::string> children(HWND tree, HTREEITEM parent) {
  std::vector<std::string> out;
  for (HTREEITEM c = next(tree, parent, TVGN_CHILD); c; c = next(tree, c, TVGN_NEXT)) out.push_back(label(tree, c));
  return out;
}

inline RECT item_rect(HWND tree, HTREEITEM item, BOOL text_only = TRUE) {
  RECT r{};
  std::memcpy(&r, &item, sizeof item);  // the item travels in the rectangle
  if (!SendMessageA(tree, TVM_GETITEMRECT, text_only, reinterpret_cast<LPARAM>(&r))) return RECT{-1, -1, -1, -1};
  return r;
}

inline POINT middle(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

inline bool expand(HWND tree, HTREEITEM item, UINT code) {
  return SendMessageA(tree, TVM_EXPAND, code, reinterpret_cast<LPARAM>(item)) != 0;
}

inline void select(HWND tree, HTREEITEM item) {
  SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
}

// The labels of the items a notification named as new, in order.
inline std::vector<std::string> new_items_of(HWND tree, UINT code) {
  std::vector<std::string> out;
  for (const auto& m : recording().notifications(code)) out.push_back(label(tree, m.as<NMTREEVIEWA>().itemNew.hItem));
  return out;
}

}  // namespace tvtest
