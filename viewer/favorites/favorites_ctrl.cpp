// The favorites tree: the model's items inserted, edited, moved and removed, and its caret queries.
#include "favorites/favorites_ctrl.h"

#include "favorites/favorites_strings.h"
#include "frame/main_frame.h"

namespace {

// Keeps a tree view and a favorites_model in step: a tree entry carries a pointer to its
// favorite_item, and the item remembers its handle in the owning tree. Edits start at the caret,
// whose entry leads to the item; the model is changed first and the tree after it. These edits
// stay in memory until someone saves the model, except in remove_links_to, which rewrites the file
// itself. The tree's own notifications return through on_reflected_notify, which handles folder
// icons, label edits and drawing.
constexpr int kClosedFolderIcon = 134, kOpenFolderIcon = 135, kFavoriteIcon = 136;

HTREEITEM next_item(HWND tree, UINT relation, HTREEITEM item) {
  return reinterpret_cast<HTREEITEM>(
      SendMessageA(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

}  // namespace

favorites_ctrl::favorites_ctrl() = default;

// Covers the case where on_destroy didn't run; that method clears the handle, so the list isn't
// destroyed twice.
favorites_ctrl::~favorites_ctrl() {
  if (space_list_) ImageList_Destroy(space_list_);
}

// A shared model takes precedence and isn't owned here, so it must outlive this control's use of
// it.
favorites_model* favorites_ctrl::model() {
  return shared_ ? shared_ : &own_;
}

void favorites_ctrl::on_attach() {
  // Holds the three pictures really drawn. The indexes returned below are stored in the tree
  // items.
  images_ = alpha_image_list::create(16, 16, 3, 0);
  if (images_) {
    HMODULE module = GetModuleHandleA(nullptr);
    closed_icon_ = images_->add_group_icon(module, MAKEINTRESOURCEA(kClosedFolderIcon));
    open_icon_ = images_->add_group_icon(module, MAKEINTRESOURCEA(kOpenFolderIcon));
    link_icon_ = images_->add_group_icon(module, MAKEINTRESOURCEA(kFavoriteIcon));
  }
  // The tree keeps icon space for the images drawn over its items.
  space_list_ = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 0);
  SendMessageA(window, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(space_list_));
}

LRESULT favorites_ctrl::on_destroy() {
  if (space_list_) ImageList_Destroy(space_list_);
  space_list_ = nullptr;
  return default_proc();
}

HTREEITEM favorites_ctrl::caret() const {
  return next_item(window, TVGN_CARET, nullptr);
}

// The pointer comes from the entry's lParam, set in insert(). It is null for a null handle or when
// the tree can't answer.
favorite_item* favorites_ctrl::item_of(HTREEITEM item) const {
  if (!item) return nullptr;
  TVITEMA info{};
  info.mask = TVIF_PARAM | TVIF_HANDLE;
  info.hItem = item;
  if (!SendMessageA(window, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&info))) return nullptr;
  return reinterpret_cast<favorite_item*>(info.lParam);
}

bool favorites_ctrl::reload() {
  // A shared model is not read again: that would destroy items which the owning tree's entries
  // still point to.
  if (!shared_) own_.create();
  return fill();
}

bool favorites_ctrl::fill() {
  // Deleting TVI_ROOT empties the whole tree.
  SendMessageA(window, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  favorite_item* root = model()->root();
  return root && insert(*root, TVI_ROOT);
}

// Inserts an item with everything below it and returns its handle. The entry keeps the address of
// the item, so the item must outlive the entry. An item left out, such as a link in a folders-only
// tree, returns null and its children are not visited.
HTREEITEM favorites_ctrl::insert(favorite_item& item, HTREEITEM parent) {
  if (folders_only_ && !item.folder) return nullptr;
  TVINSERTSTRUCTA record{};
  record.hParent = parent;
  record.hInsertAfter = TVI_LAST;
  record.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  record.item.pszText = const_cast<char*>(item.caption.c_str());
  record.item.lParam = reinterpret_cast<LPARAM>(&item);
  record.item.iImage = record.item.iSelectedImage = item.folder ? closed_icon_ : link_icon_;
  auto handle = reinterpret_cast<HTREEITEM>(
      SendMessageA(window, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&record)));
  if (!handle) return nullptr;
  // Trees sharing a model leave its items' handles to the owning tree.
  if (!shared_) item.tree_item = handle;
  for (auto& child : item.children) insert(*child, handle);
  return handle;
}

// Adds to the folder at the caret, in the model and then in the tree. Null doesn't always mean
// that nothing was added: in a folders-only tree a link joins the model but gets no entry.
HTREEITEM favorites_ctrl::add_item(const std::string& caption, const std::string& link_path,
                                   bool folder) {
  HTREEITEM at = caret();
  favorite_item* parent = item_of(at);
  if (!parent || !parent->folder) return nullptr;
  auto child = std::make_unique<favorite_item>();
  child->caption = caption;
  child->link_path = link_path;
  child->folder = folder;
  // Taken before the move below, which leaves child empty; the object keeps its address under its
  // new owner.
  favorite_item& added = *child;
  parent->add_child(std::move(child));
  return insert(added, at);
}

HTREEITEM favorites_ctrl::add_folder(const std::string& caption) {
  return add_item(caption, {}, true);
}

HTREEITEM favorites_ctrl::add_link(const std::string& caption, const std::string& link_path) {
  return add_item(caption, link_path, false);
}

bool favorites_ctrl::delete_caret() {
  HTREEITEM at = caret();
  favorite_item* item = item_of(at);
  if (!item || !item->parent) return false;
  // Held until the function returns, because deleting the entry can trigger notifications that
  // still read the item through its lParam.
  std::unique_ptr<favorite_item> gone = item->detach();
  SendMessageA(window, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(at));
  return gone != nullptr;
}

// Moves the caret's item to the end of the given folder's children. Every check comes before the
// detach, so a refused move changes neither the model nor the tree.
bool favorites_ctrl::move_caret_to(const std::string& folder_id) {
  HTREEITEM at = caret();
  favorite_item* moved = item_of(at);
  favorite_item* root = model()->root();
  if (!moved || !root || !moved->parent) return false;
  // Depth-first for the exact id, never inside the moved item itself.
  favorite_item* target = nullptr;
  auto search = [&](auto& self, favorite_item& item) -> void {
    // Skipping the moved branch prevents a folder from landing in itself or in one of its own
    // subfolders, which would cut the branch off from the root.
    if (target || &item == moved) return;
    if (item.id == folder_id) {
      target = &item;
      return;
    }
    for (auto& child : item.children) self(self, *child);
  };
  search(search, *root);
  if (!target || !target->folder || !moved->tree_item || !target->tree_item) return false;
  // From here on moved stays valid because this pointer, and then the target folder, owns the
  // object.
  std::unique_ptr<favorite_item> item = moved->detach();
  SendMessageA(window, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(at));
  target->add_child(std::move(item));
  // Builds new entries for the whole branch and, in an owning tree, refreshes the tree_item
  // handles, since the old ones were deleted.
  insert(*moved, target->tree_item);
  return true;
}

bool favorites_ctrl::edit_caret_label() {
  HTREEITEM at = caret();
  return at && SendMessageA(window, TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(at));
}

bool favorites_ctrl::is_caret_folder() {
  favorite_item* item = item_of(caret());
  return item && item->folder;
}

bool favorites_ctrl::is_caret_root() {
  favorite_item* item = item_of(caret());
  return item && !item->parent;
}

bool favorites_ctrl::is_caret_below_root() {
  favorite_item* item = item_of(caret());
  return item && item->parent;
}

// Narrower than is_caret_folder, which also accepts the root, and than is_caret_below_root, which
// also accepts links.
bool favorites_ctrl::is_caret_subfolder() {
  favorite_item* item = item_of(caret());
  return item && item->parent && item->folder;
}

std::string favorites_ctrl::caret_id() {
  favorite_item* item = item_of(caret());
  return item ? item->id : std::string();
}

std::string favorites_ctrl::caret_caption() {
  favorite_item* item = item_of(caret());
  return item ? item->caption : std::string();
}

std::string favorites_ctrl::caret_description() {
  // Only the root has a description; other items, or no caret, give an empty text.
  return is_caret_root() ? favorites_string(favorites_string_id::root_description) : std::string();
}

std::string favorites_ctrl::link_of(HTREEITEM item) {
  favorite_item* favorite = item_of(item);
  return favorite ? favorite->link_path : std::string();
}

HTREEITEM favorites_ctrl::tree_item_by_menu_id(int id) {
  favorite_item* item = model()->find_by_menu_id(id);
  return item ? item->tree_item : nullptr;
}

HTREEITEM favorites_ctrl::tree_item_by_id(const std::string& id) {
  favorite_item* item = model()->find_by_id(id);
  return item ? item->tree_item : nullptr;
}

// Visits an item before its children, looping over siblings and recursing only for depth. The item
// is used again after the visit to find its children and next sibling, so visit must not delete
// it.
template <typename Visit>
void favorites_ctrl::walk_tree(HTREEITEM item, const Visit& visit) {
  for (; item; item = next_item(window, TVGN_NEXT, item)) {
    visit(item);
    walk_tree(next_item(window, TVGN_CHILD, item), visit);
  }
}

// Copies the open or closed state from the tree into the items. It must run before save(true),
// which would otherwise write the states last stored.
void favorites_ctrl::store_expand_states() {
  walk_tree(next_item(window, TVGN_ROOT, nullptr), [this](HTREEITEM at) {
    TVITEMA info{};
    info.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
    info.hItem = at;
    info.stateMask = TVIS_EXPANDED;
    if (!SendMessageA(window, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&info))) return;
    if (auto* item = reinterpret_cast<favorite_item*>(info.lParam))
      item->expand = (info.state & TVIS_EXPANDED) != 0;
  });
}

