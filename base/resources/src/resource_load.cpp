// Reading the image's resource tree into resource objects.
#include "base/resources/resource_set.h"
#include "binary.h"

namespace {

constexpr DWORD subdirectory = 0x80000000u;

struct tree_entry {
  DWORD name;
  DWORD target;
};

// The entries of the directory at offset dir in the area; false when the
// directory does not lie inside the area.
bool read_directory(const resource_image& image, DWORD dir, std::vector<tree_entry>& entries) {
  entries.clear();
  hb_rc::byte_reader in(image.area(), image.area_size);
  in.seek(dir + 12);
  DWORD count = in.u16();
  count += in.u16();
  if (!in.ok() || in.left() / 8 < count) return false;
  for (DWORD i = 0; i < count; ++i) {
    DWORD name = in.u32();
    entries.push_back({name, in.u32()});
  }
  return true;
}

// A counted name of the resource tree (offset in the area).
std::optional<res_id> read_name(const resource_image& image, DWORD offset) {
  hb_rc::byte_reader in(image.area(), image.area_size);
  in.seek(offset);
  WORD length = in.u16();
  std::u16string text = in.counted(length);
  if (!in.ok()) return std::nullopt;
  return res_id::name(text);
}

_rc_data* make_object(WORD type, res_id id) {
  switch (type) {
    case hb_rc::rt_dialog: return new _dialog_data(std::move(id));
    case hb_rc::rt_string: return new _string_data(std::move(id));
    case hb_rc::rt_menu: return new _menu_data(std::move(id));
    default: return new _resource_data(std::move(id));
  }
}

}  // namespace

int _resource_set::load_type(const resource_image& image, DWORD type_dir, WORD type) {
  // A directory loaded again replaces the old one, whose objects leave the
  // type maps first.
  if (auto* old = directories.find(res_id(type))) {
    auto& items = old->value->items;
    for (auto* n = items.first(); n; n = items.next(n)) {
      dialogs.remove(n->key);
      string_blocks.remove(n->key);
      menus.remove(n->key);
    }
  }
  auto* directory = new _resource_directory(res_id(type));
  directories.insert(directory, directory->id);

  std::vector<tree_entry> resources, languages;
  if (!read_directory(image, type_dir, resources)) return 0;
  for (const tree_entry& r : resources) {
    if (!(r.target & subdirectory)) continue;
    if (!read_directory(image, r.target & ~subdirectory, languages) || languages.empty()) continue;
    // Only the first language version is kept.
    if (languages[0].target & subdirectory) continue;
    hb_rc::byte_reader entry(image.area(), image.area_size);
    entry.seek(languages[0].target);
    DWORD data_rva = entry.u32();
    DWORD data_size = entry.u32();
    if (!entry.ok()) continue;
    // Resource data lies inside the area.
    if (data_rva < image.area_rva || data_rva - image.area_rva > image.area_size ||
        data_size > image.area_size - (data_rva - image.area_rva))
      continue;

    std::optional<res_id> id;
    if (r.name & subdirectory) id = read_name(image, r.name & ~subdirectory);
    else if (r.name <= 0xFFFF) id = res_id(static_cast<WORD>(r.name));
    if (!id) continue;

    _rc_data* object = make_object(type, *id);
    if (!object->read(image.base + data_rva, data_size)) {
      _rc_data::free(object);
      continue;
    }
    // A type map must never keep a pointer to an object that the directory
    // replaces and destroys.
    if (type == hb_rc::rt_dialog) dialogs.remove(*id);
    if (type == hb_rc::rt_string) string_blocks.remove(*id);
    if (type == hb_rc::rt_menu) menus.remove(*id);
    directory->items.insert(object, *id);
    if (type == hb_rc::rt_dialog) dialogs.insert(static_cast<_dialog_data*>(object), *id);
    if (type == hb_rc::rt_string) string_blocks.insert(static_cast<_string_data*>(object), *id);
    if (type == hb_rc::rt_menu) menus.insert(static_cast<_menu_data*>(object), *id);
  }
  return 0;
}

void _resource_set::load_image(const resource_image& image) {
  if (!image.has_area()) return;
  std::vector<tree_entry> types;
  if (!read_directory(image, 0, types)) return;
  for (const tree_entry& t : types) {
    // Types with names are not loaded.
    if (!(t.target & subdirectory) || (t.name & subdirectory) || t.name > 0xFFFF) continue;
    // A type already loaded keeps its first directory.
    if (directories.find(res_id(static_cast<WORD>(t.name)))) continue;
    load_type(image, t.target & ~subdirectory, static_cast<WORD>(t.name));
  }
}

void _resource_set::set_language(const char* language) {
  size_t n = 0;
  for (; language && language[n] && n < max_language; ++n) language_[n] = language[n];
  language_[n] = 0;
}

bool _resource_set::load(const resource_image& image, image_memory& memory, const char* language,
                         script_reader* script) {
  set_language(language);
  load_image(image);
  if (script) apply_script(*script);
  expand_all_macros();
  BYTE* rebuilt = rebuild_module_resources(image, memory);
  clear();
  return rebuilt != nullptr;
}

void _resource_set::clear() {
  dialogs.clear();
  menus.clear();
  string_blocks.clear();
  directories.clear_and_free();
  macros.clear_and_free();
  properties.clear_and_free();
}

void _resource_set::set_property(const char* name, const char* value) {
  if (!name) return;
  if (auto* n = properties.find(name)) {
    n->value->value = value ? value : "";
    return;
  }
  // The node's key points into the property's own name.
  auto* property = new _property(name, value ? value : "");
  properties.insert(property, property->name.c_str());
}

const char* _resource_set::property(const char* name) const {
  if (!name) return nullptr;
  auto* n = properties.find(name);
  return n ? n->value->value.c_str() : nullptr;
}

void _resource_set::free_overflow() {
  if (overflow_ && overflow_owner_) overflow_owner_->release(overflow_);
  overflow_ = nullptr;
  overflow_size_ = 0;
  overflow_owner_ = nullptr;
}

_resource_set::~_resource_set() {
  clear();
  free_overflow();
}
