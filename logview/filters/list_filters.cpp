// Number, string, file-name and application-extension filters.
#include "filters/list_filters.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "caches/lookup_caches.h"
#include "filters/sql_text.h"

namespace {

// The separator depends on the output so far, not on the position, so empty texts at the start
// leave no separator: "" and "a" give "a", while "a" and "" give "a, ".
_string joined(const std::vector<_string>& texts, const char* separator) {
  std::string out;
  for (const _string& text : texts) {
    if (!out.empty()) out += separator;
    out += text.c_str();
  }
  return _string(out.c_str());
}

// Shared precondition of the format_value methods: a record with a text buffer of at least one
// byte, enough for a terminator.
bool has_text_buffer(const format_value_record* record) {
  return record && record->text && record->text_size > 0;
}

}  // namespace

// Accepts values of up to eight bytes but shows the low four as a signed number: FF FF FF FF gives
// -1, while the two bytes FF FF give 65535 because the missing ones count as zero. Digits that do
// not fit the buffer are cut off, and the result is still true.
bool number_filter::format_value(format_value_record* record) {
  if (!has_text_buffer(record) || record->value_length > 8 || !record->value) return false;
  // The low four bytes, little-endian; a shorter value is zero-extended.
  uint32_t bits = 0;
  for (uint32_t i = 0; i < 4 && i < record->value_length; ++i)
    bits |= static_cast<uint32_t>(record->value[i]) << (8 * i);
  std::snprintf(record->text, record->text_size, "%d", static_cast<int32_t>(bits));
  return true;
}

_string number_filter::get_value_text() {
  if (values.empty()) return _string(undefined_text.c_str());
  std::string out;
  for (int32_t v : values) {
    if (!out.empty()) out += ", ";
    out += std::to_string(v);
  }
  return _string(out.c_str());
}

// The numbers are stored as decimal texts; one that does not start with a number loads as 0. A bag
// without the list is not reported as a failure, in contrast to string_filter, which passes on the
// result of get_list.
bool number_filter::load_values(const property_bag& bag) {
  values.clear();
  std::vector<_string> texts;
  bag.get_list("Values", texts);
  for (const _string& text : texts) values.push_back(static_cast<int32_t>(std::atoi(text.c_str())));
  return true;
}

bool number_filter::save_values(property_bag& bag) {
  std::vector<_string> texts;
  for (int32_t v : values) texts.emplace_back(std::to_string(v).c_str());
  return bag.put_list("Values", texts);
}

// Values 5 and -1 give "c=5 or c=-1"; no values give an empty text.
_string number_filter::build_sql() {
  std::string out;
  for (int32_t v : values) {
    if (!out.empty()) out += " or ";
    out.append(column_name()).append("=").append(std::to_string(v));
  }
  return _string(out.c_str());
}

bool string_filter::format_value(format_value_record* record) {
  // Equality is refused as well because the terminator needs a byte: a 10-byte buffer takes at
  // most 9 bytes of text. The value is copied whole or not at all.
  if (!has_text_buffer(record) || record->value_length >= record->text_size) return false;
  // A null value is accepted only with length zero, which gives an empty text.
  if (record->value_length && !record->value) return false;
  std::memcpy(record->text, record->value, record->value_length);
  record->text[record->value_length] = '\0';
  return true;
}

_string string_filter::get_value_text() {
  if (values.empty()) return _string(undefined_text.c_str());
  return joined(values, ", ");
}

bool string_filter::load_values(const property_bag& bag) {
  values.clear();
  return bag.get_list("Values", values);
}

bool string_filter::save_values(property_bag& bag) {
  return bag.put_list("Values", values);
}

_string string_filter::equal_any(const std::vector<_string>& texts) const {
  const std::string column = column_name();
  size_t size = 0;
  // An estimate for reserve: " or ", "=" and two quotes take 7 characters, within the 8 allowed
  // for each text. A literal that grows through escaping merely makes the string reallocate.
  for (const _string& text : texts) size += column.size() + 8 + std::strlen(text.c_str());
  std::string out;
  out.reserve(size);
  for (const _string& text : texts) {
    if (!out.empty()) out += " or ";
    out += column;
    out += '=';
    // The texts come from the user or a saved filter, so they go through the literal writer;
    // appended raw, a quote inside one would end the literal early.
    append_sql_literal(out, text.c_str());
  }
  return _string(out.c_str());
}

_string string_filter::build_sql() {
  return equal_any(values);
}

bool app_ext_filter::format_value(format_value_record* record) {
  if (!has_text_buffer(record) || record->value_length > 4096) return false;
  if (record->value_length && !record->value) return false;
  // Built with an explicit length because the record gives its value as counted bytes, while the
  // cache takes a terminated string.
  const std::string key(reinterpret_cast<const char*>(record->value), record->value_length);
  const _string text = get_app_ext_cache().get_text(key.c_str(), nullptr);
  const size_t length = std::strlen(text.c_str());
  if (length < record->text_size) std::memcpy(record->text, text.c_str(), length + 1);
  return true;
}

// Translates display texts back to extensions for both saving and the condition, so the two agree.
// Order and duplicates are kept.
std::vector<_string> app_ext_filter::keys() const {
  std::vector<_string> found;
  for (const _string& text : values) {
    _string key = get_app_ext_cache().find_key(text.c_str(), nullptr);
    if (!key.empty()) found.push_back(std::move(key));
  }
  return found;
}

// The reverse of save_values: stored extensions become the display texts that the value list works
// with.
bool app_ext_filter::load_values(const property_bag& bag) {
  values.clear();
  std::vector<_string> stored;
  bag.get_list("Values", stored);
  for (const _string& key : stored) values.push_back(get_app_ext_cache().get_text(key.c_str(), nullptr));
  return true;
}

bool app_ext_filter::save_values(property_bag& bag) {
  // A value whose text has no key in the cache is missing from the saved form, and therefore also
  // from a copy made through saved text.
  return bag.put_list("Values", keys());
}

_string app_ext_filter::build_sql() {
  return equal_any(keys());
}

// Works on copies, so the values in use keep their "}". The saved pattern is slightly wider: "a}b"
// is stored as "a?b", which also matches "axb".
std::vector<_string> patterns_for_saving(const std::vector<_string>& values) {
  std::vector<_string> saved;
  saved.reserve(values.size());
  for (const _string& value : values) {
    std::string text = value.c_str();
    for (char& c : text)
      if (c == '}') c = '?';
    saved.emplace_back(text.c_str());
  }
  return saved;
}
