// The property bag: appending items, and reading them by first occurrence.
#include "filters/property_bag.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "base/trace_log.h"

namespace {

bool is_safe_name(std::string_view name) {
  return name.find_first_of("{}\r\n") == std::string_view::npos &&
         name.find(":=") == std::string_view::npos;
}

bool is_safe_value(std::string_view value) {
  return value.find_first_of("}\r\n") == std::string_view::npos;
}

// The value that follows a pattern found at start, up to the next "}";
// false when no "}" follows.
bool value_after(std::string_view text, size_t start, _string& out) {
  const size_t end = text.find('}', start);
  if (end == std::string_view::npos) return false;
  out.assign(text.data() + start, static_cast<int32_t>(end - start + 1));
  return true;
}

// The element index whose digits start at pos and are followed by ":=",
// written as "%d" writes it (no sign, no leading zero); -1 otherwise.
long list_index_at(std::string_view text, size_t pos) {
  size_t end = pos;
  int64_t index = 0;
  while (end < text.size() && end - pos < 10 && text[end] >= '0' && text[end] <= '9')
    index = index * 10 + (text[end++] - '0');
  if (end == pos || (text[pos] == '0' && end - pos > 1)) return -1;
  if (text.substr(end, 2) != ":=") return -1;
  return index <= INT32_MAX ? static_cast<long>(index) : -1;
}

}  // namespace

void property_bag::set_text(const char* value) {
  text.assign(value ? value : "");
}

bool property_bag::put_string(const char* name, const char* value) {
  if (!name || !value) return false;
  const std::string_view n(name), v(value);
  if (n.size() + v.size() > max_item_text || !is_safe_name(n) || !is_safe_value(v)) return false;
  std::string item;
  item.reserve(n.size() + v.size() + 5);
  item.append("{").append(n).append(":=").append(v).append("}");
  text.append(item.c_str(), static_cast<int32_t>(item.size()));
  return true;
}

bool property_bag::put_int(const char* name, int32_t value) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", value);
  return put_string(name, digits);
}

bool property_bag::put_bool(const char* name, bool value) {
  return put_string(name, value ? "true" : "false");
}

bool property_bag::put_real(const char* name, double value) {
  char number[512];
  std::snprintf(number, sizeof number, "%f", value);
  return put_string(name, number);
}

bool property_bag::put_list(const char* name, const std::vector<_string>& values) {
  if (!name) return true;
  int32_t index = 0;
  for (const _string& value : values) {
    const std::string item_name = std::string(name) + "_" + std::to_string(index);
    if (put_string(item_name.c_str(), value.c_str()))
      ++index;
    else
      trace_log::write(nullptr, "[-] property_bag::put_list: element '%s' of %s left out",
                       value.c_str(), name);
  }
  return true;
}

_string property_bag::get_string(const char* name, const char* default_value) const {
  _string result(default_value ? default_value : "");
  if (!name || !default_value) return result;
  const std::string pattern = std::string("{") + name + ":=";
  const std::string_view whole(text.c_str());
  const size_t at = whole.find(pattern);
  if (at == std::string_view::npos) return result;
  _string value;
  if (!value_after(whole, at + pattern.size(), value)) return result;
  return value;
}

int32_t property_bag::get_int(const char* name, int32_t default_value) const {
  const _string value = get_string(name, "");
  if (value.empty()) return default_value;
  return static_cast<int32_t>(std::atoi(value.c_str()));
}

bool property_bag::get_bool(const char* name, bool default_value) const {
  const _string value = get_string(name, "");
  if (value.empty()) return default_value;
  return std::strcmp(value.c_str(), "true") == 0;
}

double property_bag::get_real(const char* name, double default_value) const {
  const _string value = get_string(name, "");
  if (value.empty()) return default_value;
  return std::atof(value.c_str());
}

// One pass over the text finds the first occurrence of every "{name_<i>:="
// (the same first occurrence a search per element would find, overlaps
// included), so a long list costs one scan instead of one per element.
bool property_bag::get_list(const char* name, std::vector<_string>& values) const {
  if (!name) return true;
  const std::string prefix = std::string("{") + name + "_";
  const std::string_view whole(text.c_str());
  std::vector<size_t> first;  // index -> where its value starts; npos: not found
  for (size_t at = whole.find(prefix); at != std::string_view::npos;
       at = whole.find(prefix, at + 1)) {
    const size_t digits = at + prefix.size();
    const long index = list_index_at(whole, digits);
    // An index past the number of occurrences can never be reached in turn.
    if (index < 0 || static_cast<size_t>(index) > whole.size()) continue;
    if (first.size() <= static_cast<size_t>(index))
      first.resize(static_cast<size_t>(index) + 1, std::string_view::npos);
    size_t& slot = first[static_cast<size_t>(index)];
    if (slot == std::string_view::npos)
      slot = whole.find(":=", digits) + 2;
  }
  for (size_t start : first) {
    _string value;
    if (start == std::string_view::npos || !value_after(whole, start, value) || value.empty())
      break;
    values.push_back(std::move(value));
  }
  return true;
}
