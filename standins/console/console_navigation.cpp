// Opening and selecting scope items as the console does: the notifications
// to the snap-in, the result pane's control, and reading the tree and panes.
#include <sstream>

#include <commctrl.h>

#include "call_log.h"
#include "console_session.h"

namespace hb::host {

// Opens and selects a snap-in's scope items and finds them by path. open_item sends MMCN_EXPAND
// for an item and expand also opens its tree node. select leaves the old item, then show_result
// asks for the new one's view, hosts a control if the view names a class id, and sends MMCN_SHOW.
// find walks the children already in items_, while reach expands each level first, so that the
// snap-in can add them.
HRESULT console_session::open_item(HSCOPEITEM id) {
  auto it = items_.find(id);
  if (it == items_.end() || !data_) return E_INVALIDARG;
  if (it->second.expanded) return S_OK;  // the snap-in is told the first time only
  // Set before the notification, so a snap-in that expands the same item from inside it gets S_OK
  // and no second MMCN_EXPAND.
  it->second.expanded = true;
  IDataObject* object = nullptr;
  HRESULT hr = scope_data_object(it->second, &object);
  if (FAILED(hr)) return hr;
  data_->Notify(object, MMCN_EXPAND, TRUE, id);
  object->Release();
  return S_OK;
}

// For an item already opened, open_item returns S_OK at once and only the tree node is opened.
HRESULT console_session::expand(HSCOPEITEM id) {
  HRESULT hr = open_item(id);
  if (FAILED(hr)) return hr;
  auto again = items_.find(id);  // the snap-in may have changed the tree
  if (again != items_.end()) (void)TreeView_Expand(tree_, again->second.tree_item, TVE_EXPAND);
  return S_OK;
}

// The old item's control goes, and the snap-in hears that its view is hidden.
void console_session::leave_selection() {
  if (!selected_) return;
  HSCOPEITEM old = selected_;
  // Cleared before the calls out, so a nested call to leave_selection finds nothing left to do.
  selected_ = 0;
  host_->close();
  // The item may have been deleted while selected; then there is nothing to make a data object
  // from and no notification goes out.
  auto it = items_.find(old);
  if (it == items_.end() || !component_) return;
  IDataObject* object = nullptr;
  if (SUCCEEDED(result_data_object(it->second, &object))) {
    component_->Notify(object, MMCN_SHOW, 0, old);
    object->Release();
  }
}

// Selecting the same object again returns S_OK and leaves the pane alone. If either data object
// cannot be had, the two count as different and the pane is built anew.
HRESULT console_session::select(HSCOPEITEM id) {
  auto it = items_.find(id);
  if (it == items_.end() || !component_) return E_INVALIDARG;
  if (selected_) {
    // The console asks the snap-in whether the two are the same object.
    IDataObject *now = nullptr, *next = nullptr;
    bool same = false;
    if (SUCCEEDED(result_data_object(items_[selected_], &now)) &&
        SUCCEEDED(result_data_object(it->second, &next)))
      same = component_->CompareObjects(now, next) == S_OK;
    if (now) now->Release();
    if (next) next->Release();
    if (same) return S_OK;
  }
  leave_selection();
  selected_ = id;
  (void)TreeView_Select(tree_, it->second.tree_item, TVGN_CARET);
  return show_result(it->second);
}

// The snap-in is called in this order: MMCN_ADD_IMAGES while images_added_ is false,
// GetResultViewType, MMCN_INITOCX if a control was hosted, then MMCN_SHOW. A control that cannot
// be hosted is logged, and the item is still shown with S_OK.
HRESULT console_session::show_result(scope_item& item) {
  IDataObject* object = nullptr;
  HRESULT hr = result_data_object(item, &object);
  if (FAILED(hr)) return hr;
  if (!images_added_) {
    images_added_ = true;
    component_->Notify(object, MMCN_ADD_IMAGES, reinterpret_cast<LPARAM>(static_cast<IImageList*>(result_images_)),
                       item.id);
  }
  LPOLESTR view = nullptr;
  long options = 0;
  component_->GetResultViewType(item.cookie, &view, &options);
  CLSID control{};
  // A class id string begins with a brace; another view, or none, hosts no control.
  if (view && view[0] == u'{' && SUCCEEDED(CLSIDFromString(view, &control))) {
    // A new control for each item: the old one was closed when it was left.
    hr = host_->create(control);
    if (SUCCEEDED(hr)) hr = host_->activate();
    if (SUCCEEDED(hr)) hr = host_->resize();
    if (SUCCEEDED(hr))
      component_->Notify(object, MMCN_INITOCX, 0, reinterpret_cast<LPARAM>(host_->control()));
    else
      log_callf("hbconsole.log", "control for %ld not hosted (0x%08X)", long(item.id), unsigned(hr));
  }
  CoTaskMemFree(view);
  component_->Notify(object, MMCN_SHOW, 1, item.id);
  object->Release();
  return S_OK;
}

// Empty parts drop out, so "/A//B/" gives A and B. Under a root shown as "Root", "Root/A" and "A"
// are the same path, and a child that is itself called "Root" is named by "Root/Root".
std::vector<std::string> console_session::path_parts(const std::string& path) const {
  std::vector<std::string> parts;
  std::stringstream in(path);
  for (std::string part; std::getline(in, part, '/');)
    if (!part.empty()) parts.push_back(part);
  // The root may be named by its text, as the tree shows it.
  if (!parts.empty() && root_ && parts.front() == items_.at(root_).text) parts.erase(parts.begin());
  return parts;
}

HSCOPEITEM console_session::find(const std::string& path) const {
  if (!root_) return 0;
  HSCOPEITEM at = root_;
  for (const std::string& part : path_parts(path)) {
    HSCOPEITEM found = 0;
    // The loop runs to the end, so among children with the same text the last one is taken.
    for (HSCOPEITEM child : items_.at(at).children)
      if (items_.at(child).text == part) found = child;
    if (!found) return 0;
    at = found;
  }
  return at;
}

HSCOPEITEM console_session::reach(const std::string& path) {
  if (!root_) return 0;
  HSCOPEITEM at = root_;
  for (const std::string& part : path_parts(path)) {
    // The snap-in may delete the item while it is being expanded, and at() would throw for a
    // missing id.
    if (FAILED(expand(at)) || !items_.count(at)) return 0;
    HSCOPEITEM found = 0;
    for (HSCOPEITEM child : items_.at(at).children)
      if (items_.at(child).text == part) found = child;
    if (!found) return 0;
    at = found;
  }
  return at;
}

// Two spaces a level: a child of the root with images 1 and 2 gives "  Name [1,2]".
void console_session::tree_lines_of(HSCOPEITEM id, int depth, std::vector<std::string>& lines) const {
  const scope_item& item = items_.at(id);
  lines.push_back(std::string(size_t(depth) * 2, ' ') + item.text + " [" + std::to_string(item.image) + "," +
                  std::to_string(item.open_image) + "]");
  for (HSCOPEITEM child : item.children) tree_lines_of(child, depth + 1, lines);
}

std::vector<std::string> console_session::tree_lines() const {
  std::vector<std::string> lines;
  if (root_) tree_lines_of(root_, 0, lines);
  return lines;
}

namespace {
// Depth first, each window before its own children. A window without text still adds an empty
// entry, and a text is cut at 255 characters.
void texts_under(HWND parent, std::vector<std::string>& texts) {
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    char text[256] = {};
    GetWindowTextA(child, text, sizeof text);
    texts.emplace_back(text);
    texts_under(child, texts);
  }
}
}  // namespace

std::vector<std::string> console_session::pane_texts() const {
  std::vector<std::string> texts;
  texts_under(pane_, texts);
  return texts;
}

}  // namespace hb::host
