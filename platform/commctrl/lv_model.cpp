// The list view's data: items, sub-items, columns and states, and the
// notifications that go with changing them. In owner-data mode the parent
// holds the data; the view keeps only the count, selection and focus.
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <numeric>

#include "commctrl/header.h"
#include "commctrl/listview.h"

namespace hb::cc::lv {
namespace {

// These two bits live in lv.selected and lv.focused. They are masked out of item::state and of the
// parent's answers, so that there is one place to look for them.
constexpr UINT kViewStates = LVIS_SELECTED | LVIS_FOCUSED;
// Size of the text buffers passed to ask, which reports this length to the parent; a smaller
// buffer could be overrun.
constexpr int kTextBuffer = 1024;

// Starts a notification with the item's lParam where the view has one; for -1 and in owner-data
// mode it stays 0. uChanged is preset for state changes, and the insert and delete notifications
// reset it to 0.
NMLISTVIEW make_nm(listview& lv, int i) {
  NMLISTVIEW nm{};
  nm.iItem = i;
  nm.uChanged = LVIF_STATE;
  if (!owner_data(lv) && valid(lv, i)) nm.lParam = lv.items[static_cast<size_t>(i)].param;
  return nm;
}

// The state as the view holds it, without asking the parent about callback bits. The index must be
// valid, as the items are read unchecked.
UINT stored_state(const listview& lv, int i) {
  UINT s = 0;
  if (lv.selected.contains(i)) s |= LVIS_SELECTED;
  if (lv.focused == i) s |= LVIS_FOCUSED;
  if (!owner_data(lv)) s |= lv.items[static_cast<size_t>(i)].state;
  return s;
}

// The path by which single items change state. It makes room for a new focus or single selection,
// asks with LVN_ITEMCHANGING, stores, then tells with LVN_ITEMCHANGED. False means a bad index or
// a refusal by the parent; a change that alters nothing succeeds without notifications.
bool change_one(listview& lv, int i, UINT state, UINT mask) {
  if (!valid(lv, i)) return false;
  UINT old = stored_state(lv, i);
  UINT now = (old & ~mask) | (state & mask);
  if (now == old) return true;
  UINT added = now & ~old;
  // One item at most has the focus, so the old one loses it first, with its own notifications.
  // That inner call adds no bits and so goes no deeper.
  if ((added & LVIS_FOCUSED) && valid(lv, lv.focused) && lv.focused != i) change_one(lv, lv.focused, 0, LVIS_FOCUSED);
  if ((added & LVIS_SELECTED) && (style(lv) & LVS_SINGLESEL)) deselect_all(lv, i);
  // The calls above notified the parent, which may have changed this item, so old and new state
  // are worked out again.
  old = stored_state(lv, i);
  now = (old & ~mask) | (state & mask);
  if (now == old) return true;
  NMLISTVIEW nm = make_nm(lv, i);
  nm.uNewState = now;
  nm.uOldState = old;
  // A nonzero answer refuses the change; nothing of this item has been stored yet.
  if (cc::notify(lv.hwnd, &nm.hdr, LVN_ITEMCHANGING)) return false;
  if (now & LVIS_SELECTED) lv.selected.add(i, i);
  else lv.selected.remove(i, i);
  if (now & LVIS_FOCUSED) lv.focused = i;
  else if (lv.focused == i) lv.focused = -1;
  if (!owner_data(lv)) lv.items[static_cast<size_t>(i)].state = now & ~kViewStates;
  nm = make_nm(lv, i);
  nm.uNewState = now;
  nm.uOldState = old;
  cc::notify(lv.hwnd, &nm.hdr, LVN_ITEMCHANGED);
  invalidate_item(lv, i);
  return true;
}

// One notification for every item of an owner-data list (iItem -1).
bool change_all_data(listview& lv, UINT state, UINT mask) {
  bool select = (mask & LVIS_SELECTED) && (state & LVIS_SELECTED);
  bool deselect = (mask & LVIS_SELECTED) && !(state & LVIS_SELECTED);
  // Selecting everything makes no sense in a single-selection list. The next line likewise drops a
  // request that would change nothing, so the parent hears nothing of it.
  if (select && (style(lv) & LVS_SINGLESEL)) select = false;
  if ((select && lv.selected.count() == count(lv)) || (deselect && lv.selected.empty())) select = deselect = false;
  if (select || deselect) {
    NMLISTVIEW nm = make_nm(lv, -1);
    nm.uNewState = select ? LVIS_SELECTED : 0;
    nm.uOldState = select ? 0 : LVIS_SELECTED;
    if (cc::notify(lv.hwnd, &nm.hdr, LVN_ITEMCHANGING)) return false;
    if (select) lv.selected.add(0, count(lv) - 1);
    else lv.selected.clear();
    cc::notify(lv.hwnd, &nm.hdr, LVN_ITEMCHANGED);
  }
  // Focus can be taken from the whole list but not given to it, so setting it for every item is
  // ignored.
  if ((mask & LVIS_FOCUSED) && !(state & LVIS_FOCUSED) && valid(lv, lv.focused))
    change_one(lv, lv.focused, 0, LVIS_FOCUSED);
  InvalidateRect(lv.hwnd, nullptr, TRUE);
  return true;
}

// Asks the parent for what a cell does not hold itself.
void ask(listview& lv, int i, int sub, UINT mask, LVITEMA* out, char* buffer) {
  NMLVDISPINFOA di{};
  di.item.mask = mask;
  di.item.iItem = i;
  di.item.iSubItem = sub;
  // The parent may fill this buffer or point pszText at a string of its own, so callers read the
  // text through the returned pszText and not from the buffer.
  di.item.pszText = buffer;
  di.item.cchTextMax = kTextBuffer;
  di.item.iImage = -1;
  di.item.stateMask = lv.callback_mask;
  if (!owner_data(lv) && valid(lv, i)) di.item.lParam = lv.items[static_cast<size_t>(i)].param;
  // Leaves an empty text if the parent does not answer.
  buffer[0] = 0;
  cc::notify(lv.hwnd, &di.hdr, LVN_GETDISPINFOA);
  *out = di.item;
}

int compare_text(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()); }

// LPSTR_TEXTCALLBACK is a marker and not a string, so it must be recognized before the pointer is
// read. A null pointer stores an empty text.
void store_text(std::string& text, bool& callback, LPCSTR in) {
  callback = in == LPSTR_TEXTCALLBACKA;
  text = (in && !callback) ? in : "";
}

}  // namespace

