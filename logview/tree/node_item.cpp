// A node of the tree of log views: its keys, its texts and icons for the host, its view, its requests.
#include "tree/node_item.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/ini.h"
#include "icons/icon_grabber.h"
#include "module/log_module.h"
#include "module/resource_ids.h"
#include "view/ax_ctrl.h"
#include "util/log_util.h"

namespace {

// Keeps one node of the tree, with its section in the ini file, its texts and icons, its children
// and its view. Loading takes the section name set beforehand and fills in the display text and
// images, writing most keys back as they were read. Requests to add, rename, remove, select or
// describe go to the console component when there is one, and otherwise to the host as
// notifications with a record. A parent owns its children through the references in its list, and
// a node owns its view and its icon handles.
constexpr DWORD kViewStyle = 0x50000400;
// Size in bytes of the text block handed to the host, including the two zeros that end it.
constexpr size_t kDescriptionBuffer = 1024;

// Copies text into a buffer of size bytes, always terminated inside it.
void copy_cut(char* buffer, uint32_t size, const char* text) {
  // A size of 0 must stop here, because size - 1 would wrap round to a huge count.
  if (!buffer || size == 0) return;
  size_t n = std::min<size_t>(std::strlen(text), size - 1);
  std::memcpy(buffer, text, n);
  buffer[n] = '\0';
}

// The length -1 makes both calls count the terminator, so n is one more than the text and is cut
// off at the end. Null, empty or unconvertible text gives an empty string.
std::string to_ansi(BSTR text) {
  if (!text || !*text) return std::string();
  int n = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, text, -1, out.data(), n, nullptr, nullptr);
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

// The result is a new BSTR that the caller must free. If the conversion fails, the vector still
// holds one zero, so the result is an empty string.
BSTR to_bstr(const char* text) {
  int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  std::vector<OLECHAR> wide(static_cast<size_t>(n > 0 ? n : 1), 0);
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), n);
  return SysAllocString(wide.data());
}

// The copy is a handle of its own, which its receiver must destroy; no icon gives null.
HICON copy_of(HICON icon) {
  return icon ? CopyIcon(icon) : nullptr;
}

// Reads a key into size bytes and writes what was read back, so that every
// node section names it in the form it is read in. A key the file already
// holds as read is left alone: writing it would change nothing.
std::string read_back(const char* section, const char* key, const char* def, DWORD size, const char* ini,
                      const node_key_source* keys) {
  // Both sources obey the same limit: a value from keys is cut to size - 1 characters, as the API
  // does with its buffer. A cut value no longer equals what the file holds, so it loses its
  // as-stored mark and is written.
  std::string value;
  bool as_stored = false;
  if (keys) {
    if (!keys->value(section, key, value, &as_stored)) value = def;
    if (value.size() > size - 1) {
      value.resize(size - 1);
      as_stored = false;
    }
  } else {
    std::vector<char> buffer(size, '\0');
    GetPrivateProfileStringA(section, key, def, buffer.data(), size, ini);
    value = buffer.data();
  }
  if (!as_stored) WritePrivateProfileStringA(section, key, value.c_str(), ini);
  return value;
}

// Accepts yes, y and true in any case, and 1; a missing key counts as no. Unlike read_back it
// writes nothing to the file.
bool read_flag(const char* section, const char* key, const char* ini, const node_key_source* keys) {
  std::string value;
  if (keys) {
    if (!keys->value(section, key, value)) value.clear();
  } else {
    char buffer[20] = {};
    GetPrivateProfileStringA(section, key, "", buffer, sizeof buffer, ini);
    value = buffer;
  }
  // Matches the 20-byte buffer of the other branch, so both sources judge the same characters.
  value = value.substr(0, 19);
  return _stricmp(value.c_str(), "yes") == 0 || _stricmp(value.c_str(), "y") == 0 ||
         _stricmp(value.c_str(), "true") == 0 || value == "1";
}

}  // namespace

node_item::node_item(node_item* parent_node) : parent(parent_node) {
  CoCreateGuid(&identity);
}

node_item::~node_item() {
  // The list holds a reference to each child, which is given back here.
  for (node_item* child : children) child->com_unknown::release();
  children.clear();
  if (component_) component_->Release();
  if (icon) DestroyIcon(icon);
  if (second_icon) DestroyIcon(second_icon);
  destroy_view();
  // destroy_view returns at once when there is no view, so an interface held without one is
  // released here.
  if (view_interface) view_interface->Release();
}

IUnknown* node_item::find_interface(REFIID iid) {
  if (iid == IID_INodeItem) return static_cast<INodeItem*>(this);
  return com_unknown::find_interface(iid);
}

