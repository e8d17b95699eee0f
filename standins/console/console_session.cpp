// The console session: starting and ending the snap-in, the scope tree and
// its tree view, and the windows of the console.
#include "console_session.h"

#include <algorithm>
#include <cstdio>

#include <commctrl.h>

#include "about_box.h"
#include "call_log.h"
#include "snapin_lookup.h"

namespace hb::host {

namespace {
constexpr int kTreeWidth = 180;
// The status bar's parts: the snap-in's texts, separated by "|" in its status text.
constexpr size_t kStatusParts = 3;
// How long a selected view that has set no status text yet is waited for.
constexpr DWORD kQuietViewMs = 5000;
constexpr char kFrameClass[] = "HbConsoleFrame";

std::string narrow_text(LPCOLESTR text) {
  std::string out;
  if (!text) return out;
  size_t n = 0;
  while (text[n]) ++n;
  int bytes = WideCharToMultiByte(CP_ACP, 0, text, int(n), nullptr, 0, nullptr, nullptr);
  out.resize(size_t(bytes > 0 ? bytes : 0));
  if (bytes > 0) WideCharToMultiByte(CP_ACP, 0, text, int(n), out.data(), bytes, nullptr, nullptr);
  return out;
}
}  // namespace

console_session::console_session() {
  scope_images_ = new console_image_list;
  scope_images_->on_static_moved = [this] { show_static_images(); };
  result_images_ = new console_image_list;
  console_ = new console_object(this, scope_images_, result_images_);
  create_windows();
}

console_session::~console_session() {
  close();
  scope_images_->on_static_moved = nullptr;  // the snap-in may hold the list longer
  console_->detach();
  console_->Release();  // the snap-in may still hold it; it fails every call from now on
  scope_images_->Release();
  result_images_->Release();
  if (frame_) {
    SetWindowLongPtrA(frame_, GWLP_USERDATA, 0);
    DestroyWindow(frame_);
  }
}

// The frame takes its tree's notifications: items opened and selected by
// mouse or keyboard reach the snap-in as the script's commands do.
LRESULT CALLBACK console_session::frame_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* session = reinterpret_cast<console_session*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (session && message == WM_NOTIFY) {
    auto* header = reinterpret_cast<NMHDR*>(lparam);
    if (header && header->hwndFrom == session->tree_) return session->on_tree_notify(header);
  }
  if (session && message == WM_SIZE && session->tree_) session->layout();
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

LRESULT console_session::on_tree_notify(NMHDR* header) {
  auto* change = reinterpret_cast<NMTREEVIEWA*>(header);
  auto id = static_cast<HSCOPEITEM>(change->itemNew.lParam);
  // Items the snap-in deletes move the tree's caret: no choice of the user's.
  if (deleting_) return 0;
  if (header->code == TVN_ITEMEXPANDINGA && change->action == TVE_EXPAND) open_item(id);
  // The console's own selections are already made when the tree tells of them.
  if (header->code == TVN_SELCHANGEDA && id && id != selected_) select(id);
  return 0;
}

void console_session::create_windows() {
  WNDCLASSA frame_class{};
  frame_class.lpfnWndProc = frame_proc;
  frame_class.lpszClassName = kFrameClass;
  frame_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  frame_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  RegisterClassA(&frame_class);
  frame_ = CreateWindowExA(0, kFrameClass, "Console Root", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                           640, 420, nullptr, nullptr, nullptr, nullptr);
  tree_ = CreateWindowExA(WS_EX_CLIENTEDGE, WC_TREEVIEWA, "",
                          WS_CHILD | WS_VISIBLE | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                          0, 0, kTreeWidth, 100, frame_, nullptr, nullptr, nullptr);
  pane_ = CreateWindowExA(WS_EX_CLIENTEDGE, "Static", "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, kTreeWidth, 0, 100,
                          100, frame_, nullptr, nullptr, nullptr);
  status_bar_ = CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, frame_, nullptr, nullptr,
                                nullptr);
  host_ = std::make_unique<control_host>(pane_, frame_);
  SetWindowLongPtrA(frame_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  layout();
}

void console_session::layout() {
  RECT client{};
  GetClientRect(frame_, &client);
  SendMessageA(status_bar_, WM_SIZE, 0, 0);
  RECT bar{};
  GetWindowRect(status_bar_, &bar);
  int bottom = client.bottom - (bar.bottom - bar.top);
  MoveWindow(status_bar_, 0, bottom, client.right, bar.bottom - bar.top, TRUE);
  layout_status_parts();
  MoveWindow(tree_, 0, 0, kTreeWidth, bottom, TRUE);
  MoveWindow(pane_, kTreeWidth, 0, client.right - kTreeWidth, bottom, TRUE);
  if (host_) host_->resize();
}

void console_session::resize(int width, int height) {
  MoveWindow(frame_, 0, 0, width, height, TRUE);
  layout();
}

bool console_session::open(REFCLSID snapin) {
  HRESULT hr = CoCreateInstance(snapin, nullptr, CLSCTX_INPROC_SERVER, IID_IComponentData,
                                reinterpret_cast<void**>(&data_));
  if (FAILED(hr)) {
    std::fprintf(stderr, "hbconsole: the snap-in cannot be created (0x%08X)\n", unsigned(hr));
    return false;
  }
  if (FAILED(hr = data_->Initialize(static_cast<IConsole2*>(console_))) ||
      FAILED(hr = data_->CreateComponent(&component_)) || !component_ ||
      FAILED(hr = component_->Initialize(static_cast<IConsole2*>(console_)))) {
    std::fprintf(stderr, "hbconsole: the snap-in does not start (0x%08X)\n", unsigned(hr));
    return false;
  }
  take_static_images(snapin);
  if (scope_images_->small_images()) (void)TreeView_SetImageList(tree_, scope_images_->small_images(), TVSIL_NORMAL);
  // The snap-in's root: the console's own item, cookie 0.
  scope_item root;
  root.id = root_ = next_id_++;
  items_[root.id] = root;
  ask_display(items_[root.id]);
  add_to_tree(items_[root.id]);
  return true;
}

// The static node shows the folder images of the snap-in's about object,
// as the console shows the snap-in in its lists.
void console_session::take_static_images(REFCLSID snapin) {
  OLECHAR wide[39] = {};
  StringFromGUID2(snapin, wide, 39);
  auto entry = find_snapin(narrow_text(wide));
  auto about = entry && entry->about ? snapin_about::create(*entry->about) : nullptr;
  if (!about || !about->small_image) return;
  HBITMAP open = about->small_open ? about->small_open : about->small_image;
  static_images_ = scope_images_->set_static_images(about->small_image, open, about->mask);
}

void console_session::show_static_images() {
  for (auto& [id, item] : items_) {
    if (id == root_ && static_images_) {
      item.image = scope_images_->static_index();
      item.open_image = item.image + 1;
    } else if (item.default_image) {
      item.image = item.open_image = scope_images_->default_index();
    } else {
      continue;
    }
    TVITEMA tv{};
    tv.mask = TVIF_HANDLE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    tv.hItem = item.tree_item;
    tv.iImage = item.image;
    tv.iSelectedImage = item.open_image;
    if (tv.hItem) (void)TreeView_SetItem(tree_, &tv);
  }
}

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

HRESULT console_session::scope_data_object(const scope_item& item, IDataObject** out) {
  *out = nullptr;
  return data_ ? data_->QueryDataObject(item.cookie, CCT_SCOPE, out) : E_UNEXPECTED;
}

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
  asked.nImage = item.image;
  asked.nOpenImage = -1;  // a snap-in that gives no open image keeps the closed one
  data_->GetDisplayInfo(&asked);
  if (asked.displayname && asked.displayname != MMC_CALLBACK) item.text = narrow_text(asked.displayname);
  if (item.id != root_ || item.tree_item) return;  // its images are the console's from then on
  if (static_images_) {
    item.image = scope_images_->static_index();
    item.open_image = item.image + 1;
  } else {
    item.image = asked.nImage;
    item.open_image = asked.nOpenImage >= 0 ? asked.nOpenImage : asked.nImage;
    take_default_images(item);
  }
}

