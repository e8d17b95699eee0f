// The console session: starting and ending the snap-in, the scope tree and
// its tree view, and the windows of the console.
#include "console_session.h"

#include <cstdio>

#include <commctrl.h>

#include "call_log.h"

namespace hb::host {

namespace {
constexpr int kTreeWidth = 180;

// Converts to the ANSI code page in two passes, the first only measuring. A null pointer gives an
// empty string.
std::string narrow_text(LPCOLESTR text) {
  std::string out;
  if (!text) return out;
  size_t n = 0;
  while (text[n]) ++n;
  // The length is passed without the ending zero, so bytes is exactly the size of the result. An
  // empty text makes the call return 0, which leaves out empty.
  int bytes = WideCharToMultiByte(CP_ACP, 0, text, int(n), nullptr, 0, nullptr, nullptr);
  out.resize(size_t(bytes > 0 ? bytes : 0));
  if (bytes > 0) WideCharToMultiByte(CP_ACP, 0, text, int(n), out.data(), bytes, nullptr, nullptr);
  return out;
}
}  // namespace

// The image lists come first because the console object is handed both of them.
console_session::console_session() {
  scope_images_ = new console_image_list;
  result_images_ = new console_image_list;
  console_ = new console_object(this, scope_images_, result_images_);
  create_windows();
}

// The snap-in is closed while the console object still answers, since it may call back during its
// shutdown. Only then is the object detached and this session's references given up.
console_session::~console_session() {
  close();
  console_->detach();
  console_->Release();  // the snap-in may still hold it; it fails every call from now on
  scope_images_->Release();
  result_images_->Release();
  if (frame_) DestroyWindow(frame_);
}

// The sizes given here are mostly placeholders; layout() sets the real ones at the end, once every
// window and the control host exist.
void console_session::create_windows() {
  frame_ = CreateWindowExA(0, "Static", "Console Root", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 640, 420,
                           nullptr, nullptr, nullptr, nullptr);
  tree_ = CreateWindowExA(WS_EX_CLIENTEDGE, WC_TREEVIEWA, "",
                          WS_CHILD | WS_VISIBLE | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                          0, 0, kTreeWidth, 100, frame_, nullptr, nullptr, nullptr);
  pane_ = CreateWindowExA(WS_EX_CLIENTEDGE, "Static", "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, kTreeWidth, 0, 100,
                          100, frame_, nullptr, nullptr, nullptr);
  status_bar_ = CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, frame_, nullptr, nullptr,
                                nullptr);
  host_ = std::make_unique<control_host>(pane_, frame_);
  layout();
}

// The status bar is settled first because its height decides what the other two get. With a client
// area of 640 by 400 and a bar 20 high, bottom is 380, the tree takes 180 by 380 and the pane 460
// by 380.
void console_session::layout() {
  RECT client{};
  GetClientRect(frame_, &client);
  // A status bar works out its own height and width on WM_SIZE, whatever the parameters say, so it
  // must get the message before it is measured.
  SendMessageA(status_bar_, WM_SIZE, 0, 0);
  RECT bar{};
  GetWindowRect(status_bar_, &bar);
  int bottom = client.bottom - (bar.bottom - bar.top);
  MoveWindow(status_bar_, 0, bottom, client.right, bar.bottom - bar.top, TRUE);
  MoveWindow(tree_, 0, 0, kTreeWidth, bottom, TRUE);
  MoveWindow(pane_, kTreeWidth, 0, client.right - kTreeWidth, bottom, TRUE);
  if (host_) host_->resize();
}

// The size is that of the whole frame with its borders. The frame is a plain Static window that
// does not arrange its children, so layout() has to be called here.
void console_session::resize(int width, int height) {
  MoveWindow(frame_, 0, 0, width, height, TRUE);
  layout();
}

