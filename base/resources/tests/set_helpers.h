// Filling a resource set directly, as loading an image would.
#pragma once

#include "base/resources/resource_set.h"
#include "bytes.h"

inline _resource_directory* directory_of(_resource_set& set, WORD type) {
  if (auto* n = set.directories.find(res_id(type))) return n->value;
  auto* dir = new _resource_directory(res_id(type));
  set.directories.insert(dir, dir->id);
  return dir;
}

template <class T>
T* add_resource(_resource_set& set, WORD type, WORD id, const bytes& form) {
  auto* object = new T(res_id(id));
  if (!object->read(form.data(), DWORD(form.size()))) {
    delete object;
    return nullptr;
  }
  directory_of(set, type)->items.insert(object, object->id);
  if constexpr (std::is_same_v<T, _string_data>) set.string_blocks.insert(object, object->id);
  if constexpr (std::is_same_v<T, _dialog_data>) set.dialogs.insert(object, object->id);
  if constexpr (std::is_same_v<T, _menu_data>) set.menus.insert(object, object->id);
  return object;
}

inline bytes string_block_form(const std::vector<std::u16string>& strings) {
  bytes b;
  for (size_t i = 0; i < 16; ++i) {
    const std::u16string s = i < strings.size() ? strings[i] : u"";
    b.u16(uint16_t(s.size())).chars(s);
  }
  return b;
}

// The text of a script file: every line ends with CR LF.
inline std::u16string script(std::initializer_list<std::u16string> lines) {
  std::u16string text;
  for (const auto& line : lines) text += line + u"\r\n";
  return text;
}