void console_session::add_to_tree(scope_item& item) {
  TVINSERTSTRUCTA insert{};
  insert.hParent = item.parent ? items_[item.parent].tree_item : TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN;
  insert.item.pszText = item.text.data();
  insert.item.iImage = item.image;
  insert.item.iSelectedImage = item.open_image;
  insert.item.lParam = item.id;
  // An item that has not said otherwise may have children until it opens.
  insert.item.cChildren = item.children_hint != 0 ? 1 : 0;
  item.tree_item = TreeView_InsertItem(tree_, &insert);
}

HRESULT console_session::insert_item(SCOPEDATAITEM* given) {
  auto parent = items_.find(given->relativeID);
  if (parent == items_.end()) return E_INVALIDARG;  // only children of a known item
  scope_item item;
  item.id = next_id_++;
  item.parent = given->relativeID;
  if (given->mask & SDI_PARAM) item.cookie = given->lParam;
  if (given->mask & SDI_IMAGE) item.image = given->nImage;
  if (given->mask & SDI_OPENIMAGE) item.open_image = given->nOpenImage;
  if (given->mask & SDI_CHILDREN) item.children_hint = given->cChildren;
  // A parent that said it had no children has nothing more to insert when
  // it opens: the snap-in fills it itself from now on.
  if (parent->second.children_hint == 0) parent->second.expanded = true;
  parent->second.children.push_back(item.id);
  scope_item& kept = items_[item.id] = item;
  if ((given->mask & SDI_STR) && given->displayname == MMC_CALLBACK)
    ask_display(kept);
  else if (given->mask & SDI_STR)
    kept.text = narrow_text(given->displayname);
  take_default_images(kept);
  add_to_tree(kept);
  given->ID = kept.id;
  log_callf("hbconsole.log", "InsertItem %ld under %ld \"%s\"", long(kept.id), long(kept.parent), kept.text.c_str());
  return S_OK;
}