int count(const listview& lv) { return owner_data(lv) ? lv.data_count : static_cast<int>(lv.items.size()); }

// Also false for -1, the value of focused and mark when there is no such item.
bool valid(const listview& lv, int i) { return i >= 0 && i < count(lv); }

UINT item_state(listview& lv, int i, UINT mask) {
  if (!valid(lv, i)) return 0;
  UINT s = stored_state(lv, i);
  // Just the requested bits that the parent keeps are asked for. If the check image is in the
  // callback mask and the caller wants it together with LVIS_SELECTED, the image comes from the
  // parent and the selection from the view.
  UINT asked = mask & lv.callback_mask & ~kViewStates;
  if (asked) {
    char buf[kTextBuffer];
    LVITEMA got{};
    ask(lv, i, 0, LVIF_STATE, &got, buf);
    s = (s & ~asked) | (got.state & asked);
  }
  return s & mask;
}

bool set_item_state(listview& lv, int i, UINT state, UINT mask) {
  if (i != -1) return change_one(lv, i, state, mask);
  if (owner_data(lv)) return change_all_data(lv, state, mask);
  // Takes the selection bit out of the mask rather than failing, so other bits in the same call
  // are still applied.
  if ((mask & LVIS_SELECTED) && (state & LVIS_SELECTED) && (style(lv) & LVS_SINGLESEL)) mask &= ~LVIS_SELECTED;
  if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED)) mask &= ~LVIS_FOCUSED;  // one item at most
  // The count is read again on each turn because a handler may delete items. Refusals for single
  // items do not change the result.
  for (int k = 0; k < count(lv); ++k) change_one(lv, k, state, mask);
  return true;
}

// Clears the selection but for one item; the default of -1 spares none. Owner-data lists send one
// notification for the whole list, while others send a pair for each item that changes.
void deselect_all(listview& lv, int except) {
  if (owner_data(lv)) {
    bool keep = lv.selected.contains(except);
    // Nothing is selected besides the spared item, so no notification is sent.
    if (lv.selected.count() - (keep ? 1 : 0) <= 0) return;
    NMLISTVIEW nm = make_nm(lv, -1);
    nm.uOldState = LVIS_SELECTED;
    cc::notify(lv.hwnd, &nm.hdr, LVN_ITEMCHANGED);
    lv.selected.clear();
    if (keep) lv.selected.add(except, except);
    InvalidateRect(lv.hwnd, nullptr, TRUE);
    return;
  }
  // The indexes are copied first, since change_one edits the ranges that are being walked.
  std::vector<int> chosen;
  for (auto [s, e] : lv.selected.ranges())
    for (int k = s; k <= e; ++k)
      if (k != except) chosen.push_back(k);
  for (int k : chosen) change_one(lv, k, 0, LVIS_SELECTED);
}

