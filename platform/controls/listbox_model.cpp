// The list box's items: adding them in order (asking the owner to compare
// and measure owner-drawn ones), removing them, their texts and data,
// finding them, and the selection.
#include <strings.h>

#include <algorithm>
#include <cstring>

#include "controls/listbox.h"

namespace hb::ctl::listbox {
namespace {

// The list's style `st` is read once for the whole search.
int compare(list_state& s, DWORD st, const item& a, int b_index) {
  const item& b = item_at(s, b_index);
  // Without strings the owner decides the order from the two data values. The new item has no
  // index yet, so it goes as -1.
  if (has_strings(st)) return strcasecmp(a.text.c_str(), b.text.c_str());
  COMPAREITEMSTRUCT ci{ctl_type(s), ctl_id(s), s.hwnd, static_cast<UINT>(-1), a.data,
                       static_cast<UINT>(b_index), b.data, 0};
  return static_cast<int>(send_owner_record(owner_of(s), WM_COMPAREITEM, ci));
}

}  // namespace

void lb_notify(list_state& s, UINT code) {
  if (s.notify_to) {
    // The combo box learns of it as a message from its list.
    notify(s.hwnd, code, s.notify_to);
    return;
  }
  // A parent gets the focus notices even without LBS_NOTIFY; the other codes need that style.
  if (code == LBN_SETFOCUS || code == LBN_KILLFOCUS || (style(s) & LBS_NOTIFY)) notify(s.hwnd, code);
}

void delete_item_notice(list_state& s, int i) {
  DWORD st = style(s);
  const item& it = item_at(s, i);
  // A text item with data 0 leaves the owner nothing to free, so it is dropped silently;
  // owner-drawn items are announced even with data 0.
  if (!owner_draw(st) && !it.data) return;
  DELETEITEMSTRUCT di{ctl_type(s), ctl_id(s), static_cast<UINT>(i), s.hwnd, it.data};
  send_owner_record(owner_of(s), WM_DELETEITEM, di);
}

// Places one item and returns its index. `value` is a string pointer or, in a list without
// strings, the data itself. An `at` outside 0..count appends, and the search in a sorted list
// replaces it.
int insert(list_state& s, int at, LPARAM value, bool sorted) {
  DWORD st = style(s);
  item it;
  if (has_strings(st)) it.text = value ? reinterpret_cast<LPCSTR>(value) : "";
  else it.data = static_cast<ULONG_PTR>(value);
  if (at < 0 || at > count(s)) at = count(s);
  if (sorted && (st & LBS_SORT)) {
    // After the last item that does not sort after it.
    int lo = 0, hi = count(s);
    // Binary search over [lo, hi). With a, b, b, c and a new b, mid 2 gives lo 3 and mid 3 gives
    // hi 3, so it lands behind its equals.
    while (lo < hi) {
      int mid = lo + (hi - lo) / 2;
      if (compare(s, st, it, mid) >= 0) lo = mid + 1;
      else hi = mid;
    }
    at = lo;
  }
  const ULONG_PTR data = it.data;
  if (st & LBS_OWNERDRAWVARIABLE) it.height = s.item_height;
  s.items.insert(s.items.begin() + at, std::move(it));
  // Indexes at or behind the new slot move along so that they keep naming the same items. The
  // count test leaves the caret at 0 when the first item enters an empty list.
  if (s.cur >= at) ++s.cur;
  if (s.caret >= at && count(s) > 1) ++s.caret;
  if (st & LBS_OWNERDRAWVARIABLE) {
    // The item is in the list when its owner measures it, so that the owner
    // can read its text and set its data.
    MEASUREITEMSTRUCT mi{ctl_type(s), ctl_id(s), static_cast<UINT>(at), 0, static_cast<UINT>(s.item_height), data};
    send_owner_record(owner_of(s), WM_MEASUREITEM, mi);
    // The owner runs its own code during the message and could shrink the list, so the index is
    // tested again before the write.
    if (at < count(s)) s.items[at].height = static_cast<int>(mi.itemHeight);
  }
  redraw(s);
  return at;
}

LRESULT delete_string(list_state& s, int i) {
  if (!valid(s, i)) return LB_ERR;
  // The notice reads the data from the list, so it must go out before the erase.
  delete_item_notice(s, i);
  s.items.erase(s.items.begin() + i);
  if (s.cur == i) s.cur = -1;
  else if (s.cur > i) --s.cur;
  if (s.caret >= count(s)) s.caret = std::max(0, count(s) - 1);
  // Clamps the first visible item to the shorter list, and updates the scroll bar and repaints as
  // well.
  set_top(s, s.top);
  return count(s);
}

void reset_content(list_state& s) {
  for (int i = 0; i < count(s); ++i) delete_item_notice(s, i);
  s.items.clear();
  s.cur = -1;
  s.caret = s.anchor = s.top = 0;
  redraw(s);
}

LRESULT get_text(const list_state& s, DWORD st, int i, char* buf) {
  if (!valid(s, i) || !buf) return LB_ERR;
  const item& it = item_at(s, i);
  if (!has_strings(st)) {
    std::memcpy(buf, &it.data, sizeof it.data);
    return sizeof it.data;
  }
  // The terminating zero is copied but not counted in the result, so `buf` needs room for
  // get_text_length plus one.
  std::memcpy(buf, it.text.c_str(), it.text.size() + 1);
  return static_cast<LRESULT>(it.text.size());
}

LRESULT get_text_length(const list_state& s, DWORD st, int i) {
  if (!valid(s, i)) return LB_ERR;
  return has_strings(st) ? static_cast<LRESULT>(item_at(s, i).text.size()) : static_cast<LRESULT>(sizeof(ULONG_PTR));
}

int find(const list_state& s, DWORD st, int after, LPCSTR text, bool exact) {
  int n = count(s);
  if (!n) return LB_ERR;
  // The search wraps round and tries `after` itself last: with 5 items and `after` 3 the order is
  // 4, 0, 1, 2, 3. An `after` out of range starts at 0.
  int start = (after < 0 || after >= n) ? 0 : after + 1;
  for (int k = 0; k < n; ++k) {
    int i = (start + k) % n;
    const item& it = item_at(s, i);
    if (!has_strings(st)) {
      if (it.data == reinterpret_cast<ULONG_PTR>(text)) return i;
      continue;
    }
    size_t len = text ? std::strlen(text) : 0;
    if (exact ? strcasecmp(it.text.c_str(), text ? text : "") == 0 : strncasecmp(it.text.c_str(), text ? text : "", len) == 0)
      return i;
  }
  return LB_ERR;
}

void select_single(list_state& s, int i, bool by_user) {
  if (!valid(s, i)) return;
  if (multi(style(s))) {
    for (auto& it : s.items) it.selected = false;
    item_at(s, i).selected = true;
    s.anchor = i;
  }
  bool changed = s.cur != i;
  s.cur = i;
  s.caret = i;
  ensure_visible(s, i);
  redraw(s);
  if (by_user && changed) lb_notify(s, LBN_SELCHANGE);
}

void select_range(list_state& s, int a, int b, bool on) {
  // The ends may come in either order, and the loop limits skip indexes outside the list.
  if (a > b) std::swap(a, b);
  for (int i = std::max(a, 0); i <= b && i < count(s); ++i) item_at(s, i).selected = on;
}

LRESULT set_sel(list_state& s, bool on, int i) {
  // -1 means all items and leaves caret and anchor alone; a single index moves both.
  if (i == -1) {
    for (auto& it : s.items) it.selected = on;
  } else {
    if (!valid(s, i)) return LB_ERR;
    item_at(s, i).selected = on;
    s.caret = i;
    s.anchor = i;
  }
  redraw(s);
  return 0;
}

LRESULT get_sel_items(list_state& s, int room, int* out) {
  int n = 0;
  for (int i = 0; i < count(s) && n < room; ++i)
    if (item_at(s, i).selected) out[n++] = i;
  return n;
}

}  // namespace hb::ctl::listbox
