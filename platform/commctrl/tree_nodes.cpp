// The tree view's item store: chunks of adjacent item slots, a free list,
// and the check of a handle against the chunks.
#include "commctrl/tree_nodes.h"

namespace hb::cc::tv {

node* node_store::make() {
  node* n;
  if (!free_.empty()) {
    n = free_.back();
    free_.pop_back();
  } else {
    if (used_in_last_ == kChunk) {
      chunks_.push_back(std::make_unique<node[]>(kChunk));
      by_address_[reinterpret_cast<uintptr_t>(chunks_.back().get())] = chunks_.back().get();
      used_in_last_ = 0;
    }
    n = &chunks_.back()[used_in_last_++];
  }
  *n = node{};
  n->live = true;
  ++live_;
  return n;
}

void node_store::free(node* n) {
  *n = node{};  // lets the text go
  free_.push_back(n);
  --live_;
}

node* node_store::find(const void* p) const {
  auto a = reinterpret_cast<uintptr_t>(p);
  auto it = by_address_.upper_bound(a);
  if (it == by_address_.begin()) return nullptr;
  --it;
  uintptr_t offset = a - it->first;
  if (offset >= kChunk * sizeof(node) || offset % sizeof(node) != 0) return nullptr;
  node* n = it->second + offset / sizeof(node);
  return n->live ? n : nullptr;
}

void node_store::clear() {
  chunks_.clear();
  by_address_.clear();
  free_.clear();
  used_in_last_ = kChunk;
  live_ = 0;
}

}  // namespace hb::cc::tv
