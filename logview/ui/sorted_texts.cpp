// Comparing texts without case, in file-name order or whole, and the map
// of the sorted value dialogs.
#include "ui/sorted_texts.h"

#include <cctype>
#include <cstring>

namespace {

thread_local bool file_name_order = false;

// A text seen rearranged: the part after the last backslash, then the part
// before it (the backslash itself left out).
struct rearranged {
  rearranged(const char* text, bool by_name) : text(text), length(std::strlen(text)) {
    const char* slash = by_name ? std::strrchr(text, '\\') : nullptr;
    if (slash) {
      name_at = static_cast<size_t>(slash - text) + 1;
      folder_length = name_at - 1;
    } else {
      name_at = 0;
      folder_length = 0;
    }
  }
  size_t size() const { return (length - name_at) + folder_length; }
  unsigned char at(size_t i) const {
    const size_t name_length = length - name_at;
    return static_cast<unsigned char>(i < name_length ? text[name_at + i] : text[i - name_length]);
  }
  const char* text;
  size_t length;
  size_t name_at;
  size_t folder_length;
};

}  // namespace

void set_icmp_ex_file_name_order(bool on) { file_name_order = on; }
bool icmp_ex_file_name_order() { return file_name_order; }

int icmp_ex_texts(const char* a, const char* b, bool by_name) {
  if (!a || !b || !*a || !*b) return 0;
  const rearranged x(a, by_name), y(b, by_name);
  const size_t n = x.size() < y.size() ? x.size() : y.size();
  for (size_t i = 0; i < n; ++i) {
    const int cx = std::tolower(x.at(i)), cy = std::tolower(y.at(i));
    if (cx != cy) return cx < cy ? -1 : 1;
  }
  if (x.size() == y.size()) return 0;
  return x.size() < y.size() ? -1 : 1;
}

int _icmp_ex_string(const _string& a, const _string& b) {
  return icmp_ex_texts(a.c_str(), b.c_str(), file_name_order);
}

int icmp_ex_descending(const _string& a, const _string& b) { return -_icmp_ex_string(a, b); }

void insert_sorted_text(sorted_text_map& map, const char* text) {
  if (!text || !*text) return;
  const _string key(text);
  if (auto* node = map.insert(0, key)) node->key = key;
}
