// The tree view's item store: items live in chunks of adjacent slots, so a
// run of inserts lies in memory in the order the sibling links walk it, and
// a handle from outside is checked against the chunks before it is used.
// Used by the tree view's parts only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "win/types.h"

namespace hb::cc::tv {

// One item. Siblings form a doubly linked list under their parent, so an
// item goes in or out in constant time wherever it is.
struct node {
  node* parent = nullptr;
  node* first_child = nullptr;
  node* last_child = nullptr;
  node* prev = nullptr;
  node* next = nullptr;
  std::string text;
  int image = 0;
  int selected_image = 0;
  LPARAM param = 0;
  UINT state = 0;  // every state bit but TVIS_SELECTED, which is the caret's
  int level = 0;   // 0 for a top-level item
  // Place among the visible rows, valid while the rows are not stale.
  int row = -1;
  // Width of the text in the tree's font, -1 until measured.
  int text_width = -1;
  bool live = false;  // in use, not in the free list
  // TVIF_CHILDREN as given: -1 the item's children decide, 0 none, 1 it
  // has some, perhaps inserted only when it first opens.
  signed char kids = -1;
};

class node_store {
 public:
  node* make();
  void free(node* n);
  // Whether p is a live item of this store (any other value is no item).
  node* find(const void* p) const;
  size_t size() const { return live_; }
  void clear();
  template <class F>
  void for_each(F f) {
    for (auto& c : chunks_)
      for (size_t i = 0; i < kChunk; ++i)
        if (c[i].live) f(c[i]);
  }

 private:
  static constexpr size_t kChunk = 1024;
  std::vector<std::unique_ptr<node[]>> chunks_;
  std::map<uintptr_t, node*> by_address_;  // each chunk by where it begins
  std::vector<node*> free_;
  size_t used_in_last_ = kChunk;
  size_t live_ = 0;
};

}  // namespace hb::cc::tv
