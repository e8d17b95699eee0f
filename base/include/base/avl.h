// The AVL machinery shared by _list_map_t (nodes with parent links) and
// _map_t (nodes without). A node's balance is the height of its second
// subtree minus the height of its first; child[0] is the first child.
// Operations keep the path of ancestors they walked (at most max_depth).
#pragma once

#include <cstdint>

namespace hb_avl {

constexpr int max_depth = 100;

template <class Node>
constexpr bool has_parent = requires(Node n) { n.parent; };

template <class Node>
inline void link(Node* parent, int dir, Node* child) {
  parent->child[dir] = child;
  if constexpr (has_parent<Node>) {
    if (child) child->parent = parent;
  }
}

// Puts top where path[i] was: under path[i - 1], or at the root.
template <class Node>
inline void replace_at(Node*& root, Node** path, const int* dirs, int i, Node* top) {
  if (i == 0) {
    root = top;
    if constexpr (has_parent<Node>) top->parent = nullptr;
  } else {
    link(path[i - 1], dirs[i - 1], top);
  }
}

// Rebalances a node whose balance reached +2 or -2; returns the new top of
// the subtree and whether its height shrank by the rotation.
template <class Node>
inline Node* rotate(Node* n, bool& shrank) {
  const int s = n->balance > 0 ? 1 : -1;  // heavy side's sign
  const int h = s > 0 ? 1 : 0;            // heavy side's index
  Node* b = n->child[h];
  if (b->balance != -s) {
    // Single rotation: b takes n's place.
    link(n, h, b->child[1 - h]);
    link(b, 1 - h, n);
    if (b->balance == 0) {  // only after a removal
      n->balance = static_cast<signed char>(s);
      b->balance = static_cast<signed char>(-s);
      shrank = false;
    } else {
      n->balance = 0;
      b->balance = 0;
      shrank = true;
    }
    return b;
  }
  // Double rotation around g, b's inner child.
  Node* g = b->child[1 - h];
  link(b, 1 - h, g->child[h]);
  link(n, h, g->child[1 - h]);
  link(g, h, b);
  link(g, 1 - h, n);
  if (g->balance == s) {
    n->balance = static_cast<signed char>(-s);
    b->balance = 0;
  } else if (g->balance == -s) {
    n->balance = 0;
    b->balance = static_cast<signed char>(s);
  } else {
    n->balance = 0;
    b->balance = 0;
  }
  g->balance = 0;
  shrank = true;
  return g;
}

// Descends from the root; c = cmp(node key, key): 0 found, > 0 second
// subtree, < 0 first. Fills path/dirs; returns the depth reached and the
// node found (or null).
template <class Node, class Key, class Cmp>
inline Node* descend(Node* root, const Key& key, Cmp cmp, Node** path, int* dirs, int& depth) {
  depth = 0;
  for (Node* n = root; n;) {
    int c = cmp(n->key, key);
    path[depth] = n;
    if (c == 0) return n;
    dirs[depth] = c > 0 ? 1 : 0;
    ++depth;
    n = n->child[dirs[depth - 1]];
  }
  return nullptr;
}

// Hangs a fresh node under path[depth - 1] and restores the balance.
template <class Node>
inline void attach(Node*& root, Node** path, int* dirs, int depth, Node* fresh) {
  if (depth == 0) {
    root = fresh;
    return;
  }
  link(path[depth - 1], dirs[depth - 1], fresh);
  for (int i = depth - 1; i >= 0; --i) {
    Node* n = path[i];
    n->balance = static_cast<signed char>(n->balance + (dirs[i] ? 1 : -1));
    if (n->balance == 0) return;
    if (n->balance == 1 || n->balance == -1) continue;
    bool shrank;
    Node* top = rotate(n, shrank);
    replace_at(root, path, dirs, i, top);
    return;
  }
}

// Unlinks path[depth] (the node found) and restores the balance.
template <class Node>
inline void detach(Node*& root, Node** path, int* dirs, int depth) {
  Node* target = path[depth];
  int t = depth;
  int from;  // deepest index whose subtree lost height
  if (target->child[0] && target->child[1]) {
    // Put the in-order neighbour (leftmost of the second subtree) in the
    // target's place; nodes move, values never do.
    dirs[t] = 1;
    int k = t + 1;
    Node* s = target->child[1];
    while (s->child[0]) {
      path[k] = s;
      dirs[k] = 0;
      ++k;
      s = s->child[0];
    }
    // s leaves its place; its second child takes it.
    if (k - 1 == t) {
      link(target, 1, s->child[1]);
    } else {
      link(path[k - 1], 0, s->child[1]);
    }
    link(s, 0, target->child[0]);
    link(s, 1, target->child[1]);
    s->balance = target->balance;
    replace_at(root, path, dirs, t, s);
    path[t] = s;
    from = k - 1;
  } else {
    Node* only = target->child[0] ? target->child[0] : target->child[1];
    if (t == 0) {
      root = only;
      if constexpr (has_parent<Node>) {
        if (only) only->parent = nullptr;
      }
      return;
    }
    link(path[t - 1], dirs[t - 1], only);
    from = t - 1;
  }
  for (int i = from; i >= 0; --i) {
    Node* n = path[i];
    n->balance = static_cast<signed char>(n->balance - (dirs[i] ? 1 : -1));
    if (n->balance == 1 || n->balance == -1) return;
    if (n->balance == 0) continue;
    bool shrank;
    Node* top = rotate(n, shrank);
    replace_at(root, path, dirs, i, top);
    if (!shrank) return;
  }
}

}  // namespace hb_avl