// A failure leaves the pointers obtained so far in place; close() releases them, so it must run
// after a failed open too.
bool console_session::open(REFCLSID snapin) {
  HRESULT hr = CoCreateInstance(snapin, nullptr, CLSCTX_INPROC_SERVER, IID_IComponentData,
                                reinterpret_cast<void**>(&data_));
  if (FAILED(hr)) {
    std::fprintf(stderr, "hbconsole: the snap-in cannot be created (0x%08X)\n", unsigned(hr));
    return false;
  }
  // Each step runs only when the one before it succeeded: the component data knows the console
  // before it makes the component. A null component counts as a failure even when the call reports
  // success.
  if (FAILED(hr = data_->Initialize(static_cast<IConsole2*>(console_))) ||
      FAILED(hr = data_->CreateComponent(&component_)) || !component_ ||
      FAILED(hr = component_->Initialize(static_cast<IConsole2*>(console_)))) {
    std::fprintf(stderr, "hbconsole: the snap-in does not start (0x%08X)\n", unsigned(hr));
    return false;
  }
  // Done after Initialize, when the snap-in has had its first chance to supply images; without a
  // list the tree simply shows none.
  if (scope_images_->small_images()) (void)TreeView_SetImageList(tree_, scope_images_->small_images(), TVSIL_NORMAL);
  // The snap-in's root: the console's own item, cookie 0.
  scope_item root;
  // root_ must be set before ask_display(), which compares against it to decide whether to take
  // the image indexes.
  root.id = root_ = next_id_++;
  items_[root.id] = root;
  // From here on the stored entry is used, not the local copy, so that its text, images and tree
  // handle are kept.
  ask_display(items_[root.id]);
  add_to_tree(items_[root.id]);
  return true;
}

// The selection is left while both snap-in objects are still there, then the component goes before
// the data object that created it. The pointers are cleared, so a second call, such as the
// destructor's after an explicit close, passes over both.
void console_session::close() {
  leave_selection();
  if (component_) {
    component_->Destroy(0);
    component_->Release();
    component_ = nullptr;
  }
  if (data_) {
    data_->Destroy();
    data_->Release();
    data_ = nullptr;
  }
}

// On success the caller owns a reference and must release it. Before open() and after close()
// there is nobody to ask, and the result is E_UNEXPECTED with a null object.
HRESULT console_session::scope_data_object(const scope_item& item, IDataObject** out) {
  *out = nullptr;
  return data_ ? data_->QueryDataObject(item.cookie, CCT_SCOPE, out) : E_UNEXPECTED;
}

// Puts the same question to the component, the snap-in's side for the result pane. The type stays
// CCT_SCOPE because the cookie is still a scope item's.
HRESULT console_session::result_data_object(const scope_item& item, IDataObject** out) {
  *out = nullptr;
  return component_ ? component_->QueryDataObject(item.cookie, CCT_SCOPE, out) : E_UNEXPECTED;
}

// The snap-in keeps what it hands out for display: the console copies the
// text and leaves the snap-in's memory alone.
void console_session::ask_display(scope_item& item) {
  if (!data_) return;
  SCOPEDATAITEM asked{};
  asked.mask = SDI_STR | SDI_IMAGE | SDI_OPENIMAGE;
  asked.lParam = item.cookie;
  asked.ID = item.id;
  // The present indexes are sent along, so a snap-in that leaves them untouched changes nothing.
  asked.nImage = item.image;
  asked.nOpenImage = item.open_image;
  data_->GetDisplayInfo(&asked);
  // MMC_CALLBACK is a marker value and not a readable pointer, so it must be ruled out before the
  // text is read. With no usable answer the item keeps its old text.
  if (asked.displayname && asked.displayname != MMC_CALLBACK) item.text = narrow_text(asked.displayname);
  // Only the root takes its images from this answer, as no insert call ever supplied them. Other
  // items keep what insert_item() or set_item() stored.
  if (item.id == root_) {
    item.image = asked.nImage;
    item.open_image = asked.nOpenImage;
  }
}

void console_session::add_to_tree(scope_item& item) {
  TVINSERTSTRUCTA insert{};
  // Parent 0 stands for no parent and goes to the top level. Any other parent must already be in
  // items_ with its tree handle set.
  insert.hParent = item.parent ? items_[item.parent].tree_item : TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
  insert.item.pszText = item.text.data();
  insert.item.iImage = item.image;
  insert.item.iSelectedImage = item.open_image;
  // The id travels with the tree item, so a tree item can be traced back to its entry in items_.
  insert.item.lParam = item.id;
  item.tree_item = TreeView_InsertItem(tree_, &insert);
}