// A name that does not fit with its terminator is refused, not cut, since a shortened name would
// address a different section. The old name then stays.
bool node_item::set_section_name(const char* name) {
  if (!name || std::strlen(name) >= sizeof section_name) return false;
  std::strcpy(section_name, name);
  return true;
}

void node_item::load_from_ini(const icon_grabber* icons, const node_key_source* keys) {
  const char* ini = get_log_ini_path();
  if (!section_name[0] || !ini) return;
  // Read first, because it decides where the images come from and whether the icon keys are used.
  bool filter = read_flag(section_name, "IsFilter", ini, keys);
  if (filter) {
    image_index = 0;
    open_image_index = 1;
    // Called twice so that each field has its own handle: both are destroyed separately, and a
    // shared one would be destroyed twice.
    auto load = [] {
      return static_cast<HICON>(
          LoadImageA(get_resource_instance(), MAKEINTRESOURCEA(IDI_FILTER), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
    };
    if (icon) DestroyIcon(icon);
    if (second_icon) DestroyIcon(second_icon);
    icon = load();
    second_icon = load();
  }
  // The section name is the default, so a node without a DisplayName shows its section and gets
  // that name written to the file.
  copy_cut(display_text, sizeof display_text, read_back(section_name, "DisplayName", section_name, 256, ini, keys).c_str());
  if (filter) return;
  char path[MAX_PATH];
  int index = 0;
  std::string spec = read_back(section_name, "Icon", "", 520, ini, keys);
  // The key has already been read and written back by now; without an icon list, as when add_child
  // loads a node, only the images stay unchanged.
  if (parse_icon_spec(spec.c_str(), path, &index) && icons) {
    icons->find_positions(path, index, &image_index, nullptr);
    HICON small = nullptr, large = nullptr;
    icons->find_icons(path, index, &small, &large);
    // Copies of the list's handles: the list and the node each free their own.
    if (icon) DestroyIcon(icon);
    if (second_icon) DestroyIcon(second_icon);
    icon = copy_of(small);
    second_icon = copy_of(large);
  }
  // Changes only the list position of the open image; the two handles kept by the node come from
  // the Icon key.
  spec = read_back(section_name, "OpenIcon", "", 520, ini, keys);
  if (parse_icon_spec(spec.c_str(), path, &index) && icons) icons->find_positions(path, index, &open_image_index, nullptr);
}

// Fills only the fields named in the mask. The icons are copies that the receiver must destroy, so
// the node's own handles stay valid.
bool node_item::get_item_info(plugin_item_info* info) const {
  if (!info) return false;
  if (info->mask & item_info_mask::display_text) copy_cut(info->display_text, info->display_text_size, display_text);
  if (info->mask & item_info_mask::key_name) copy_cut(info->key_name, info->key_name_size, section_name);
  if (info->mask & item_info_mask::icon) info->icon = copy_of(icon);
  if (info->mask & item_info_mask::second_icon) info->second_icon = copy_of(second_icon);
  // The conditional binds more loosely than the bitwise or, so 0x3000 is added only for a node
  // without a parent.
  if (info->mask & item_info_mask::state) info->state = parent ? item_state_has_view : 0x3000 | item_state_has_view;
  return true;
}

void node_item::destroy_view() {
  if (!view) return;
  // The window goes while the node still holds its references, so the view object exists for
  // whatever runs during the call. The pointers are cleared to let the function be called again.
  if (view->window) DestroyWindow(view->window);
  if (view_interface) view_interface->Release();
  view_interface = nullptr;
  view->com_unknown::release();
  view = nullptr;
}

BOOL node_item::create_window(plugin_window_create_info* info, HWND* out) {
  // A node has at most one view, so the old one goes first, even if the call then fails for lack
  // of info.
  destroy_view();
  if (!info) return FALSE;
  view = static_cast<ax_ctrl*>(create_ax_ctrl());
  if (!view) return FALSE;
  // The view finds its node already set while it builds itself.
  view->set_node(get_self());
  view->create_ex(kViewStyle, info->position, nullptr, info->parent, reinterpret_cast<HMENU>(intptr_t{-1}), nullptr,
                  WS_EX_CONTROLPARENT);
  BSTR section = to_bstr(section_name);
  view->create_view(section);
  SysFreeString(section);
  if (out) *out = view->window;
  void* answer = nullptr;
  // The query yields a second reference beside the one in view; destroy_view gives back both.
  if (view->com_unknown::query_interface(IID_ISnapinAXCtrl, &answer) == S_OK) {
    view_interface = static_cast<ISnapinAXCtrl*>(answer);
  } else {
    view_interface = nullptr;
  }
  host_node_id = info->host_node_id;
  return view->window != nullptr;
}

// Does not test host_, so callers must have done so. The record lives on the stack and is valid
// only during the call.
void node_item::notify(int code, node_item* node) {
  node_record record;
  record.owner = owner_;
  record.node = reinterpret_cast<void*>(node->handle());
  host_->notify(plugin_command_set, code, &record, node_record_type);
}

int node_item::add_child(BSTR section) {
  if (!section) return 1;
  // The component arrives with a reference, which every path below has to release.
  ISnapinComponent* console = console_component();
  std::string name = to_ansi(section);
  // The node keeps its section name in a field of 128 bytes.
  if ((!console && !host_) || name.size() >= sizeof section_name) {
    if (console) console->Release();
    return 1;
  }
  auto* child = new node_item(this);
  children.push_back(child);
  child->attach(host_, owner_);
  child->set_component(component_);
  child->set_section_name(name.c_str());
  child->load_from_ini(nullptr);
  if (console) {
    // The request first carries this node's id as the place to insert. The id returned for the
    // child is stored in it and then put into the same request to select it; a failed insert skips
    // the selection.
    scope_request request;
    request.scope_id = host_node_id;
    request.node = child;
    int result = console->insert_scope_item(nullptr, &request);
    if (SUCCEEDED(result)) {
      child->host_node_id = request.new_scope_id;
      request.scope_id = request.new_scope_id;
      result = console->select_scope_item(&request);
    }
    console->Release();
    return result;
  }
  notify(node_notify::add, child);
  notify(node_notify::select, child);
  return 0;
}

int node_item::rename(BSTR text) {
  std::string name = to_ansi(text);
  // A name too long for the field is not cut; the old text stays.
  if (name.size() < sizeof display_text) std::strcpy(display_text, name.c_str());
  if (ISnapinComponent* console = console_component()) {
    scope_request request;
    request.scope_id = host_node_id;
    console->set_scope_item_text(&request, nullptr);
    console->Release();
    return 1;
  }
  if (!host_) return 1;
  notify(node_notify::refresh_text, this);
  return 0;
}

int node_item::remove() {
  if (!parent) return 1;
  ISnapinComponent* console = console_component();
  auto& siblings = parent->children;
  auto at = std::find(siblings.begin(), siblings.end(), this);
  // All refusals come before the list is touched, so a refused request leaves the tree unchanged.
  if ((!console && !host_) || at == siblings.end()) {
    if (console) console->Release();
    return 1;
  }
  siblings.erase(at);
  if (console) {
    scope_request request;
    request.scope_id = host_node_id;
    console->delete_scope_item(&request);
    console->Release();
  } else {
    notify(node_notify::remove, this);
  }
  // Gives back the reference the parent's list held. It comes last because it can delete this
  // node, which the host must still be able to read while it is told.
  com_unknown::release();
  return 0;
}

int node_item::select_child(int index) {
  if (ISnapinComponent* console = console_component()) {
    const int result = console->select_child_scope_item(index);
    console->Release();
    return result;
  }
  if (!host_) return 0;
  // Only the host path checks the index against children; the console receives it as given.
  if (index < 0 || static_cast<size_t>(index) >= children.size()) return 1;
  notify(node_notify::select, children[static_cast<size_t>(index)]);
  return 0;
}

int node_item::set_description(BSTR texts, HICON status_icon) {
  if (ISnapinComponent* console = console_component()) {
    // The console's status bar takes the texts as they are; it shows no icon.
    const int result = console->set_status_text(texts);
    console->Release();
    return result;
  }
  if (!host_) return 1;
  char buffer[kDescriptionBuffer] = {};
  // Room is kept for the empty string that closes the list.
  std::string text = to_ansi(texts);
  // At most 1022 bytes are copied into the zeroed buffer, leaving two zeros. "a|b" becomes a,
  // zero, b, zero, zero: two strings and the empty one that ends the list.
  size_t n = std::min(text.size(), kDescriptionBuffer - 2);
  std::memcpy(buffer, text.data(), n);
  std::replace(buffer, buffer + n, '|', '\0');
  description_record record;
  record.texts = buffer;
  record.icon = status_icon;
  host_->notify(plugin_command_set, node_notify::description, &record, description_record_type);
  return 0;
}

int node_item::get_parent_section(BSTR* result) {
  if (!result) return E_POINTER;
  // A root node returns 1 and leaves the result untouched; otherwise the caller receives a new
  // BSTR to free.
  if (!parent) return 1;
  *result = to_bstr(parent->section_name);
  return 0;
}
