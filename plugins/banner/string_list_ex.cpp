// The banner blocker's list classes: their copies, comparisons and storage form.
#include "string_list_ex.h"

#include <cstring>
#include <memory>

#include <windows.h>

#include "base/trace_log.h"

namespace {

// Copies, compares, loads and stores the two kinds of list. Both load functions leave the walk
// through the storage to for_each_stored_value and pass themselves as the context of a callback
// that adds one entry. Loading adds to what the list already holds, and storing adds values under
// the name, so neither one clears old entries first. The strings are malloc blocks owned by their
// list, which releases them with free.
constexpr unsigned kReadFirst = storage_flag::read;
constexpr unsigned kReadNext = storage_flag::read | storage_flag::multiple;
constexpr unsigned kAppend = storage_flag::write | storage_flag::multiple;

}  // namespace

// Reads each value in two calls: the first, without a buffer, learns the size, and the second
// fetches the bytes and moves the cursor on. The cursor starts at -1, and a 0 after a read ends
// the walk.
bool for_each_stored_value(rule_storage* storage, rule_storage::section section, const char* name,
                           bool (*take)(void* context, const char* bytes, unsigned length),
                           void* context) {
  if (!storage) return false;
  rule_storage::cursor at = -1;
  unsigned size = 0;
  while (storage->get_value(name, section, nullptr, 0, &size, kReadFirst, &at)) {
    std::unique_ptr<char[]> bytes;
    if (size > 0) {
      bytes.reset(new (std::nothrow) char[size]);
      if (!bytes) {
        trace_log::write(nullptr, "[-] can't alloc mem for %s (%d bytes)", name,
                         static_cast<int>(size));
        return false;
      }
    }
    unsigned got = 0;
    // A zero size only asks for the length: the cursor still moves on.
    if (!storage->get_value(name, section, bytes.get(), size, &got, kReadNext, &at)) break;
    // The length handed on never exceeds the buffer: with 8 bytes allocated and 12 reported, take
    // gets 8.
    if (size > 0 && got > 0 && !take(context, bytes.get(), got < size ? got : size)) break;
    if (at == 0) break;
  }
  return true;
}

// A negative length means that text ends with a NUL; otherwise exactly length bytes are read and
// no NUL is needed. The copy has to come from malloc, because the list frees its entries with
// free.
bool string_list_ex::append(const char* text, int32_t length) {
  const size_t size = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
  auto* copy = static_cast<char*>(std::malloc(size + 1));
  if (!copy) return false;
  std::memcpy(copy, text, size);
  copy[size] = '\0';
  add(copy);
  return true;
}

// Overwrites the old entries one by one and, once past the last, appends new ones. The text must
// not lie in the entry being overwritten, as realloc may release that block before the copy.
bool string_list_ex::refill::append(const char* text, size_t length) {
  if (!at) return list.append(text, static_cast<int32_t>(length));
  // Shrinking or keeping a block's size leaves it in place.
  auto* copy = static_cast<char*>(std::realloc(at->data, length + 1));
  // A failed realloc leaves the old block valid, so the entry keeps its text and the position does
  // not move.
  if (!copy) return false;
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  at->data = copy;
  at = at->next;
  return true;
}

// Entries from the current position on were not rewritten: three old entries and two new texts
// leave the third to be removed. next is read first because the node is gone after the removal.
string_list_ex::refill::~refill() {
  while (at) {
    node* next = at->next;
    list.remove_node(at);
    at = next;
  }
}

bool string_list_ex::assign(const serializable_object* other) {
  const auto* from = dynamic_cast<const string_list_ex*>(other);
  // Tested before the reset, which would otherwise empty the very list to be copied. A null or
  // foreign object still empties this list and gives false.
  if (from == this) return true;
  reset();
  if (!from) return false;
  for (node* n = from->first; n; n = n->next)
    if (!append(n->data)) return false;
  return true;
}

int string_list_ex::differs(const serializable_object* other) const {
  const auto* from = dynamic_cast<const string_list_ex*>(other);
  if (!from) return 1;
  if (from->count != count) return 2;
  // The counts are equal here, so both lists end together. Order and case matter: "AA", "BB"
  // differs from "BB", "AA".
  for (node *a = first, *b = from->first; a && b; a = a->next, b = b->next)
    if (const int c = _mbscmp(reinterpret_cast<const unsigned char*>(a->data),
                              reinterpret_cast<const unsigned char*>(b->data)))
      return c;
  return 0;
}

bool string_list_ex::load(rule_storage* storage, rule_storage::section section) {
  return for_each_stored_value(
      storage, section, value_name.c_str(),
      [](void* context, const char* bytes, unsigned length) {
        auto* list = static_cast<string_list_ex*>(context);
        // The text ends at its first NUL within the stored bytes.
        const size_t used = strnlen(bytes, length);
        if (!list->append(bytes, static_cast<int32_t>(used))) {
          trace_log::write(nullptr, "[-] can't alloc mem for %s (%d bytes)",
                           list->value_name.c_str(), static_cast<int>(used + 1));
          return false;
        }
        return true;
      },
      this);
}

// A value that can't be written does not stop the others, but makes the result false. With its NUL
// "spam" takes 5 bytes and an empty string 1, so even that is not skipped as zero-length on
// loading.
bool string_list_ex::store(rule_storage* storage, rule_storage::section section) const {
  if (!storage) return false;
  bool stored = true;
  for (node* n = first; n; n = n->next)
    if (!storage->set_value(value_name.c_str(), section, n->data,
                            static_cast<unsigned>(std::strlen(n->data)) + 1, kAppend))
      stored = false;
  return stored;
}

bool unsigned_list::assign(const serializable_object* other) {
  const auto* from = dynamic_cast<const unsigned_list*>(other);
  if (from == this) return true;
  reset();
  if (!from) return false;
  for (node* n = from->first; n; n = n->next) add(n->data);
  return true;
}

// Compares instead of subtracting, as a 32-bit difference would wrap: 1 against 4000000000 gives
// -1.
int unsigned_list::differs(const serializable_object* other) const {
  const auto* from = dynamic_cast<const unsigned_list*>(other);
  if (!from) return 1;
  if (from->count != count) return 2;
  for (node *a = first, *b = from->first; a && b; a = a->next, b = b->next)
    if (a->data != b->data) return a->data > b->data ? 1 : -1;
  return 0;
}

bool unsigned_list::load(rule_storage* storage, rule_storage::section section) {
  return for_each_stored_value(
      storage, section, value_name.c_str(),
      [](void* context, const char* bytes, unsigned length) {
        // Answering true skips the odd value and lets the walk go on to the next.
        if (length != sizeof(uint32_t)) return true;
        uint32_t value = 0;
        std::memcpy(&value, bytes, sizeof value);
        static_cast<unsigned_list*>(context)->add(value);
        return true;
      },
      this);
}

// Each entry goes out as exactly 4 bytes, the one size that load accepts.
bool unsigned_list::store(rule_storage* storage, rule_storage::section section) const {
  if (!storage) return false;
  bool stored = true;
  for (node* n = first; n; n = n->next) {
    const uint32_t value = n->data;
    if (!storage->set_value(value_name.c_str(), section, &value, sizeof value, kAppend))
      stored = false;
  }
  return stored;
}