// The item itself is spared by deselect_all, so if already selected it is not reported as turned
// off and on again. The mark is left to the callers.
void select_only(listview& lv, int i) {
  deselect_all(lv, i);
  change_one(lv, i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void select_range(listview& lv, int from, int to, bool keep_others) {
  // The ends may come in either order and are cut to the list: with 10 items, 12 and 7 give 7 to
  // 9. In an empty list hi is -1 and the next line returns.
  int lo = std::max(0, std::min(from, to)), hi = std::min(count(lv) - 1, std::max(from, to));
  if (lo > hi) return;
  if (style(lv) & LVS_SINGLESEL) {
    select_only(lv, to);
    return;
  }
  if (owner_data(lv)) {
    if (!keep_others) {
      // The parts of the selection outside the new range. With 2 to 5 selected and a new range of
      // 4 to 8 these are 2 and 3; deselect_all then clears the lot and the loop puts 4 and 5 back.
      range_set outside = lv.selected;
      outside.remove(lo, hi);
      if (!outside.empty()) {
        range_set inside = lv.selected;
        deselect_all(lv, -1);
        for (auto [s, e] : inside.ranges()) {
          int a = std::max(s, lo), b = std::min(e, hi);
          if (a <= b) lv.selected.add(a, b);
        }
      }
    }
    // What is left here are the rows that become newly selected, 6 to 8 in that example. A range
    // that is already selected in full needs no notification.
    range_set want;
    want.add(lo, hi);
    for (auto [s, e] : lv.selected.ranges()) want.remove(s, e);
    if (!want.empty()) {
      lv.selected.add(lo, hi);
      NMLVODSTATECHANGE od{};
      od.iFrom = lo;
      od.iTo = hi;
      od.uNewState = LVIS_SELECTED;
      od.uOldState = 0;
      cc::notify(lv.hwnd, &od.hdr, LVN_ODSTATECHANGED);
      InvalidateRect(lv.hwnd, nullptr, TRUE);
    }
    return;
  }
  if (!keep_others) {
    // Copied before the changes, as in deselect_all, because deselecting edits the ranges.
    std::vector<int> outside;
    for (auto [s, e] : lv.selected.ranges())
      for (int k = s; k <= e; ++k)
        if (k < lo || k > hi) outside.push_back(k);
    for (int k : outside) change_one(lv, k, 0, LVIS_SELECTED);
  }
  // Rows already selected pass through change_one without a notification.
  for (int k = lo; k <= hi; ++k) change_one(lv, k, LVIS_SELECTED, LVIS_SELECTED);
}

void set_focus_item(listview& lv, int i) { change_one(lv, i, LVIS_FOCUSED, LVIS_FOCUSED); }

// Resolves what a cell shows: stored values first, then the parent's answers for those marked as
// callbacks. An owner-data list asks for everything but selection and focus. The result is a copy,
// so later changes to the items do not affect it.
cell get_cell(listview& lv, int i, int sub, bool want_image) {
  cell c;
  if (!valid(lv, i) || sub < 0 || (sub > 0 && sub >= column_count(lv))) return c;  // no such cell
  char buf[kTextBuffer];
  if (owner_data(lv)) {
    UINT mask = LVIF_TEXT;
    if (want_image) mask |= LVIF_IMAGE;
    // State belongs to the whole item, so it is asked for with column 0 and not for sub-items.
    if (sub == 0 && (lv.callback_mask & ~kViewStates)) mask |= LVIF_STATE;
    LVITEMA got{};
    ask(lv, i, sub, mask, &got, buf);
    // A parent that has no text may leave pszText null or set to the callback marker; neither may
    // be read as a string.
    if (got.pszText && got.pszText != LPSTR_TEXTCALLBACKA) c.text = got.pszText;
    c.image = want_image ? got.iImage : I_IMAGENONE;
    c.state = stored_state(lv, i) | (got.state & lv.callback_mask & ~kViewStates);
    return c;
  }
  item& it = lv.items[static_cast<size_t>(i)];
  c.param = it.param;
  c.indent = it.indent;
  c.state = stored_state(lv, i);
  std::string* text = &it.text;
  bool* text_cb = &it.text_callback;
  int* image = &it.image;
  if (sub > 0) {
    // Sub-items get an entry when first touched. Reading column 3 of an item with one entry grows
    // the list to three, and column 3 is entry 2.
    if (static_cast<size_t>(sub) > it.subs.size()) it.subs.resize(static_cast<size_t>(sub));
    subitem& s = it.subs[static_cast<size_t>(sub - 1)];
    text = &s.text;
    text_cb = &s.text_callback;
    image = &s.image;
  }
  UINT mask = 0;
  if (*text_cb) mask |= LVIF_TEXT;
  // An image kept by the parent is asked for when the caller wants it, which spares a question
  // when just text is needed.
  if (want_image && *image == I_IMAGECALLBACK) mask |= LVIF_IMAGE;
  if (sub == 0 && (lv.callback_mask & ~kViewStates)) mask |= LVIF_STATE;
  c.text = *text;
  c.image = want_image ? *image : I_IMAGENONE;
  if (mask) {
    LVITEMA got{};
    ask(lv, i, sub, mask, &got, buf);
    if (!valid(lv, i)) return c;  // the parent deleted it meanwhile
    // Looked up again: a handler that inserts or deletes items moves them in memory, so the
    // pointers taken before the question cannot be used here.
    item& again = lv.items[static_cast<size_t>(i)];
    if (mask & LVIF_TEXT) c.text = (got.pszText && got.pszText != LPSTR_TEXTCALLBACKA) ? got.pszText : "";
    if (mask & LVIF_IMAGE) c.image = got.iImage;
    if (mask & LVIF_STATE) c.state |= got.state & lv.callback_mask & ~kViewStates;
    // With LVIF_DI_SETITEM the parent asks the view to keep its answer. The cell then holds the
    // value itself and later reads do not ask again.
    if (got.mask & LVIF_DI_SETITEM) {
      std::string* t = sub > 0 ? &again.subs[static_cast<size_t>(sub - 1)].text : &again.text;
      bool* cb = sub > 0 ? &again.subs[static_cast<size_t>(sub - 1)].text_callback : &again.text_callback;
      int* im = sub > 0 ? &again.subs[static_cast<size_t>(sub - 1)].image : &again.image;
      if (mask & LVIF_TEXT) *t = c.text, *cb = false;
      if (mask & LVIF_IMAGE) *im = c.image;
    }
  }
  return c;
}

// Adds an item and moves selection, focus and mark along with the items behind it. Returns the
// index where it ended up, which in a sorted list can differ from the requested one, or -1 for a
// null or sub-item request.
LRESULT insert_item(listview& lv, const LVITEMA* in) {
  if (!in || in->iSubItem != 0) return -1;
  int n = count(lv);
  // An index past the end appends, so callers may pass a very large number.
  int at = std::clamp(in->iItem, 0, n);
  if (owner_data(lv)) {
    ++lv.data_count;
  } else {
    item it;
    if (in->mask & LVIF_TEXT) store_text(it.text, it.text_callback, in->pszText);
    if (in->mask & LVIF_IMAGE) it.image = in->iImage;
    if (in->mask & LVIF_PARAM) it.param = in->lParam;
    if (in->mask & LVIF_INDENT) it.indent = in->iIndent;
    // Selected and focused bits are left out here and applied to the view further down, once the
    // final index is known.
    if (in->mask & LVIF_STATE) it.state = in->state & in->stateMask & ~kViewStates;
    if ((lv.ex_style & LVS_EX_CHECKBOXES) && !(it.state & LVIS_STATEIMAGEMASK)) it.state |= INDEXTOSTATEIMAGEMASK(1);
    DWORD st = style(lv);
    // The sort styles override the requested index. The new item goes behind equal ones, ignoring
    // case. An item with callback text keeps the requested place, as its text is not known here.
    if ((st & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) && !it.text_callback) {
      bool down = (st & LVS_SORTDESCENDING) != 0;
      at = 0;
      while (at < n) {
        int c = compare_text(lv.items[static_cast<size_t>(at)].text, it.text);
        if (down ? c < 0 : c > 0) break;
        ++at;
      }
    }
    lv.items.insert(lv.items.begin() + at, std::move(it));
  }
  // Inserting at 2 makes a focused item 4 into 5; the selection shifts in the same way, and must
  // do so before the new item's own bits are added at its index.
  lv.selected.shift_insert(at);
  if (lv.focused >= at) ++lv.focused;
  if (lv.mark >= at) ++lv.mark;
  if ((in->mask & LVIF_STATE) && (in->stateMask & in->state & LVIS_SELECTED)) {
    // Clears the ranges directly, so a single-selection list does not end up with two selected
    // items.
    if (style(lv) & LVS_SINGLESEL) lv.selected.clear();
    lv.selected.add(at, at);
  }
  if ((in->mask & LVIF_STATE) && (in->stateMask & in->state & LVIS_FOCUSED)) lv.focused = at;
  NMLISTVIEW nm = make_nm(lv, at);
  nm.uChanged = 0;
  cc::notify(lv.hwnd, &nm.hdr, LVN_INSERTITEM);
  layout(lv);
  invalidate_from(lv, at);
  return at;
}

// Stores the fields named in the mask. Sub-items need an existing column. In owner-data mode the
// state is the one thing kept here, and other fields are ignored.
bool set_item(listview& lv, const LVITEMA* in) {
  if (!in || !valid(lv, in->iItem) || in->iSubItem < 0 || (in->iSubItem > 0 && in->iSubItem >= column_count(lv)))
    return false;
  int i = in->iItem;
  if (!owner_data(lv)) {
    item& it = lv.items[static_cast<size_t>(i)];
    if (in->iSubItem > 0) {
      if (static_cast<size_t>(in->iSubItem) > it.subs.size()) it.subs.resize(static_cast<size_t>(in->iSubItem));
      subitem& s = it.subs[static_cast<size_t>(in->iSubItem - 1)];
      if (in->mask & LVIF_TEXT) store_text(s.text, s.text_callback, in->pszText);
      if (in->mask & LVIF_IMAGE) s.image = in->iImage;
    } else {
      if (in->mask & LVIF_TEXT) store_text(it.text, it.text_callback, in->pszText);
      if (in->mask & LVIF_IMAGE) it.image = in->iImage;
      if (in->mask & LVIF_PARAM) it.param = in->lParam;
      if (in->mask & LVIF_INDENT) it.indent = in->iIndent;
    }
  }
  // State comes last, through change_one, so its notifications reach a parent that can already
  // read the new text and image.
  if ((in->mask & LVIF_STATE) && in->iSubItem == 0 && !change_one(lv, i, in->state, in->stateMask)) return false;
  invalidate_item(lv, i);
  return true;
}

// Fills the fields named in the mask, asking the parent where needed. In owner-data mode lParam
// and indent stay as the caller left them, as the view has no item to read them from.
bool get_item(listview& lv, LVITEMA* io) {
  if (!io || !valid(lv, io->iItem) || io->iSubItem < 0) return false;
  int i = io->iItem, sub = io->iSubItem;
  if (io->mask & (LVIF_TEXT | LVIF_IMAGE)) {
    cell c = get_cell(lv, i, sub, (io->mask & LVIF_IMAGE) != 0);
    if (io->mask & LVIF_TEXT) cc::copy_text(c.text, io->pszText, io->cchTextMax);
    if (io->mask & LVIF_IMAGE) io->iImage = c.image;
  }
  if (io->mask & LVIF_STATE) io->state = item_state(lv, i, io->stateMask);
  if (!owner_data(lv)) {
    const item& it = lv.items[static_cast<size_t>(i)];
    if (io->mask & LVIF_PARAM) io->lParam = it.param;
    if (io->mask & LVIF_INDENT) io->iIndent = it.indent;
  }
  return true;
}

// Returns 0 for a bad index or a missing buffer, otherwise what copy_text reports.
int get_item_text(listview& lv, int i, LVITEMA* io) {
  if (!io || !valid(lv, i) || !io->pszText || io->cchTextMax <= 0) return 0;
  cell c = get_cell(lv, i, io->iSubItem, false);
  return cc::copy_text(c.text, io->pszText, io->cchTextMax);
}

bool set_item_text(listview& lv, int i, const LVITEMA* in) {
  if (!in) return false;
  // The caller's mask and index may be unset, so a copy gets both; iSubItem and the text are taken
  // as given.
  LVITEMA copy = *in;
  copy.mask = LVIF_TEXT;
  copy.iItem = i;
  return set_item(lv, &copy);
}

bool delete_item(listview& lv, int i) {
  if (!valid(lv, i)) return false;
  if (owner_data(lv)) {
    --lv.data_count;
  } else {
    NMLISTVIEW nm = make_nm(lv, i);
    nm.uChanged = 0;
    // Sent while the item still exists, so the parent can use its lParam, for instance to free
    // what it points to. Owner-data lists send nothing here.
    cc::notify(lv.hwnd, &nm.hdr, LVN_DELETEITEM);
    // The handler may have deleted items itself, so the index is checked again before the erase.
    if (!valid(lv, i)) return false;
    lv.items.erase(lv.items.begin() + i);
  }
  // Deleting item 3 turns a focused 5 into 4; deleting the focused item itself leaves the list
  // without focus.
  lv.selected.shift_erase(i);
  if (lv.focused == i) lv.focused = -1;
  else if (lv.focused > i) --lv.focused;
  if (lv.mark == i) lv.mark = -1;
  else if (lv.mark > i) --lv.mark;
  // The rows behind the last cache hint have moved, so it no longer describes them.
  lv.hint_from = lv.hint_to = -1;
  layout(lv);
  InvalidateRect(lv.hwnd, nullptr, TRUE);
  return true;
}

bool delete_all(listview& lv, bool destroying) {
  if (count(lv) > 0 && !owner_data(lv)) {
    NMLISTVIEW nm = make_nm(lv, -1);
    nm.uChanged = 0;
    // A nonzero answer means the parent does not want LVN_DELETEITEM for each item.
    bool quiet = cc::notify(lv.hwnd, &nm.hdr, LVN_DELETEALLITEMS) != 0;
    if (!quiet)
      for (int k = 0; k < static_cast<int>(lv.items.size()); ++k) {
        NMLISTVIEW d = make_nm(lv, k);
        d.uChanged = 0;
        cc::notify(lv.hwnd, &d.hdr, LVN_DELETEITEM);
      }
  }
  lv.items.clear();
  lv.data_count = 0;
  lv.selected.clear();
  lv.focused = lv.mark = lv.hot = -1;
  lv.top = 0;
  lv.hint_from = lv.hint_to = -1;
  // While the window is being destroyed there is no point in laying out or repainting it.
  if (!destroying) {
    layout(lv);
    InvalidateRect(lv.hwnd, nullptr, TRUE);
  }
  return true;
}

bool set_item_count(listview& lv, int n, DWORD flags) {
  n = std::max(0, n);
  if (!owner_data(lv)) {
    // With stored items the count is merely a hint that saves reallocations; no items are added.
    lv.items.reserve(static_cast<size_t>(n));
    return true;
  }
  int old = lv.data_count;
  lv.data_count = n;
  // The selection is cut to the new count, and focus, mark and hot item are dropped if they lie
  // beyond it, so none names a missing row.
  lv.selected.truncate(n);
  if (lv.focused >= n) lv.focused = -1;
  if (lv.mark >= n) lv.mark = -1;
  if (lv.hot >= n) lv.hot = -1;
  lv.hint_from = lv.hint_to = -1;
  layout(lv);
  if (flags & LVSICF_NOINVALIDATEALL) {
    int first = 0, last = -1;
    visible_rows(lv, &first, &last);
    // Rows below the smaller count are unchanged and need no repaint. Growing from 100 to 150 with
    // rows 95 to 110 on screen repaints from row 100 down.
    int changed_from = std::min(old, n);
    if (changed_from <= last) {
      RECT r = client_rect(lv);
      RECT from = item_rect(lv, std::max(changed_from, first), LVIR_BOUNDS);
      r.top = std::max(r.top, from.top);
      InvalidateRect(lv.hwnd, &r, TRUE);
    }
  } else {
    InvalidateRect(lv.hwnd, nullptr, TRUE);
  }
  return true;
}

// Finds the nearest item after start, or before it when going backwards, that has all the wanted
// bits; start itself is not considered, and -1 starts from the top. With no bits wanted the
// neighbouring item matches.
int next_item(listview& lv, int start, UINT flags) {
  UINT want = flags & (LVNI_FOCUSED | LVNI_SELECTED | LVNI_CUT | LVNI_DROPHILITED);
  bool backwards = (flags & (LVNI_ABOVE | LVNI_TOLEFT)) != 0;
  // Report and list views keep items in index order, so "above" is the one before.
  if (want == LVNI_SELECTED) return backwards ? lv.selected.prev_before(start) : lv.selected.next_after(start);
  // There is one candidate, so no walk is needed: it has to lie on the searched side of start and
  // have the other wanted bits too. With the focus on 3, start -1 finds it and start 3 does not.
  if (want & LVNI_FOCUSED) {
    int f = lv.focused;
    bool ahead = backwards ? (f >= 0 && (start < 0 || f < start)) : f > start;
    return ahead && item_state(lv, f, want) == want ? f : -1;
  }
  if (owner_data(lv) && want && (lv.callback_mask & want) != want) return -1;  // the view does not hold those bits
  int step = backwards ? -1 : 1;
  for (int k = start + step; k >= 0 && k < count(lv); k += step)
    if (item_state(lv, k, want) == want) return k;
  return -1;
}

// Searches from the item after start, so -1 covers the whole list. An owner-data list leaves the
// search to the parent.
int find_item(listview& lv, int start, const LVFINDINFOA* fi) {
  if (!fi) return -1;
  int n = count(lv);
  if (owner_data(lv)) {
    NMLVFINDITEMA nm{};
    // The parent is given the first index to examine, hence the extra one.
    nm.iStart = start + 1;
    nm.lvfi = *fi;
    LRESULT r = cc::notify(lv.hwnd, &nm.hdr, LVN_ODFINDITEMA);
    // The parent's answer is checked against the count; a wrong index counts as not found.
    return valid(lv, static_cast<int>(r)) ? static_cast<int>(r) : -1;
  }
  auto matches = [&](int k) {
    const item& it = lv.items[static_cast<size_t>(k)];
    // A search by lParam takes precedence over the text flags.
    if (fi->flags & LVFI_PARAM) return it.param == fi->lParam;
    if (!(fi->flags & (LVFI_STRING | LVFI_PARTIAL | LVFI_SUBSTRING)) || !fi->psz) return false;
    std::string text = it.text_callback ? get_cell(lv, k, 0, false).text : it.text;
    // Both flags compare the beginning of the text without regard to case: "ap" finds "Apple" but
    // not "Grape".
    if (fi->flags & (LVFI_PARTIAL | LVFI_SUBSTRING))
      return strncasecmp(text.c_str(), fi->psz, std::strlen(fi->psz)) == 0;
    return strcasecmp(text.c_str(), fi->psz) == 0;
  };
  for (int k = start + 1; k < n; ++k)
    if (matches(k)) return k;
  // Wrapping ends with start itself. With 5 items and start 2 the order is 3, 4, 0, 1, 2.
  if (fi->flags & LVFI_WRAP)
    for (int k = 0; k <= std::min(start, n - 1); ++k)
      if (matches(k)) return k;
  return -1;
}

// Sorts a list of indexes first and moves the items afterwards, so that selection, focus and mark
// can follow their items. Owner-data lists have nothing to sort here.
bool sort_items(listview& lv, PFNLVCOMPARE fn, LPARAM param, bool by_index) {
  if (!fn || owner_data(lv)) return false;
  int n = count(lv);
  std::vector<int> perm(static_cast<size_t>(n));
  std::iota(perm.begin(), perm.end(), 0);
  std::vector<LPARAM> keys(static_cast<size_t>(n));
  // The comparison gets either the items' lParam or their indexes before the sort. The items stay
  // in place while it runs, so it can look them up by those indexes.
  for (int k = 0; k < n; ++k) keys[static_cast<size_t>(k)] = by_index ? k : lv.items[static_cast<size_t>(k)].param;
  std::stable_sort(perm.begin(), perm.end(),
                   [&](int a, int b) { return fn(keys[static_cast<size_t>(a)], keys[static_cast<size_t>(b)], param) < 0; });
  std::vector<item> sorted;
  sorted.reserve(static_cast<size_t>(n));
  range_set sel;
  int focus = -1, mark = -1;
  // k is the new index and from the old one. With perm 2, 0, 1 the old item 2 comes first, and a
  // focus on 2 becomes 0.
  for (int k = 0; k < n; ++k) {
    int from = perm[static_cast<size_t>(k)];
    sorted.push_back(std::move(lv.items[static_cast<size_t>(from)]));
    if (lv.selected.contains(from)) sel.add(k, k);
    if (lv.focused == from) focus = k;
    if (lv.mark == from) mark = k;
  }
  lv.items = std::move(sorted);
  lv.selected = sel;
  lv.focused = focus;
  lv.mark = mark;
  InvalidateRect(lv.hwnd, nullptr, TRUE);
  return true;
}

// --- Columns ---

namespace {

// The alignment values of list view columns and header items are the same, so those bits pass
// straight through. The image flag is set if there is an image index to show.
int header_format(const column& c) {
  int f = (c.fmt & LVCFMT_JUSTIFYMASK) | HDF_STRING;
  if ((c.fmt & LVCFMT_IMAGE) && c.image >= 0) f |= HDF_IMAGE;
  if (c.fmt & LVCFMT_BITMAP_ON_RIGHT) f |= HDF_BITMAP_ON_RIGHT;
  return f;
}

// Translates a column into a header item. Width and order come from the caller's structure, the
// rest from the column, which must be updated beforehand. The text pointer refers to the column's
// string, so the column has to outlive the message.
HDITEMA header_item_of(const column& c, UINT lv_mask, const LVCOLUMNA* in) {
  HDITEMA hd{};
  if (lv_mask & LVCF_WIDTH) hd.mask |= HDI_WIDTH, hd.cxy = std::max(0, in->cx);
  if (lv_mask & LVCF_TEXT) hd.mask |= HDI_TEXT, hd.pszText = const_cast<LPSTR>(c.text.c_str());
  // A new image index can turn the header's image flag on or off, so it sends the format as well.
  if (lv_mask & (LVCF_FMT | LVCF_IMAGE)) hd.mask |= HDI_FORMAT, hd.fmt = header_format(c);
  if (lv_mask & LVCF_IMAGE) hd.mask |= HDI_IMAGE, hd.iImage = c.image;
  if (lv_mask & LVCF_ORDER) hd.mask |= HDI_ORDER, hd.iOrder = in->iOrder;
  return hd;
}

}  // namespace

int insert_column(listview& lv, int at, const LVCOLUMNA* in) {
  if (!in || at < 0) return -1;
  int n = column_count(lv);
  at = std::min(at, n);
  column c;
  if (in->mask & LVCF_FMT) c.fmt = in->fmt;
  if (at == 0) c.fmt &= ~LVCFMT_JUSTIFYMASK;  // the first column is always left-aligned
  c.subitem = (in->mask & LVCF_SUBITEM) ? in->iSubItem : at;
  if (in->mask & LVCF_IMAGE) c.image = in->iImage;
  if ((in->mask & LVCF_TEXT) && in->pszText) c.text = in->pszText;
  lv.columns.insert(lv.columns.begin() + at, c);
  // Column n shows entry n - 1 of the sub-items, so inserting at 1 moves the old column 1 from
  // entry 0 to entry 1. Items with fewer entries need nothing, and column 0 uses the item's own
  // text.
  if (at > 0)
    for (auto& it : lv.items)
      if (it.subs.size() >= static_cast<size_t>(at)) it.subs.insert(it.subs.begin() + (at - 1), subitem{});
  LVCOLUMNA copy = *in;
  if (!(copy.mask & LVCF_WIDTH)) copy.cx = 10;
  // Width, text and format are sent even if the caller left them out, so the header item starts
  // out fully defined, 10 pixels wide by default.
  HDITEMA hd = header_item_of(c, copy.mask | LVCF_WIDTH | LVCF_TEXT | LVCF_FMT, &copy);
  SendMessageA(lv.header, HDM_INSERTITEMA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&hd));
  layout(lv);
  InvalidateRect(lv.hwnd, nullptr, TRUE);
  return at;
}

bool set_column(listview& lv, int at, const LVCOLUMNA* in) {
  if (!in || at < 0 || at >= column_count(lv)) return false;
  column& c = lv.columns[static_cast<size_t>(at)];
  if (in->mask & LVCF_FMT) c.fmt = at == 0 ? (in->fmt & ~LVCFMT_JUSTIFYMASK) : in->fmt;
  if (in->mask & LVCF_SUBITEM) c.subitem = in->iSubItem;
  if (in->mask & LVCF_IMAGE) c.image = in->iImage;
  if (in->mask & LVCF_TEXT) c.text = in->pszText ? in->pszText : "";
  HDITEMA hd = header_item_of(c, in->mask, in);
  // A change of the sub-item number alone does not concern the header, so the mask stays empty and
  // no message is sent.
  if (hd.mask) SendMessageA(lv.header, HDM_SETITEMA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&hd));
  layout(lv);
  InvalidateRect(lv.hwnd, nullptr, TRUE);
  return true;
}

