// Ordering a level of the tree view by label: the comparison of labels and
// the sort of one sibling list. Used by the tree view's parts only.
#pragma once

#include <cstddef>
#include <string>

#include "commctrl/tree_nodes.h"

namespace hb::cc::tv {

// Labels compare ignoring the case of ASCII letters, from the byte `from` on.
int compare_labels(const std::string& a, const std::string& b, size_t from = 0);

// Relinks the siblings from `first` on in label order, equal labels keeping
// their order; answers the new first and last sibling.
struct sibling_ends {
  node* first;
  node* last;
};
sibling_ends sort_siblings(node* first);

}  // namespace hb::cc::tv
