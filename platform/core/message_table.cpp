// The bounded reader of message tables (MESSAGE_RESOURCE_DATA).
#include "core/message_table.h"

#include <atomic>
#include <cstring>

#include "core/utf.h"

namespace hb {
namespace {

// Looks up a message by id in a raw table whose contents may be malformed. find_message goes
// through the blocks of id ranges, walks the entries of the matching one and has entry_text turn
// the body into a string. The tables themselves come from module_message_table, which asks the
// function installed in g_source and reports none until one is set.
constexpr uint16_t kUnicodeEntry = 0x0001;
constexpr size_t kBlockSize = 12;  // low id, high id, offset to entries
constexpr size_t kEntryHeader = 4;  // length, flags

std::atomic<module_message_table_fn> g_source{nullptr};

// Copied with memcpy because the table's fields need not be aligned in memory.
uint32_t u32_at(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
uint16_t u16_at(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

// The text of one entry, up to its first NUL.
std::string entry_text(const uint8_t* body, size_t n, bool unicode) {
  if (!unicode) {
    size_t len = strnlen(reinterpret_cast<const char*>(body), n);
    return std::string(reinterpret_cast<const char*>(body), len);
  }
  std::u16string wide;
  // An odd byte at the end is ignored, as it cannot form a whole UTF-16 unit.
  for (size_t i = 0; i + 1 < n; i += 2) {
    char16_t c = u16_at(body + i);
    if (!c) break;
    wide.push_back(c);
  }
  return narrow(wide);
}

}  // namespace

message_lookup find_message(const uint8_t* table, size_t size, DWORD id, std::string& text) {
  if (!table || size < 4) return message_lookup::damaged;
  uint64_t blocks = u32_at(table);
  // Dividing instead of multiplying avoids overflow: a table of 28 bytes has room for (28 - 4) /
  // 12 = 2 blocks.
  if (blocks > (size - 4) / kBlockSize) return message_lookup::damaged;
  for (uint64_t b = 0; b < blocks; ++b) {
    const uint8_t* block = table + 4 + b * kBlockSize;
    uint32_t low = u32_at(block), high = u32_at(block + 4), offset = u32_at(block + 8);
    if (low > high || offset > size) return message_lookup::damaged;
    if (id < low || id > high) continue;
    // Walk the block's entries up to the one asked for, each inside the table.
    size_t at = offset;
    for (uint32_t current = low;; ++current) {
      if (at + kEntryHeader > size) return message_lookup::damaged;
      uint16_t length = u16_at(table + at);
      // The length includes the header. The minimum keeps the walk moving forward and the
      // subtraction below from wrapping; the maximum keeps at within the table.
      if (length < kEntryHeader || length > size - at) return message_lookup::damaged;
      if (current == id) {
        bool unicode = u16_at(table + at + 2) & kUnicodeEntry;
        text = entry_text(table + at + kEntryHeader, length - kEntryHeader, unicode);
        return message_lookup::found;
      }
      at += length;
    }
  }
  return message_lookup::missing;
}

void install_module_message_tables(module_message_table_fn fn) { g_source = fn; }

bool module_message_table(HMODULE module, const uint8_t** table, DWORD* size) {
  // Read once, so the null test and the call use the same pointer.
  module_message_table_fn fn = g_source;
  return fn && fn(module, table, size);
}

}  // namespace hb
