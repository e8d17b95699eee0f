// The tree view's items: inserting, deleting with descendants, reading and
// changing them, the walks of TVM_GETNEXTITEM, sorting one level, expanding
// and collapsing, and the caret, with the notifications each sends.
#include <algorithm>
#include <cstring>

#include "commctrl/tree_sort.h"
#include "commctrl/treeview.h"

namespace hb::cc::tv {
namespace {

// These values stand for places, not nodes, so find turns them away before the handle lookup.
bool is_sentinel(HTREEITEM h) { return h == TVI_ROOT || h == TVI_FIRST || h == TVI_LAST || h == TVI_SORT; }

// Text given with an item: the callback marker and null are no text here.
std::string given_text(LPCSTR text) {
  // LPSTR_TEXTCALLBACKA is a marker value, not an address that can be read, so it has to be ruled
  // out before the string is built.
  if (!text || text == LPSTR_TEXTCALLBACKA) return std::string();
  return std::string(text);
}

// A null after makes n the first child, and a null parent means the root level. The first and last
// references alias the parent's or the tree's own fields, so an empty level ends with both
// pointing at n.
void link_after(treeview& tv, node* n, node* parent, node* after) {
  node*& first = parent ? parent->first_child : tv.first_root;
  node*& last = parent ? parent->last_child : tv.last_root;
  n->parent = parent;
  n->prev = after;
  n->next = after ? after->next : first;
  if (n->next) n->next->prev = n;
  else last = n;
  if (after) after->next = n;
  else first = n;
}

// Only the sibling links and the level's ends change. n keeps its parent pointer and its children,
// which lets free_subtree still walk down from it.
void unlink(treeview& tv, node* n) {
  node*& first = n->parent ? n->parent->first_child : tv.first_root;
  node*& last = n->parent ? n->parent->last_child : tv.last_root;
  if (n->prev) n->prev->next = n->next;
  else first = n->next;
  if (n->next) n->next->prev = n->prev;
  else last = n->prev;
  n->prev = n->next = nullptr;
}

// The sibling a new item goes after: null puts it first.
node* place_after(treeview& tv, node* parent, HTREEITEM after, const std::string& text) {
  node* last = parent ? parent->last_child : tv.last_root;
  if (after == TVI_FIRST) return nullptr;
  if (after == TVI_SORT) {
    node* prev = nullptr;
    // The walk stops at the first sibling that sorts after the text, so an equal label lands
    // behind those already there: with a, c, c, d a new c follows the second c. The position is
    // right only if the level is already in order.
    for (node* s = parent ? parent->first_child : tv.first_root; s; s = s->next) {
      if (compare_labels(s->text, text) > 0) break;
      prev = s;
    }
    return prev;
  }
  // TVI_LAST takes this path too: find gives null for it, and the check below then returns the
  // last sibling.
  node* sibling = find(tv, after);
  // Another item's child, or no item: the end, as TVI_LAST.
  if (!sibling || sibling->parent != parent) return last;
  return sibling;
}

// A node counts as inside itself, and a null n is inside nothing. Callers that mean strict
// descendants test for equality first.
bool inside(const node* n, const node* ancestor) {
  for (const node* p = n; p; p = p->parent)
    if (p == ancestor) return true;
  return false;
}

// The visible item shown after n and its descendants, or null.
node* after_subtree(node* n) {
  for (node* p = n; p; p = p->parent)
    if (p->next) return p->next;
  return nullptr;
}

// Goes down through last children as long as they are open, which makes previous_visible the exact
// reverse of next_visible.
node* last_visible_in(node* n) {
  while (is_expanded(n) && n->last_child) n = n->last_child;
  return n;
}

node* previous_visible(node* n) {
  if (n->prev) return last_visible_in(n->prev);
  return n->parent;
}

node* next_visible(node* n) {
  if (is_expanded(n) && n->first_child) return n->first_child;
  return after_subtree(n);
}

// A null node leaves the whole structure zeroed, which is how select reports that there was no old
// caret or is no new one. TVIS_SELECTED is never read from the node; it is derived from tv.caret.
void fill_item(const treeview& tv, const node* n, TVITEMA* out) {
  *out = TVITEMA{};
  if (!n) return;
  out->mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  out->hItem = handle(n);
  out->state = n->state | (n == tv.caret ? TVIS_SELECTED : 0);
  out->stateMask = 0xFFFF;
  out->iImage = n->image;
  out->iSelectedImage = n->selected_image;
  out->lParam = n->param;
}

// What moves away with a deleted subtree: the shown top, the caret, the
// edited item and the remembered mouse items.
struct deletion_effects {
  bool had_caret = false;
  node* next_caret = nullptr;
};

// Must run while n is still linked, since the replacements for the top and the caret are found
// through its siblings and parent. The caret passes to the next sibling, else the previous one,
// else the parent; it stays null when a lone root goes.
deletion_effects before_deleting(treeview& tv, node* n) {
  deletion_effects e;
  if (tv.edit && tv.edit_item && inside(tv.edit_item, n)) end_label_edit(tv, true);
  if (tv.top && inside(tv.top, n)) {
    node* after = after_subtree(n);
    tv.top = after ? after : previous_visible(n);
  }
  if (tv.caret && inside(tv.caret, n)) {
    e.had_caret = true;
    e.next_caret = n->next ? n->next : (n->prev ? n->prev : n->parent);
  }
  for (node** p : {&tv.click_item, &tv.right_item, &tv.tip_item})
    if (*p && inside(*p, n)) *p = nullptr;
  return e;
}

// An explicit stack replaces recursion, so a very deep tree cannot exhaust the call stack. The
// children are pushed before x is freed because the links to them are stored in x and its
// children.
void free_subtree(treeview& tv, node* n) {
  std::vector<node*> todo{n};
  while (!todo.empty()) {
    node* x = todo.back();
    todo.pop_back();
    for (node* c = x->first_child; c; c = c->next) todo.push_back(c);
    tv.items.free(x);
  }
}

void delete_all(treeview& tv) {
  // The edit ends first because end_label_edit still reads the edited node, which the next line
  // frees.
  if (tv.edit) end_label_edit(tv, true);
  tv.items.clear();
  tv.first_root = tv.last_root = nullptr;
  tv.caret = tv.top = nullptr;
  tv.click_item = tv.right_item = tv.tip_item = nullptr;
  tv.rows.clear();
  tv.scroll_x = 0;
  changed(tv);
}

}  // namespace

bool is_expanded(const node* n) { return (n->state & TVIS_EXPANDED) != 0; }

// Visible here means that every ancestor is open, not that the row is scrolled into view. n's own
// expanded bit plays no part, and a root always passes.
bool is_visible(const node* n) {
  for (const node* p = n->parent; p; p = p->parent)
    if (!is_expanded(p)) return false;
  return true;
}

node* find(const treeview& tv, HTREEITEM h) {
  if (!h || is_sentinel(h)) return nullptr;
  return tv.items.find(h);
}

namespace {
// The callback form is not asked for: such an item's children decide.
void set_kids(node* n, int given) { n->kids = static_cast<signed char>(given > 0 ? 1 : given == 0 ? 0 : -1); }
}  // namespace

// Real children win over the stored count, so an item given 0 still has a button once a child is
// inserted. A kids value of -1 adds nothing by itself.
bool has_children(const node* n) { return n->first_child || n->kids > 0; }

node* insert_item(treeview& tv, const TVINSERTSTRUCTA* in) {
  if (!in) return nullptr;
  node* parent = nullptr;
  if (in->hParent && in->hParent != TVI_ROOT) {
    parent = find(tv, in->hParent);
    if (!parent) return nullptr;
  }
  // The node is made only after the parent has been checked, so a bad parent handle leaves no
  // unlinked item behind.
  node* n = tv.items.make();
  const TVITEMA& item = in->item;
  if (item.mask & TVIF_TEXT) n->text = given_text(item.pszText);
  if (item.mask & TVIF_IMAGE) n->image = item.iImage;
  if (item.mask & TVIF_SELECTEDIMAGE) n->selected_image = item.iSelectedImage;
  if (item.mask & TVIF_PARAM) n->param = item.lParam;
  // Only bits named in stateMask are taken. TVIS_SELECTED is dropped because the selection is held
  // in tv.caret alone.
  if (item.mask & TVIF_STATE) n->state = item.state & item.stateMask & ~static_cast<UINT>(TVIS_SELECTED);
  if (item.mask & TVIF_CHILDREN) set_kids(n, item.cChildren);
  // A check-box tree shows a cleared box unless the item names its state image.
  if ((style(tv) & TVS_CHECKBOXES) && !((item.mask & TVIF_STATE) && (item.stateMask & TVIS_STATEIMAGEMASK)))
    n->state |= INDEXTOSTATEIMAGEMASK(1);
  n->level = parent ? parent->level + 1 : 0;
  // The text has to be in place by now, as TVI_SORT compares it with the siblings' labels.
  link_after(tv, n, parent, place_after(tv, parent, in->hInsertAfter, n->text));
  // Only a change that shows: a new row, or a parent's first child (its button).
  if (!parent || is_visible(parent)) changed(tv);
  return n;
}

bool delete_item(treeview& tv, HTREEITEM h) {
  if (!h || h == TVI_ROOT) {
    delete_all(tv);
    return true;
  }
  node* n = find(tv, h);
  if (!n) return false;
  deletion_effects e = before_deleting(tv, n);
  // Visibility and parent are read before the node is freed. The parent is tested as well below,
  // because a visible but collapsed parent may lose its button with its last child.
  bool shown = is_visible(n);
  node* parent = n->parent;
  unlink(tv, n);
  free_subtree(tv, n);
  if (shown || (parent && is_visible(parent))) changed(tv);
  if (e.had_caret) {
    // Cleared before select runs, so that select does not take the freed node for the old caret;
    // the notification then carries an empty itemOld. With no successor the caret just becomes
    // null and no selection change is sent.
    tv.caret = nullptr;
    if (e.next_caret) select(tv, e.next_caret, TVC_UNKNOWN);
  }
  return true;
}

bool get_item(treeview& tv, TVITEMA* io) {
  if (!io) return false;
  node* n = find(tv, io->hItem);
  if (!n) return false;
  if (io->mask & TVIF_TEXT) cc::copy_text(n->text, io->pszText, io->cchTextMax);
  if (io->mask & TVIF_IMAGE) io->iImage = n->image;
  if (io->mask & TVIF_SELECTEDIMAGE) io->iSelectedImage = n->selected_image;
  if (io->mask & TVIF_PARAM) io->lParam = n->param;
  if (io->mask & TVIF_STATE) io->state = (n->state | (n == tv.caret ? TVIS_SELECTED : 0)) & io->stateMask;
  if (io->mask & TVIF_CHILDREN) io->cChildren = has_children(n) ? 1 : 0;
  return true;
}

bool set_item(treeview& tv, const TVITEMA* in) {
  if (!in) return false;
  node* n = find(tv, in->hItem);
  if (!n) return false;
  bool rows_changed = false;
  if (in->mask & TVIF_TEXT) {
    n->text = given_text(in->pszText);
    // The width belonged to the old text, so it is discarded.
    n->text_width = -1;
    rows_changed = true;
  }
  if (in->mask & TVIF_IMAGE) n->image = in->iImage;
  if (in->mask & TVIF_SELECTEDIMAGE) n->selected_image = in->iSelectedImage;
  if (in->mask & TVIF_PARAM) n->param = in->lParam;
  if (in->mask & TVIF_CHILDREN) {
    set_kids(n, in->cChildren);
    invalidate_item(tv, n);
  }
  if (in->mask & TVIF_STATE) {
    // The caret is chosen by TVM_SELECTITEM; the expanded bit set here
    // opens or closes the item without a notification.
    UINT mask = in->stateMask & ~static_cast<UINT>(TVIS_SELECTED | TVIS_EXPANDED);
    const UINT before = n->state;
    n->state = (n->state & ~mask) | (in->state & mask);
    // A bold label is wider.
    if ((before ^ n->state) & TVIS_BOLD) {
      n->text_width = -1;
      rows_changed = true;
    }
    bool want = (in->state & TVIS_EXPANDED) != 0;
    // An item without children has its bit flipped directly, since expand would refuse it or clear
    // its claimed children. The flip is correct because the wanted state is known to differ.
    // Closing an item that holds the caret still sends a selection change, through select.
    if ((in->stateMask & TVIS_EXPANDED) && want != is_expanded(n)) {
      if (n->first_child) expand(tv, n, want ? TVE_EXPAND : TVE_COLLAPSE, false);
      else n->state ^= TVIS_EXPANDED;
    }
  }
  if (rows_changed && is_visible(n)) changed(tv);
  else invalidate_item(tv, n);
  return true;
}

// The codes in the first switch work without a starting item, and TVGN_CHILD with none gives the
// first root. The rest need one and return null otherwise.
node* next_item(treeview& tv, node* from, UINT code) {
  switch (code) {
    case TVGN_ROOT: return tv.first_root;
    case TVGN_CARET: return tv.caret;
    case TVGN_CHILD: return from ? from->first_child : tv.first_root;
    case TVGN_FIRSTVISIBLE: {
      // A pending layout is settled first, so that the top it may alter is current.
      layout_if_pending(tv);
      return tv.top;
    }
    case TVGN_LASTVISIBLE: {
      const auto& rows = visible_rows(tv);
      return rows.empty() ? nullptr : rows.back();
    }
  }
  if (!from) return nullptr;
  switch (code) {
    case TVGN_NEXT: return from->next;
    case TVGN_PREVIOUS: return from->prev;
    case TVGN_PARENT: return from->parent;
    // An item under a closed ancestor has no row, so it has no visible neighbours either.
    case TVGN_NEXTVISIBLE: return is_visible(from) ? next_visible(from) : nullptr;
    case TVGN_PREVIOUSVISIBLE: return is_visible(from) ? previous_visible(from) : nullptr;
  }
  return nullptr;
}

bool sort_children(treeview& tv, node* parent) {
  node*& first = parent ? parent->first_child : tv.first_root;
  node*& last = parent ? parent->last_child : tv.last_root;
  if (!first || first == last) return true;
  // Sorting relinks the siblings, so both ends must be stored again; link_after and unlink depend
  // on them.
  sibling_ends ends = sort_siblings(first);
  first = ends.first;
  last = ends.last;
  if (!parent || (is_expanded(parent) && is_visible(parent))) changed(tv);
  return true;
}

bool expand(treeview& tv, node* n, UINT code, bool notify) {
  if (!n || !has_children(n)) return false;
  bool open = is_expanded(n);
  bool want;
  // TVE_COLLAPSE is 1, TVE_EXPAND 2 and TVE_TOGGLE 3, so the mask keeps the action and drops any
  // higher flag bits. An action of 0 is refused.
  switch (code & TVE_TOGGLE) {
    case TVE_EXPAND: want = true; break;
    case TVE_COLLAPSE: want = false; break;
    case TVE_TOGGLE: want = !open; break;
    default: return false;
  }
  // Already in the wanted state: this counts as success and sends no notifications.
  if (want == open) return true;
  if (notify) {
    // The parent may refuse, or insert the children of an item that only
    // said it had some.
    NMTREEVIEWA nm{};
    nm.action = want ? TVE_EXPAND : TVE_COLLAPSE;
    fill_item(tv, n, &nm.itemNew);
    if (cc::notify(tv.hwnd, &nm.hdr, TVN_ITEMEXPANDINGA)) return false;
    // The parent may have deleted the item while handling the notification, so the pointer is
    // looked up again before it is read.
    if (!tv.items.find(n)) return false;
  }
  if (want && !n->first_child) {
    // Nothing came: the button goes, as there is nothing to open.
    n->kids = 0;
    n->state |= TVIS_EXPANDEDONCE;
    invalidate_item(tv, n);
    return true;
  }
  if (want) {
    n->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
  } else {
    // What lay inside moves out to the collapsed item.
    if (tv.edit_item && tv.edit_item != n && inside(tv.edit_item, n)) end_label_edit(tv, true);
    if (tv.top && tv.top != n && inside(tv.top, n)) tv.top = n;
    // The bit is cleared before the caret moves, so the selection change reaches the parent with
    // the item already shown as closed.
    n->state &= ~static_cast<UINT>(TVIS_EXPANDED);
    if (tv.caret && tv.caret != n && inside(tv.caret, n)) select(tv, n, TVC_UNKNOWN);
  }
  if (is_visible(n)) changed(tv);
  if (notify) {
    NMTREEVIEWA nm{};
    nm.action = want ? TVE_EXPAND : TVE_COLLAPSE;
    fill_item(tv, n, &nm.itemNew);
    cc::notify(tv.hwnd, &nm.hdr, TVN_ITEMEXPANDEDA);
  }
  return true;
}

// Choosing the current caret again only scrolls it into view. Otherwise the caret moves, closed
// ancestors open and TVN_SELCHANGEDA follows; a null n clears the caret.
bool select(treeview& tv, node* n, UINT action) {
  if (n == tv.caret) {
    if (n) ensure_visible(tv, n);
    return true;
  }
  node* old = tv.caret;
  NMTREEVIEWA nm{};
  nm.action = action;
  // Filled while old is still the caret, so that itemOld carries TVIS_SELECTED.
  fill_item(tv, old, &nm.itemOld);
  if (old) invalidate_item(tv, old);
  tv.caret = n;
  cancel_slow_click(tv);
  if (n) {
    // The new caret's ancestors open so that it can be seen.
    std::vector<node*> closed;
    for (node* p = n->parent; p; p = p->parent)
      if (!is_expanded(p)) closed.push_back(p);
    // The list was gathered from n upwards, so it is walked backwards to open the outermost first:
    // for n in B in A, both closed, it holds B, A and opens A, then B.
    for (auto it = closed.rbegin(); it != closed.rend(); ++it) expand(tv, *it, TVE_EXPAND, true);
    ensure_visible(tv, n);
    invalidate_item(tv, n);
  }
  if (tv.caret != n) return true;  // an expansion's notification chose another caret
  fill_item(tv, n, &nm.itemNew);
  cc::notify(tv.hwnd, &nm.hdr, TVN_SELCHANGEDA);
  return true;
}

node* row_after(node* n) { return next_visible(n); }
node* row_before(node* n) { return previous_visible(n); }

}  // namespace hb::cc::tv
