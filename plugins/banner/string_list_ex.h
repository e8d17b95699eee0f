// string_list_ex and unsigned_list: the banner blocker's list settings (its
// keywords, trusted servers and banner sizes), each a list that loads and
// stores itself as repeated values of one name in a rule_storage. The DNS
// cache plug-in links them too.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "base/list.h"
#include "base/string.h"
#include "interfaces/serializable_object.h"

namespace list_detail {
inline void free_text(char* text) {
  std::free(text);
}
}  // namespace list_detail

// Heap strings the list owns, in insertion order; duplicates allowed.
class string_list_ex : public _list_t<char*, &list_detail::free_text>, public serializable_object {
 public:
  explicit string_list_ex(const char* value_name = "") : value_name(value_name) {}
  ~string_list_ex() override = default;

  // Appends a copy of text (of length bytes when length >= 0); false when
  // memory runs out.
  bool append(const char* text, int32_t length = -1);

  // Rewrites the list from its first entry on, reusing its nodes and their
  // buffers: a reload replaces every entry, mostly with texts alike. The
  // entries not rewritten are dropped when the refill ends.
  class refill {
   public:
    explicit refill(string_list_ex& list) : list(list), at(list.first) {}
    refill(const refill&) = delete;
    refill& operator=(const refill&) = delete;
    ~refill();
    // As append; false (the list unchanged) when memory runs out.
    bool append(const char* text, size_t length);

   private:
    string_list_ex& list;
    node* at;
  };

  void reset() override { clear(); }
  // Copies of the other list's strings, in order; false (and empty) for
  // another kind of object.
  bool assign(const serializable_object* other) override;
  // 1 another kind, 2 other counts, else the first non-zero comparison of
  // the entries in order; 0 equal.
  int differs(const serializable_object* other) const override;
  // Appends every stored value of the value name; the list is not emptied
  // first. A value counts up to its first NUL within its stored length.
  bool load(rule_storage* storage, rule_storage::section section) override;
  // One more value per entry, with its NUL.
  bool store(rule_storage* storage, rule_storage::section section) const override;

  _string value_name;
};

// 32-bit values in insertion order; duplicates allowed.
class unsigned_list : public _list_t<uint32_t>, public serializable_object {
 public:
  explicit unsigned_list(const char* value_name = "") : value_name(value_name) {}
  ~unsigned_list() override = default;

  void reset() override { clear(); }
  bool assign(const serializable_object* other) override;
  // 1 another kind, 2 other counts, else 1 / -1 by the first differing
  // value (unsigned); 0 equal.
  int differs(const serializable_object* other) const override;
  // Values of another size than 4 bytes are skipped.
  bool load(rule_storage* storage, rule_storage::section section) override;
  bool store(rule_storage* storage, rule_storage::section section) const override;

  _string value_name;
};

// Walks the stored values of one name in a section, in stored order: each
// value's bytes (zero-length ones skipped) are handed to take, which
// answers false to stop. False when a value's buffer could not be had.
bool for_each_stored_value(rule_storage* storage, rule_storage::section section, const char* name,
                           bool (*take)(void* context, const char* bytes, unsigned length),
                           void* context);