// relativeID is taken as the parent's id and the new item becomes its last child. The snap-in's
// structure is read for the fields its mask names and gets the new id back.
HRESULT console_session::insert_item(SCOPEDATAITEM* given) {
  auto parent = items_.find(given->relativeID);
  if (parent == items_.end()) return E_INVALIDARG;  // only children of a known item
  scope_item item;
  item.id = next_id_++;
  item.parent = given->relativeID;
  if (given->mask & SDI_PARAM) item.cookie = given->lParam;
  if (given->mask & SDI_IMAGE) item.image = given->nImage;
  if (given->mask & SDI_OPENIMAGE) item.open_image = given->nOpenImage;
  // The parent is updated before the new entry goes into items_, so the iterator is not needed
  // after the map has changed.
  parent->second.children.push_back(item.id);
  // kept refers to the stored entry; the text and tree handle set below would be lost on the local
  // item.
  scope_item& kept = items_[item.id] = item;
  if ((given->mask & SDI_STR) && given->displayname == MMC_CALLBACK)
    ask_display(kept);
  else if (given->mask & SDI_STR)
    kept.text = narrow_text(given->displayname);
  add_to_tree(kept);
  given->ID = kept.id;
  log_callf("hbconsole.log", "InsertItem %ld under %ld \"%s\"", long(kept.id), long(kept.parent), kept.text.c_str());
  return S_OK;
}

// Drops an item and everything below it from items_, children first. It touches neither the tree
// view nor the parent's child list; delete_item() sees to both.
void console_session::remove(HSCOPEITEM id) {
  auto it = items_.find(id);
  if (it == items_.end()) return;
  for (HSCOPEITEM child : std::vector<HSCOPEITEM>(it->second.children)) remove(child);
  // The selection is left while the entry still exists, so that leaving can still look it up.
  if (id == selected_) leave_selection();
  items_.erase(id);
}

// Removes the children, and the item itself if asked. The root itself stays even then: only its
// children go and the call still succeeds.
HRESULT console_session::delete_item(HSCOPEITEM id, bool delete_this) {
  auto it = items_.find(id);
  if (it == items_.end()) return E_INVALIDARG;
  for (HSCOPEITEM child : std::vector<HSCOPEITEM>(it->second.children)) {
    (void)TreeView_DeleteItem(tree_, items_[child].tree_item);
    // The tree item is deleted first because its handle is lost with the entry.
    remove(child);
  }
  // remove() leaves the parent's list alone, so the dead ids are cleared here.
  it->second.children.clear();
  if (delete_this && id != root_) {
    auto& siblings = items_[it->second.parent].children;
    std::erase(siblings, id);
    (void)TreeView_DeleteItem(tree_, it->second.tree_item);
    remove(id);
  }
  return S_OK;
}

// Changes only the fields the mask names, then sends text and both images to the tree together;
// unnamed ones go out with their stored values.
HRESULT console_session::set_item(SCOPEDATAITEM* given) {
  auto it = items_.find(given->ID);
  if (it == items_.end()) return E_INVALIDARG;
  scope_item& item = it->second;
  if (given->mask & SDI_IMAGE) item.image = given->nImage;
  if (given->mask & SDI_OPENIMAGE) item.open_image = given->nOpenImage;
  if ((given->mask & SDI_STR) && given->displayname == MMC_CALLBACK)
    ask_display(item);
  else if (given->mask & SDI_STR)
    item.text = narrow_text(given->displayname);
  TVITEMA tv{};
  tv.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  tv.hItem = item.tree_item;
  tv.pszText = item.text.data();
  tv.iImage = item.image;
  tv.iSelectedImage = item.open_image;
  (void)TreeView_SetItem(tree_, &tv);
  return S_OK;
}

// The text is kept in status_, so it can be read back later. A null text clears the bar.
HRESULT console_session::set_status_text(LPOLESTR text) {
  status_ = narrow_text(text);
  SendMessageA(status_bar_, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(status_.c_str()));
  return S_OK;
}

}  // namespace hb::host
