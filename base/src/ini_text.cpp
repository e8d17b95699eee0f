// The text forms of .ini values: boolean spellings and version stamps, parsed and written.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "base/ini.h"

namespace {

// The size check comes first so that one index is valid in both views. Bytes pass through unsigned
// char because std::tolower is undefined for negative values other than EOF.
bool equals_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

namespace ini_text {

// Gives 1, 0 or, for null and any other text, -1. Blanks are not trimmed, so " yes" gives -1.
int parse_bool(const char* text) {
  if (!text) return -1;
  std::string_view t(text);
  if (t == "1" || equals_nocase(t, "yes") || equals_nocase(t, "y") || equals_nocase(t, "true")) return 1;
  if (t == "0" || equals_nocase(t, "no") || equals_nocase(t, "n") || equals_nocase(t, "false")) return 0;
  return -1;
}

// Picks the spelling that spell_bool can write back: "TRUE" gives words, so a false value is then
// written as "false". Null and unrecognised text fall to yes_no.
bool_family family_of(const char* text) {
  std::string_view t(text ? text : "");
  if (t == "1" || t == "0") return bool_family::digits;
  if (equals_nocase(t, "true") || equals_nocase(t, "false")) return bool_family::words;
  if (equals_nocase(t, "y") || equals_nocase(t, "n")) return bool_family::letters;
  return bool_family::yes_no;
}

const char* spell_bool(bool_family family, bool value) {
  switch (family) {
    case bool_family::digits: return value ? "1" : "0";
    case bool_family::words: return value ? "true" : "false";
    case bool_family::letters: return value ? "y" : "n";
    case bool_family::yes_no: break;
  }
  return value ? "yes" : "no";
}

// A part that is absent leaves its field in out as it was, so callers set defaults first: "3,1F"
// sets version 3 and stamp 31, while ",1F" sets only the stamp.
void parse_version(const char* text, ini_section_version& out) {
  if (!text || !*text) return;
  const char* comma = std::strchr(text, ',');
  std::string first(text, comma ? static_cast<size_t>(comma - text) : std::strlen(text));
  // Without the blank test, atoi would turn an empty first part into version 0.
  if (!trim(first).empty()) out.version = std::atoi(first.c_str());
  if (!comma) return;
  unsigned stamp = 0;
  if (std::sscanf(comma + 1, "%x", &stamp) == 1) out.stamp = stamp;
}

bool list_has_name(const char* list, const char* name) {
  std::string_view wanted = trim(name ? name : "");
  std::string_view rest(list ? list : "");
  // The body runs before the end test, so the last item is compared too, and an empty name matches
  // an empty list or item.
  while (true) {
    size_t comma = rest.find(',');
    if (equals_nocase(trim(rest.substr(0, comma)), wanted)) return true;
    if (comma == std::string_view::npos) return false;
    rest.remove_prefix(comma + 1);
  }
}

}  // namespace ini_text
