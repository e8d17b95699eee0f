// Balanced search trees keyed by a comparator: _list_map_t (nodes with
// parent links) and _map_t (without). Cmp(node key, key) decides: 0 found,
// > 0 second subtree, < 0 first; the in-order walk (first children first)
// therefore runs from the largest to the smallest key under a comparator
// with the usual sign. Release frees a value (nullptr: values are not
// owned).
#pragma once

#include <concepts>
#include <cstdint>
#include <utility>

#include "base/avl.h"
#include "base/list.h"

namespace hb_avl {

// What both trees share; Node decides whether parent links exist.
template <class Node, class V, class K, auto Cmp, auto Release>
class tree_base {
 public:
  using node = Node;

  Node* root = nullptr;
  int32_t count = 0;

  tree_base() = default;
  tree_base(const tree_base&) = delete;
  tree_base& operator=(const tree_base&) = delete;

  // An equal key keeps its node and receives the new value (the old one is
  // released first).
  Node* insert(V value, const K& key) {
    Node* path[max_depth];
    int dirs[max_depth];
    int depth;
    if (Node* found = descend(root, key, Cmp, path, dirs, depth)) {
      release_value(found->value, &value);
      found->value = std::move(value);
      return found;
    }
    Node* fresh = new Node{};
    fresh->value = std::move(value);
    fresh->key = key;
    attach(root, path, dirs, depth, fresh);
    ++count;
    return fresh;
  }

  Node* find(const K& key) const {
    for (Node* n = root; n;) {
      int c = Cmp(n->key, key);
      if (c == 0) return n;
      n = n->child[c > 0 ? 1 : 0];
    }
    return nullptr;
  }

  // Removes a key and releases its value; false when it is absent.
  bool remove(const K& key) {
    Node* path[max_depth];
    int dirs[max_depth];
    int depth;
    Node* found = descend(root, key, Cmp, path, dirs, depth);
    if (!found) return false;
    detach(root, path, dirs, depth);
    --count;
    release_value(found->value, nullptr);
    delete found;
    return true;
  }

  // Fills an empty tree, balanced and without a comparison, with values
  // already in walk order: each key belongs after the one before it and
  // none are equal. key_of gives a value's key. False (nothing taken) when
  // the tree is not empty.
  template <class KeyOf>
  bool build_in_order(V* values, int32_t n, KeyOf key_of) {
    if (root || n < 0) return false;
    int height;
    root = build_range(values, 0, n, nullptr, key_of, height);
    count = n;
    return true;
  }

  // Deletes every node; values stay with whoever else holds them.
  void clear() { destroy_all(false); }
  // Releases every value, then deletes its node.
  void clear_and_free() { destroy_all(true); }

 protected:
  ~tree_base() {
    if constexpr (has_release_fn<Release>) clear_and_free();
    else clear();
  }

 private:
  // The middle value at the top, each half below it: heights differ by at
  // most one.
  template <class KeyOf>
  static Node* build_range(V* values, int32_t lo, int32_t hi, Node* parent, KeyOf& key_of, int& height) {
    if (lo >= hi) {
      height = 0;
      return nullptr;
    }
    const int32_t mid = lo + (hi - lo) / 2;
    Node* n = new Node{};
    n->value = std::move(values[mid]);
    n->key = key_of(n->value);
    if constexpr (has_parent<Node>) n->parent = parent;
    int first, second;
    n->child[0] = build_range(values, lo, mid, n, key_of, first);
    n->child[1] = build_range(values, mid + 1, hi, n, key_of, second);
    n->balance = static_cast<signed char>(second - first);
    height = (first > second ? first : second) + 1;
    return n;
  }

  static void release_value(V& old, const V* replacement) {
    if constexpr (has_release_fn<Release>) {
      // Storing the value a key already holds must not free it.
      if constexpr (std::equality_comparable<V>) {
        if (replacement && old == *replacement) return;
      }
      Release(old);
    }
  }

  // Post order: leaves first, the root last.
  void destroy_all(bool release) {
    Node* path[max_depth];
    int depth = 0;
    Node* n = root;
    while (n) {
      if (n->child[0]) {
        path[depth++] = n;
        n = n->child[0];
      } else if (n->child[1]) {
        path[depth++] = n;
        n = n->child[1];
      } else {
        if constexpr (has_release_fn<Release>) {
          if (release) Release(n->value);
        }
        Node* parent = depth ? path[--depth] : nullptr;
        if (parent) parent->child[parent->child[0] == n ? 0 : 1] = nullptr;
        delete n;
        n = parent;
      }
    }
    root = nullptr;
    count = 0;
  }
};

template <class V, class K>
struct linked_node {
  linked_node* child[2];
  linked_node* parent;
  signed char balance;
  V value;
  K key;
};

template <class V, class K>
struct plain_node {
  plain_node* child[2];
  signed char balance;
  V value;
  K key;
};

}  // namespace hb_avl

template <class V, class K, auto Cmp, auto Release = nullptr>
class _list_map_t
    : public hb_avl::tree_base<hb_avl::linked_node<V, K>, V, K, Cmp, Release> {
 public:
  using node = hb_avl::linked_node<V, K>;

  virtual ~_list_map_t() = default;

  node* first() const {
    node* n = this->root;
    if (n) {
      while (n->child[0]) n = n->child[0];
    }
    return n;
  }

  // In-order successor, climbing by parent links; null after the last.
  static node* next(node* n) {
    if (n->child[1]) {
      n = n->child[1];
      while (n->child[0]) n = n->child[0];
      return n;
    }
    while (n->parent && n->parent->child[1] == n) n = n->parent;
    return n->parent;
  }
};

template <class V, class K, auto Cmp, auto Release = nullptr>
class _map_t : public hb_avl::tree_base<hb_avl::plain_node<V, K>, V, K, Cmp, Release> {
 public:
  using node = hb_avl::plain_node<V, K>;

  virtual ~_map_t() = default;

  // In-order walk over a tree without parent links: keeps its own path of
  // ancestors. The tree must not change during the walk.
  class walker {
   public:
    node* first(const _map_t& tree) {
      depth_ = 0;
      push_firsts(tree.root);
      return next();
    }
    node* next() {
      if (depth_ == 0) return nullptr;
      node* n = path_[--depth_];
      push_firsts(n->child[1]);
      return n;
    }

   private:
    void push_firsts(node* n) {
      for (; n; n = n->child[0]) path_[depth_++] = n;
    }
    node* path_[hb_avl::max_depth];
    int depth_ = 0;
  };
};
