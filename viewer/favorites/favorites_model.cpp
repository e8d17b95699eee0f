// The favorites tree read from and written to "favorites.ini", and its searches.
#include <strings.h>

#include <algorithm>
#include <unordered_set>

#include "favorites/favorite_item.h"
#include "favorites/favorites_strings.h"

namespace {

// Keeps a tree of favorites in memory and mirrors it in profile sections: an item's section is
// named by its id, and "Childs" lists the ids of its children in order. create makes a fresh root
// and load_below fills it recursively, while save_item and erase_item walk the tree with the
// children handled before their parent. Until create has run, root_ is null; save and erase then
// return false and both searches find nothing. The pointers the searches return point into the
// tree, so they die when create builds a new one.
constexpr DWORD kValueSize = 1024;

// A missing file, section or key yields the fallback. The buffer holds 1023 characters and the end
// mark, and a longer value is cut to fit.
std::string read_value(const std::string& section, const char* key, const char* fallback,
                       const std::string& file) {
  char value[kValueSize] = {};
  GetPrivateProfileStringA(section.c_str(), key, fallback, value, kValueSize, file.c_str());
  return value;
}

std::string trim_blanks(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Blank entries are dropped: "a, ,b" gives "a" and "b". For "a, b" the first comma is at 1, the
// next search starts at 2 and runs to the end at 4, and start becomes 5, which ends the loop.
std::vector<std::string> split_childs(const std::string& value) {
  std::vector<std::string> ids;
  size_t start = 0;
  while (start <= value.size()) {
    size_t comma = value.find(',', start);
    if (comma == std::string::npos) comma = value.size();
    std::string id = trim_blanks(value.substr(start, comma - start));
    if (!id.empty()) ids.push_back(std::move(id));
    start = comma + 1;
  }
  return ids;
}

std::string lower_case(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

bool same_without_case(const std::string& a, const std::string& b) {
  return strcasecmp(a.c_str(), b.c_str()) == 0;
}

// A parent is tested before its children and the children in their order, so of several matches
// the first in that order wins.
template <typename Match>
favorite_item* find_depth_first(favorite_item* item, const Match& match) {
  if (!item) return nullptr;
  if (match(*item)) return item;
  for (auto& child : item->children)
    if (favorite_item* found = find_depth_first(child.get(), match)) return found;
  return nullptr;
}

}  // namespace

favorites_model::favorites_model(std::string ini_path) : ini_path_(std::move(ini_path)) {}

std::string favorites_model::ini_path() const {
  return ini_path_.empty() ? get_favorites_ini_path() : ini_path_;
}

bool favorites_model::create() {
  root_ = std::make_unique<favorite_item>();
  root_->id = root_id;
  // Loading comes first because load_below sets the caption and folder flag from the file; the
  // assignments after it override both, so the root is a folder with the program's own caption
  // whatever the file holds.
  load(*root_);
  root_->caption = favorites_string(favorites_string_id::root_caption);
  root_->folder = true;
  return true;
}

bool favorites_model::load(favorite_item& item) {
  std::unordered_set<std::string> seen;
  return load_below(item, seen, 0);
}

bool favorites_model::load_below(favorite_item& item, std::unordered_set<std::string>& seen, int depth) {
  if (item.id.empty()) return false;
  // Profile sections are found without regard to case, so ids are kept that way:
  // an id read once is never read again, which ends a cyclic "Childs" chain.
  seen.insert(lower_case(item.id));
  const std::string file = ini_path();
  item.caption = read_value(item.id, "Caption", "", file);
  item.folder = read_value(item.id, "Folder", "", file) == "1";
  item.link_path = read_value(item.id, "LinkPath", "", file);
  item.expand = read_value(item.id, "Expand", "1", file) == "1";
  // A file may nest folders without end; those below the deepest level are
  // not read, so that every walk over the tree stays within the stack.
  if (depth >= max_depth) return true;
  for (std::string& child_id : split_childs(read_value(item.id, "Childs", "", file))) {
    // The set spans the whole load, so an id listed twice or under two folders stays at the place
    // that reaches it first; "A" and "a" count as the same id.
    if (seen.contains(lower_case(child_id))) continue;
    auto child = std::make_unique<favorite_item>();
    child->id = std::move(child_id);
    // The reference is taken before the move, which leaves child null while the item itself stays
    // at its heap address.
    favorite_item& added = *child;
    item.add_child(std::move(child));
    load_below(added, seen, depth + 1);
  }
  return true;
}

bool favorites_model::save(bool with_expand) {
  return root_ && save_item(*root_, with_expand);
}

bool favorites_model::save_item(const favorite_item& item, bool with_expand) const {
  if (item.id.empty()) return false;
  bool ok = true;
  std::string childs;
  for (const auto& child : item.children) {
    // The call stands to the left of && so that one failed write does not keep later siblings from
    // being saved.
    ok = save_item(*child, with_expand) && ok;
    if (!childs.empty()) childs += ", ";
    childs += child->id;
  }
  const std::string path = ini_path();
  const char* file = path.c_str();
  const char* section = item.id.c_str();
  ok = WritePrivateProfileStringA(section, "Caption", item.caption.c_str(), file) && ok;
  ok = WritePrivateProfileStringA(section, "Folder", item.folder ? "1" : "0", file) && ok;
  if (!item.link_path.empty())
    ok = WritePrivateProfileStringA(section, "LinkPath", item.link_path.c_str(), file) && ok;
  // Without with_expand, an "Expand" value already in the file stays as it is; a section that has
  // none is read as expanded, because load_below falls back to "1".
  if (with_expand)
    ok = WritePrivateProfileStringA(section, "Expand", item.expand ? "1" : "0", file) && ok;
  if (!childs.empty())
    ok = WritePrivateProfileStringA(section, "Childs", childs.c_str(), file) && ok;
  return ok;
}

bool favorites_model::erase() {
  return root_ && erase_item(*root_);
}

bool favorites_model::erase_item(const favorite_item& item) const {
  for (const auto& child : item.children) erase_item(*child);
  // A null key name makes the profile call delete the whole section.
  return WritePrivateProfileStringA(item.id.c_str(), nullptr, nullptr, ini_path().c_str());
}

favorite_item* favorites_model::find_by_menu_id(int id) const {
  return find_depth_first(root_.get(), [id](const favorite_item& item) { return item.menu_id == id; });
}

// Ignores case as the profile sections do, so "F1" finds an item whose id is "f1".
favorite_item* favorites_model::find_by_id(const std::string& id) const {
  return find_depth_first(root_.get(),
                          [&id](const favorite_item& item) { return same_without_case(item.id, id); });
}
