// Doubly linked list whose nodes the list allocates. Release is the function
// that frees an element (nullptr: the list never frees elements; values such
// as _string are destroyed with their node).
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

// Whether a container was given a release function: decided by the type of
// the argument, since comparing a function's address with null is not a
// constant expression under every compiler mode (the sanitizers').
template <auto Release>
inline constexpr bool has_release_fn = !std::is_null_pointer_v<decltype(Release)>;

template <class T, auto Release = nullptr>
class _list_t {
 public:
  struct node {
    T data;
    node* prev;
    node* next;
  };

  node* first = nullptr;
  node* last = nullptr;
  int32_t count = 0;

  _list_t() = default;
  _list_t(const _list_t&) = delete;
  _list_t& operator=(const _list_t&) = delete;
  virtual ~_list_t() { clear(); }

  // Links element before at, or after the last node when at is null.
  node* insert_before(T element, node* at) {
    node* n = new node{std::move(element), nullptr, nullptr};
    if (!at) {
      n->prev = last;
      if (last) last->next = n;
      else first = n;
      last = n;
    } else {
      n->prev = at->prev;
      n->next = at;
      if (at->prev) at->prev->next = n;
      else first = n;
      at->prev = n;
    }
    ++count;
    return n;
  }

  node* add(const T& value) { return insert_before(value, nullptr); }

  void remove_node(node* n) {
    if (n->prev) n->prev->next = n->next;
    else first = n->next;
    if (n->next) n->next->prev = n->prev;
    else last = n->prev;
    --count;
    release(n);
  }

  void clear() {
    while (node* n = first) {
      first = n->next;
      --count;
      release(n);
    }
    first = last = nullptr;
    count = 0;
  }

 private:
  static void release(node* n) {
    if constexpr (has_release_fn<Release>) Release(n->data);
    delete n;
  }
};
