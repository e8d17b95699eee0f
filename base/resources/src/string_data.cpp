// String table blocks: sixteen counted UTF-16 strings read, written and changed.
#include "base/resources/string_data.h"

#include "binary.h"

namespace {
// A string of a block is counted in 16 bits.
WORD counted_length(const std::u16string& text) {
  return static_cast<WORD>(text.size() < 0xFFFF ? text.size() : 0xFFFF);
}
}  // namespace

DWORD _string_data::size() const {
  DWORD total = 32;
  for (auto* n = entries.first(); n; n = entries.next(n)) total += 2 * counted_length(n->value->text);
  return total;
}

BYTE* _string_data::write(BYTE* dest, DWORD) {
  const DWORD first = first_id();
  for (DWORD i = 0; i < strings_per_block; ++i) {
    const _string_data_entry* e = find(first + i);
    const WORD length = e ? counted_length(e->text) : 0;
    dest = hb_rc::put16(dest, length);
    if (length) dest = hb_rc::put_chars(dest, e->text.substr(0, length));
  }
  return dest;
}

const BYTE* _string_data::read(const BYTE* src, DWORD size) {
  hb_rc::byte_reader in(src, size);
  const DWORD first = first_id();
  for (DWORD i = 0; i < strings_per_block; ++i) {
    WORD length = in.u16();
    std::u16string text = in.counted(length);
    if (!in.ok()) return nullptr;
    if (length) set(first + i, std::move(text), false);
  }
  return in.pos();
}

void _string_data::set(DWORD string_id, std::u16string text, bool changed) {
  auto* entry = new _string_data_entry(string_id, std::move(text));
  entry->changed = changed;
  entries.insert(entry, string_id);
}

_string_data_entry* _string_data::find(DWORD string_id) const {
  auto* n = entries.find(string_id);
  return n ? n->value : nullptr;
}
