// Sorting one level of the tree view: compact keys of eight label bytes past
// the level's common beginning, the rest of the labels read only on a tie.
#include "commctrl/tree_sort.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace hb::cc::tv {
namespace {

struct sort_entry {
  uint64_t key;    // eight folded bytes of the label past the level's common beginning
  uint32_t place;  // where the item stood before: its index in sort_space::items
};

// The buffers of a sort.
struct sort_space {
  std::vector<node*> items;
  std::vector<sort_entry> entries;
  std::vector<uint32_t> rank;
};

unsigned char fold(char c) {
  auto u = static_cast<unsigned char>(c);
  return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

// How many folded bytes a label shares with the first of its level, up to `common`.
size_t shared_beginning(const std::string& text, const std::string& first, size_t common) {
  size_t i = 0;
  while (i < common && i < text.size() && fold(text[i]) == fold(first[i])) ++i;
  return i;
}

uint64_t key_of(const std::string& text, size_t from) {
  uint64_t key = 0;
  for (size_t i = 0; i < 8; ++i) key = (key << 8) | (from + i < text.size() ? fold(text[from + i]) : 0u);
  return key;
}

}  // namespace

int compare_labels(const std::string& a, const std::string& b, size_t from) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = from; i < n; ++i) {
    unsigned char ca = fold(a[i]), cb = fold(b[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

sibling_ends sort_siblings(node* first) {
  // Kept by the thread between sorts (trees live on their window's thread):
  // sorting a large level again reuses these buffers instead of having
  // fresh pages mapped for each sort.
  thread_local sort_space space;
  auto& items = space.items;
  auto& entries = space.entries;
  // One walk gathers the items and the beginning their labels share.
  items.clear();
  const std::string& first_text = first->text;
  size_t common = first_text.size();
  for (node* c = first; c; c = c->next) {
    items.push_back(c);
    common = shared_beginning(c->text, first_text, common);
  }
  entries.resize(items.size());
  for (size_t i = 0; i < items.size(); ++i) entries[i] = sort_entry{key_of(items[i]->text, common), static_cast<uint32_t>(i)};
  const size_t past = common + 8;
  std::sort(entries.begin(), entries.end(), [&items, past](const sort_entry& a, const sort_entry& b) {
    if (a.key != b.key) return a.key < b.key;
    int c = compare_labels(items[a.place]->text, items[b.place]->text, past);
    return c != 0 ? c < 0 : a.place < b.place;
  });
  // The links are written walking the items in their old order, which is
  // the order they lie in memory after a run of inserts.
  auto& rank = space.rank;
  rank.resize(entries.size());
  for (size_t r = 0; r < entries.size(); ++r) rank[entries[r].place] = static_cast<uint32_t>(r);
  for (size_t i = 0; i < items.size(); ++i) {
    size_t r = rank[i];
    items[i]->prev = r > 0 ? items[entries[r - 1].place] : nullptr;
    items[i]->next = r + 1 < entries.size() ? items[entries[r + 1].place] : nullptr;
  }
  return {items[entries.front().place], items[entries.back().place]};
}

}  // namespace hb::cc::tv
