// The [PurgeTable] texts the cleaner and its dialog take from "hb_data.ini":
// limits a user may change, and a description run as a statement.
#include "cleaner/purge_text.h"

#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const char* skip_blanks(const char* p) {
  while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
  return p;
}

// Matches word (case-insensitive) followed by a blank; the text after it.
const char* match_word(const char* p, const char* word) {
  size_t n = std::strlen(word);
  if (strncasecmp(p, word, n) != 0 || !std::isspace(static_cast<unsigned char>(p[n]))) return nullptr;
  return skip_blanks(p + n);
}

}  // namespace

bool is_customizable_purge_value(const std::string& value) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (start <= value.size()) {
    size_t comma = value.find(',', start);
    if (comma == std::string::npos) comma = value.size();
    if (comma > start) fields.push_back(value.substr(start, comma - start));
    start = comma + 1;
  }
  if (fields.size() != 2) return false;
  return atoi(fields[0].c_str()) != 0 || atoi(fields[1].c_str()) != 0;
}

bool is_single_delete_of(const char* statement, const char* table) {
  if (!statement || !table || !*table) return false;
  // One statement: no separator, no comment that could hide a second one.
  if (std::strchr(statement, ';') || std::strstr(statement, "--") || std::strstr(statement, "/*")) return false;
  const char* p = match_word(skip_blanks(statement), "delete");
  if (p) p = match_word(p, "from");
  if (!p) return false;
  size_t n = std::strlen(table);
  if (strncasecmp(p, table, n) != 0) return false;
  p += n;
  if (!std::isspace(static_cast<unsigned char>(*p))) return false;
  p = match_word(skip_blanks(p), "where");
  return p && *p;
}