bool get_column(listview& lv, int at, LVCOLUMNA* io) {
  if (!io || at < 0 || at >= column_count(lv)) return false;
  const column& c = lv.columns[static_cast<size_t>(at)];
  if (io->mask & LVCF_FMT) io->fmt = c.fmt;
  // Widths are kept in the header and not in the column, so they are read from there.
  if (io->mask & LVCF_WIDTH) io->cx = column_width(lv, at);
  if (io->mask & LVCF_TEXT) cc::copy_text(c.text, io->pszText, io->cchTextMax);
  if (io->mask & LVCF_SUBITEM) io->iSubItem = c.subitem;
  if (io->mask & LVCF_IMAGE) io->iImage = c.image;
  if (io->mask & LVCF_ORDER) {
    auto order = column_order(lv);
    // The place of the column in display order: with the order 2, 0, 1, column 0 is at 1.
    io->iOrder = static_cast<int>(std::find(order.begin(), order.end(), at) - order.begin());
  }
  return true;
}

bool delete_column(listview& lv, int at) {
  if (at < 0 || at >= column_count(lv)) return false;
  lv.columns.erase(lv.columns.begin() + at);
  // The reverse of insert_column: deleting column 1 removes entry 0 and later entries move up.
  // Deleting column 0 leaves the items' texts as they are.
  if (at > 0)
    for (auto& it : lv.items)
      if (it.subs.size() >= static_cast<size_t>(at)) it.subs.erase(it.subs.begin() + (at - 1));
  SendMessageA(lv.header, HDM_DELETEITEM, static_cast<WPARAM>(at), 0);
  layout(lv);
  InvalidateRect(lv.hwnd, nullptr, TRUE);
  return true;
}

