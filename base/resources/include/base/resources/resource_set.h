// A module's resources while it translates them at load: every resource of
// the image as an object, the macros of "rc_macro.lst", and the block that
// holds the resources that no longer fit into the image's own area.
#pragma once

#include <string>
#include <string_view>

#include "base/compare.h"
#include "base/resources/dialog_data.h"
#include "base/resources/menu_data.h"
#include "base/resources/rc_data.h"
#include "base/resources/resource_image.h"
#include "base/resources/script_reader.h"
#include "base/resources/string_data.h"

struct _macro {
  _macro(std::u16string name, std::u16string value) : name(std::move(name)), value(std::move(value)) {}
  static void free(_macro* macro) { delete macro; }
  std::u16string name;
  std::u16string value;
};

// A name = value property of the set; modules set "build" before loading.
struct _property {
  _property(std::string name, std::string value) : name(std::move(name)), value(std::move(value)) {}
  static void free(_property* property) { delete property; }
  std::string name;
  std::string value;
};

namespace hb_rc {
constexpr WORD rt_menu = 4;
constexpr WORD rt_dialog = 5;
constexpr WORD rt_string = 6;
constexpr WORD rt_version = 16;
}  // namespace hb_rc

class _resource_set {
 public:
  // Bounds of the expansion of one text, so that macros that refer to one
  // another in a cycle still end.
  static constexpr int max_macro_replacements = 256;
  static constexpr size_t max_expanded_length = 16384;
  static constexpr size_t max_language = 9;

  _resource_set() = default;
  _resource_set(const _resource_set&) = delete;
  _resource_set& operator=(const _resource_set&) = delete;
  ~_resource_set();

  // Copies name = value into the properties; names are compared without
  // case and an equal name replaces the earlier value. Null names are
  // ignored, a null value is empty.
  void set_property(const char* name, const char* value);
  // The value of a property, or null.
  const char* property(const char* name) const;

  // Reads "rc_macro.lst": the "macros" section, then the language's
  // section (else "en"). 0, or -1/-2/-3 when the file cannot be opened,
  // mapped or viewed.
  int load_macros(const char* path, const char* language);
  void read_macros(script_reader& reader, const char* language);
  // Applies a resource script to the loaded resources; same results.
  int parse_script(const char* path);
  void apply_script(script_reader& reader);

  void expand_all_macros();
  void expand_macros(std::u16string& text) const;

  // Text setters of the script: 0, -1 no such dialog (no matching item for
  // menus), -2 no such menu.
  int set_dialog_caption(const res_id& dialog, std::u16string_view text);
  int set_dialog_item_text(const res_id& dialog, DWORD control, std::u16string_view text, int index);
  int set_menu_item_text(const res_id& menu, WORD command, std::u16string_view text);
  int set_popup_text(const res_id& menu, WORD command, std::u16string_view text);
  // Sets one string of an existing block; false when the block is missing
  // or the text does not take the original's printf arguments.
  bool set_string(DWORD string_id, std::u16string_view text);

  // Loads every resource of one type from the image's resource tree;
  // type_dir is the offset of the type's directory in the area.
  int load_type(const resource_image& image, DWORD type_dir, WORD type);
  // Loads the image's numbered types.
  void load_image(const resource_image& image);

  // Loads, translates and rewrites a module's resources.
  bool load(HINSTANCE instance, const char* language);
  // The same over an image view; script may be null.
  bool load(const resource_image& image, image_memory& memory, const char* language, script_reader* script);
  // The rewrite alone: base, or null when the image has no resource area or
  // its resources cannot be placed (the image is then left untouched).
  BYTE* rebuild_module_resources(HINSTANCE instance);
  BYTE* rebuild_module_resources(const resource_image& image, image_memory& memory);

  // Empties the maps (the type maps first, then the directories that own
  // the objects, then the macros and the properties); the overflow block
  // stays.
  void clear();

  const char* language() const { return language_; }
  const void* overflow_block() const { return overflow_; }
  size_t overflow_size() const { return overflow_size_; }

  _list_map_t<_resource_directory*, res_id, _res_cmp_id, &_rc_data::free> directories;
  _list_map_t<_macro*, const WCHAR*, cmp_wchar_nocase, &_macro::free> macros;
  _list_map_t<_property*, const char*, cmp_string_nocase, &_property::free> properties;
  _list_map_t<_string_data*, res_id, _res_cmp_id> string_blocks;
  _list_map_t<_menu_data*, res_id, _res_cmp_id> menus;
  _list_map_t<_dialog_data*, res_id, _res_cmp_id> dialogs;

 private:
  void add_macro(std::u16string name, std::u16string value);
  void set_language(const char* language);
  void free_overflow();

  void* overflow_ = nullptr;
  size_t overflow_size_ = 0;
  image_memory* overflow_owner_ = nullptr;
  char language_[max_language + 1] = {};
};