void console_session::remove(HSCOPEITEM id) {
  auto it = items_.find(id);
  if (it == items_.end()) return;
  for (HSCOPEITEM child : std::vector<HSCOPEITEM>(it->second.children)) remove(child);
  if (id == selected_) leave_selection();
  items_.erase(id);
}

HRESULT console_session::delete_item(HSCOPEITEM id, bool delete_this) {
  auto it = items_.find(id);
  if (it == items_.end()) return E_INVALIDARG;
  deleting_ = true;
  for (HSCOPEITEM child : std::vector<HSCOPEITEM>(it->second.children)) {
    (void)TreeView_DeleteItem(tree_, items_[child].tree_item);
    remove(child);
  }
  it->second.children.clear();
  if (delete_this && id != root_) {
    auto& siblings = items_[it->second.parent].children;
    std::erase(siblings, id);
    (void)TreeView_DeleteItem(tree_, it->second.tree_item);
    remove(id);
  }
  deleting_ = false;
  return S_OK;
}

HRESULT console_session::set_item(SCOPEDATAITEM* given) {
  auto it = items_.find(given->ID);
  if (it == items_.end()) return E_INVALIDARG;
  scope_item& item = it->second;
  if (given->mask & SDI_IMAGE) {
    item.image = given->nImage;
    item.default_image = false;
  }
  if (given->mask & SDI_OPENIMAGE) item.open_image = given->nOpenImage;
  if ((given->mask & SDI_STR) && given->displayname == MMC_CALLBACK)
    ask_display(item);
  else if (given->mask & SDI_STR)
    item.text = narrow_text(given->displayname);
  take_default_images(item);
  TVITEMA tv{};
  tv.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  tv.hItem = item.tree_item;
  tv.pszText = item.text.data();
  tv.iImage = item.image;
  tv.iSelectedImage = item.open_image;
  (void)TreeView_SetItem(tree_, &tv);
  return S_OK;
}

HRESULT console_session::set_status_text(LPOLESTR text) {
  status_ = narrow_text(text);
  const std::vector<std::string> parts = status_parts();
  for (int part = 0; part < static_cast<int>(kStatusParts); ++part) {
    const char* shown = static_cast<size_t>(part) < parts.size() ? parts[static_cast<size_t>(part)].c_str() : "";
    SendMessageA(status_bar_, SB_SETTEXTA, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(shown));
  }
  return S_OK;
}

std::vector<std::string> console_session::status_parts() const {
  std::vector<std::string> parts(1);
  for (char c : status_) {
    if (c == '|' && parts.size() < kStatusParts) parts.emplace_back();
    else parts.back() += c;
  }
  return parts;
}

bool console_session::wait_until_ready(DWORD bound_ms) {
  auto busy = [this] {
    for (const std::string& part : status_parts())
      if (part.size() >= 3 && part.compare(part.size() - 3, 3, "...") == 0) return true;
    return false;
  };
  auto quiet = [this] { return status_.find_first_not_of('|') == std::string::npos; };
  const DWORD start = GetTickCount();
  for (;;) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));  // the caller's to take
        return false;
      }
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    const DWORD waited = GetTickCount() - start;
    // A view opens its content from its timers, which may not have run yet:
    // a status with no text yet is given a moment, in case the snap-in sets none.
    const bool says_nothing = quiet();
    if (says_nothing ? waited >= std::min(bound_ms, kQuietViewMs) : !busy()) return true;
    if (waited >= bound_ms) return false;
    const DWORD left = (says_nothing ? std::min(bound_ms, kQuietViewMs) : bound_ms) - waited;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, left, QS_ALLINPUT);
  }
}

void console_session::layout_status_parts() {
  RECT bar{};
  GetClientRect(status_bar_, &bar);
  // The snap-in's first part takes what the other two leave.
  const int right = bar.right;
  int edges[kStatusParts] = {std::max(0, right - 320), std::max(0, right - 120), -1};
  SendMessageA(status_bar_, SB_SETPARTS, kStatusParts, reinterpret_cast<LPARAM>(edges));
}

void console_session::take_default_images(scope_item& item) {
  if (item.image >= 0) {
    // Its own, or the console's it already wears.
  } else if (const int index = scope_images_->default_index(); index >= 0) {
    item.image = index;
    item.default_image = true;
    (void)TreeView_SetImageList(tree_, scope_images_->small_images(), TVSIL_NORMAL);
  }
  if (item.open_image < 0) item.open_image = item.image;
}

}  // namespace hb::host