// List view has one width for its columns. Otherwise the header's items are read directly, and a
// bad index or a missing header gives 0.
int column_width(const listview& lv, int at) {
  if (view_type(lv) == LVS_LIST) return lv.list_column_width;
  const auto* items = cc::header_items(lv.header);
  if (!items || at < 0 || at >= static_cast<int>(items->size())) return 0;
  return (*items)[static_cast<size_t>(at)].width;
}

// Sets a width in pixels or fits it to the content. List view keeps its width here and takes no
// automatic ones; report view passes the result to the header.
bool set_column_width(listview& lv, int at, int width) {
  if (view_type(lv) == LVS_LIST) {
    if (width < 0) return false;
    lv.list_column_width = width;
    layout(lv);
    InvalidateRect(lv.hwnd, nullptr, TRUE);
    return true;
  }
  if (view_type(lv) != LVS_REPORT || at < 0 || at >= column_count(lv)) return false;
  if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER) {
    HFONT font = lv.font ? lv.font : cc::default_font();
    int widest = 0, first = 0, last = count(lv) - 1;
    // Measuring an owner-data row means asking the parent for its text, so just the visible rows
    // are measured.
    if (owner_data(lv)) visible_rows(lv, &first, &last);
    for (int k = first; k <= last; ++k) widest = std::max(widest, cc::text_width(font, get_cell(lv, k, at, false).text));
    // The same padding that truncated in lv_extras.cpp takes off, or fitted text could still count
    // as cut off.
    widest += at == 0 ? 4 : 12;
    if (at == 0) {
      int cx = 0, cy = 0;
      // The first column also holds the item's icon and state image, whose widths are added.
      if (lv.images[LVSIL_SMALL] && ImageList_GetIconSize(lv.images[LVSIL_SMALL], &cx, &cy)) widest += cx;
      if (lv.images[LVSIL_STATE] && ImageList_GetIconSize(lv.images[LVSIL_STATE], &cx, &cy)) widest += cx;
    }
    if (width == LVSCW_AUTOSIZE_USEHEADER) {
      widest = std::max(widest, cc::text_width(font, lv.columns[static_cast<size_t>(at)].text) + 12);
      auto order = column_order(lv);
      // The last column in display order also fills the rest of the window: in a client area 500
      // wide with the column starting at 380, it gets at least 120.
      if (!order.empty() && order.back() == at) {
        RECT cr = client_rect(lv);
        int left = column_lefts(lv)[static_cast<size_t>(at)];
        widest = std::max(widest, static_cast<int>(cr.right) - left);
      }
    }
    width = widest;
  }
  HDITEMA hd{};
  hd.mask = HDI_WIDTH;
  hd.cxy = std::max(0, width);
  return SendMessageA(lv.header, HDM_SETITEMA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&hd)) != 0;
}

// Sends the click and activation notifications with the modifier keys held at that moment. Outside
// the items i is -1 and lParam stays 0. The parent's answer is not used.
void send_item_notify(listview& lv, UINT code, int i, int sub, POINT at) {
  NMITEMACTIVATE nm{};
  nm.iItem = i;
  nm.iSubItem = sub;
  nm.ptAction = at;
  if (!owner_data(lv) && valid(lv, i)) nm.lParam = lv.items[static_cast<size_t>(i)].param;
  if (GetKeyState(VK_SHIFT) & 0x8000) nm.uKeyFlags |= LVKF_SHIFT;
  if (GetKeyState(VK_CONTROL) & 0x8000) nm.uKeyFlags |= LVKF_CONTROL;
  if (GetKeyState(VK_MENU) & 0x8000) nm.uKeyFlags |= LVKF_ALT;
  cc::notify(lv.hwnd, &nm.hdr, code);
}

}  // namespace hb::cc::lv
