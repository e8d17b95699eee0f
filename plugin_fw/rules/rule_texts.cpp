// UTF-16 texts of rules: copy, compare, store and load.
#include "plugin_fw/rules/rule_texts.h"

#include <cstdlib>
#include <cstring>

namespace {

size_t units_of(const char16_t* text) {
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

}  // namespace

char16_t* copy_rule_text(const char16_t* text) {
  if (!text) return nullptr;
  size_t bytes = (units_of(text) + 1) * sizeof(char16_t);
  auto* copy = static_cast<char16_t*>(std::malloc(bytes));
  if (copy) std::memcpy(copy, text, bytes);
  return copy;
}

int compare_rule_texts(const char16_t* a, const char16_t* b) {
  if (!a && !b) return 0;
  if (!b) return -1;
  if (!a) return 1;
  for (; *a && *a == *b; ++a, ++b) {
  }
  return static_cast<int>(*a) - static_cast<int>(*b);
}

void store_rule_text(rule_storage* storage, rule_storage::section section, const char* key,
                     const char16_t* text) {
  unsigned bytes = text ? static_cast<unsigned>((units_of(text) + 1) * sizeof(char16_t)) : 0;
  storage->set_value(key, section, text, bytes, storage_flag::write_value);
}

char16_t* load_rule_text(rule_storage* storage, rule_storage::section section, const char* key) {
  unsigned bytes = 0;
  if (!storage->get_value(key, section, nullptr, 0, &bytes, storage_flag::read_value, nullptr) ||
      bytes == 0)
    return nullptr;
  // Room for the stored bytes, rounded up to whole units, and a zero after
  // them: a value written without its zero still ends.
  size_t units = (size_t{bytes} + 1) / sizeof(char16_t) + 1;
  auto* text = static_cast<char16_t*>(std::calloc(units, sizeof(char16_t)));
  if (!text) return nullptr;
  storage->get_value(key, section, text, bytes, nullptr, storage_flag::read_value, nullptr);
  return text;
}