// Only opens folders, never closes any, so it suits a tree just filled, whose entries start
// closed.
void favorites_ctrl::apply_expand_states() {
  walk_tree(next_item(window, TVGN_ROOT, nullptr), [this](HTREEITEM at) {
    favorite_item* item = item_of(at);
    if (item && item->expand)
      SendMessageA(window, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(at));
  });
}

void favorites_ctrl::expand_all() {
  walk_tree(next_item(window, TVGN_ROOT, nullptr), [this](HTREEITEM at) {
    SendMessageA(window, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(at));
  });
}

bool favorites_ctrl::select(HTREEITEM item) {
  return item && SendMessageA(window, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
}

// Goes up to the top first and expands on the way back, so the outermost folder opens first. The
// item itself is expanded too.
bool favorites_ctrl::expand_to(HTREEITEM item) {
  if (!item) return false;
  if (HTREEITEM parent = next_item(window, TVGN_PARENT, item)) expand_to(parent);
  SendMessageA(window, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
  return true;
}

// Destroys the item on return, so the caller must not use its reference afterwards. Until then the
// item stays alive for notifications sent while its entry is deleted.
void favorites_ctrl::remove_item(favorite_item& item) {
  HTREEITEM handle = item.tree_item;
  std::unique_ptr<favorite_item> gone = item.detach();
  if (handle) SendMessageA(window, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(handle));
}

void favorites_ctrl::remove_links_below(favorite_item& item, const std::string& path) {
  // Children first; the list changes under the walk, so it goes from the back.
  for (size_t at = item.children.size(); at-- > 0;) {
    // Keeps the index valid should the list have become shorter in the meantime.
    if (at >= item.children.size()) continue;
    favorite_item& child = *item.children[at];
    remove_links_below(child, path);
    if (child.link_path == path) remove_item(child);
  }
}

bool favorites_ctrl::remove_links_to(const std::string& path) {
  // Folders have an empty link path, so an empty path would match and remove them.
  if (path.empty()) return false;
  favorites_model* m = model();
  if (!m->root()) return false;
  // Erased while the model still has every item, so that the sections of the removed links go too.
  // The file is rewritten even when no link matches, and the result tells only whether the save
  // worked.
  m->erase();
  remove_links_below(*m->root(), path);
  store_expand_states();
  return m->save(true);
}

// Sets the normal and the selected image alike, so that selecting a folder doesn't change its
// icon.
void favorites_ctrl::set_folder_image(HTREEITEM at, bool open) {
  favorite_item* item = item_of(at);
  if (!item || !item->folder) return;
  TVITEMA info{};
  info.mask = TVIF_HANDLE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  info.hItem = at;
  info.iImage = info.iSelectedImage = open ? open_icon_ : closed_icon_;
  SendMessageA(window, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&info));
}

// Answers the tree's question whether to cancel: TRUE refuses the edit, FALSE lets it go on. The
// root has no parent and keeps its name.
LRESULT favorites_ctrl::begin_edit(HTREEITEM at) {
  if (!editor_.window) {
    if (HWND edit = reinterpret_cast<HWND>(SendMessageA(window, TVM_GETEDITCONTROL, 0, 0)))
      editor_.attach(edit, false);
  }
  favorite_item* item = item_of(at);
  if (!item || !item->parent) return TRUE;  // cancels the edit
  // Read through is_editing(), and cleared by end_edit whether the edit was accepted or cancelled.
  editing_ = true;
  return FALSE;
}

LRESULT favorites_ctrl::end_edit(HTREEITEM at, bool cancelled) {
  editing_ = false;
  favorite_item* item = item_of(at);
  if (cancelled || !item) return FALSE;
  char text[256] = {};
  // The text comes from the edit control, at most 255 characters, and not from the notification,
  // whose text may be ANSI or wide.
  if (HWND edit = reinterpret_cast<HWND>(SendMessageA(window, TVM_GETEDITCONTROL, 0, 0)))
    GetWindowTextA(edit, text, sizeof text);
  // An empty name is refused, and the old caption stays in both the tree and the model.
  if (!text[0]) return FALSE;
  item->caption = text;
  // TRUE makes the tree keep the new label, matching the caption just stored.
  return TRUE;
}

LRESULT favorites_ctrl::on_reflected_notify(NMHDR* header, int* handled) {
  if (!header) return 0;
  switch (header->code) {
    case static_cast<UINT>(NM_CUSTOMDRAW):
      *handled = 1;
      return custom_draw(reinterpret_cast<NMTVCUSTOMDRAW*>(header));
    case static_cast<UINT>(TVN_ITEMEXPANDEDA):
    case static_cast<UINT>(TVN_ITEMEXPANDEDW): {
      auto* info = reinterpret_cast<NMTREEVIEWA*>(header);
      // The action tells which way the folder went: expanding shows the open icon, collapsing the
      // closed one.
      set_folder_image(info->itemNew.hItem, info->action == TVE_EXPAND);
      return 0;
    }
    case static_cast<UINT>(TVN_BEGINLABELEDITA):
    case static_cast<UINT>(TVN_BEGINLABELEDITW):
      *handled = 1;
      return begin_edit(reinterpret_cast<NMTVDISPINFOA*>(header)->item.hItem);
    case static_cast<UINT>(TVN_ENDLABELEDITA):
    case static_cast<UINT>(TVN_ENDLABELEDITW): {
      *handled = 1;
      auto* info = reinterpret_cast<NMTVDISPINFOA*>(header);
      // A null text means the edit was cancelled. Only this test uses the pointer, so it works for
      // both forms of the notification.
      return end_edit(info->item.hItem, info->item.pszText == nullptr);
    }
    default: return 0;
  }
}

LRESULT favorites_ctrl::on_context_menu(POINT*) {
  // Without an owner there is nobody to show the menu, so the default handling stays.
  if (!owner_) return default_proc();
  owner_->show_tree_context_menu(window, -1, -1);
  return 0;
}

// Draws from images_, since the list given to the tree itself only reserves the space.
LRESULT favorites_ctrl::custom_draw(NMTVCUSTOMDRAW* draw) {
  return draw_tree_alpha_icon(window, images_.get(), draw);
}
