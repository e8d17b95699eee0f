// The map in which a field that draws icons remembers, per key (a value or
// the name that chose the icon), the index of the icon it added to the
// grid's image list; -1 records that the key has no icon. The map lives as
// long as its field and is never cleared.
#pragma once

#include <cstdint>

#include <commctrl.h>
#include <windows.h>

#include "base/tree.h"

template <class K, auto Cmp>
class icon_index_map {
 public:
  // The stored index for key; false when the key has none stored.
  bool find(const K& key, int32_t* index) const {
    auto* node = map_.find(key);
    if (!node) return false;
    *index = node->value;
    return true;
  }
  void store(const K& key, int32_t index) { map_.insert(index, key); }
  int32_t count() const { return map_.count; }

 private:
  _list_map_t<int32_t, K, Cmp> map_;
};

// Appends an icon to an image list; its index, -1 when it cannot.
inline int32_t add_icon(HIMAGELIST images, HICON icon) {
  if (!images || !icon) return -1;
  return ImageList_ReplaceIcon(images, -1, icon);
}
