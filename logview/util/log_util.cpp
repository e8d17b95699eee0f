// hb_log's small helpers: icon specs, comma lists, error boxes, unique filter names, SQL parts.
#include "util/log_util.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/module.h"
#include "module/log_module.h"

namespace {

// Parses short setting texts, picks unused numbered names for the ini file, shows system errors
// and takes simple SQL texts apart. The two name functions gather the names in use once through
// section_names, then count up from 0 until a candidate is free. The query tests and split_sql all
// rest on find_sql_word, so they agree on what counts as a keyword and what is literal text.
constexpr size_t kListText = 1023;
constexpr size_t kNameBuffer = 1024;
constexpr DWORD kSectionNames = 32000;

std::vector<std::string> section_names(const char* ini) {
  std::vector<std::string> names;
  if (!ini) return names;
  std::vector<char> buffer(kSectionNames, '\0');
  GetPrivateProfileSectionNamesA(buffer.data(), kSectionNames, ini);
  // The names lie end to end, each with its terminator, and an empty name ends them: "A\0B\0\0"
  // gives A and B. The zeroed buffer makes an empty result stop at once.
  for (const char* name = buffer.data(); *name; name += std::strlen(name) + 1) names.emplace_back(name);
  return names;
}

std::string trim_spaces(std::string piece) {
  size_t begin = piece.find_first_not_of(' ');
  if (begin == std::string::npos) return std::string();
  size_t end = piece.find_last_not_of(' ');
  return piece.substr(begin, end - begin + 1);
}

}  // namespace

HINSTANCE get_resource_instance() {
  ::module* m = get_module();
  return m && m->resource_instance ? m->resource_instance : get_module_instance();
}

bool parse_icon_spec(const char* spec, char* path, int* index) {
  if (!spec || !path || !index) return false;
  const char* comma = std::strchr(spec, ',');
  // A comma in first place means there is no file part.
  if (!comma || comma == spec) return false;
  std::string file(spec, comma);
  // The path buffer holds MAX_PATH bytes; a longer name would be cut to another file.
  if (file.size() >= MAX_PATH) return false;
  *index = std::atoi(comma + 1);
  // A colon marks a name that already carries a drive, so it skips the Paths lookup.
  if (file.find(':') != std::string::npos) {
    std::memcpy(path, file.c_str(), file.size() + 1);
    return true;
  }
  _string resolved = read_paths_value(file.c_str());
  // The index has already been written when this fails, while path is still untouched.
  if (static_cast<size_t>(resolved.length()) >= MAX_PATH) return false;
  std::memcpy(path, resolved.c_str(), static_cast<size_t>(resolved.length()) + 1);
  return true;
}

bool parse_comma_list(const char* text, string_list& list) {
  if (!text) return false;
  std::string copy(text, strnlen(text, kListText));
  size_t start = 0;
  // For "a,,b" start takes the values 0, 2 and 3, then 5, which is past the size of 4 and ends the
  // loop. The piece at 2 has no length and is skipped.
  while (start <= copy.size()) {
    size_t comma = copy.find(',', start);
    if (comma == std::string::npos) comma = copy.size();
    if (comma > start) list.add(_string(trim_spaces(copy.substr(start, comma - start)).c_str()));
    start = comma + 1;
  }
  return list.count > 0;
}

void show_system_error(DWORD code, HWND parent, const char* title) {
  if (code == 0) return;
  char* text = nullptr;
  // The system allocates the text, hence the address of the pointer as buffer and the LocalFree
  // below. Inserts such as %1 stay as written, since no arguments are passed.
  FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                 nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<char*>(&text), 0,
                 nullptr);
  MessageBoxA(parent, text ? text : "", title, MB_ICONERROR);
  if (text) LocalFree(text);
}

_string unique_section_name(const char* prefix) {
  if (!prefix) return _string("");
  std::vector<std::string> names = section_names(get_log_ini_path());
  char candidate[kNameBuffer];
  // With sections Filter0 and Filter2, the prefix "Filter" gives Filter1: the lowest free number
  // wins.
  for (int n = 0;; ++n) {
    // A name that does not fit would be cut and could equal a section.
    int length = snprintf_z(candidate, sizeof candidate, "%s%d", prefix, n);
    if (length < 0 || static_cast<size_t>(length) >= sizeof candidate) return _string("");
    bool taken = false;
    for (const std::string& name : names) taken = taken || name == candidate;
    if (!taken) return _string(candidate);
  }
}

_string unique_display_name(const char* name) {
  if (!name) return _string("");
  // Up to this length a candidate fits: 1000 characters, " #" and at most 10 digits make 1012,
  // below the 1024 of the buffer.
  if (std::strlen(name) > 1000) return _string(name);
  const char* ini = get_log_ini_path();
  std::vector<std::string> shown;
  for (const std::string& section : section_names(ini)) {
    char display[kNameBuffer] = {};
    GetPrivateProfileStringA(section.c_str(), "DisplayName", "", display, sizeof display, ini);
    if (*display) shown.emplace_back(display);
  }
  char candidate[kNameBuffer];
  for (int n = 0;; ++n) {
    int length = snprintf_z(candidate, sizeof candidate, "%s #%d", name, n);
    if (length < 0 || static_cast<size_t>(length) >= sizeof candidate) return _string("");
    bool taken = false;
    for (const std::string& text : shown) taken = taken || _stricmp(text.c_str(), candidate) == 0;
    if (!taken) return _string(candidate);
  }
}

const char* find_sql_word(const char* sql, const char* word, const char* from) {
  if (!sql || !word || !*word) return nullptr;
  const size_t length = std::strlen(word);
  if (!from) from = sql;
  char quote = 0;
  // Scans from sql even when from lies further on, because only the text before from tells whether
  // from is inside a literal.
  for (const char* c = sql; *c; ++c) {
    if (quote) {
      // In 'it''s' the first inner quote closes the literal and the second opens it again at once,
      // so no match can start between them.
      if (*c == quote) quote = 0;
      continue;
    }
    if (c >= from && std::strncmp(c, word, length) == 0) return c;
    if (*c == '\'' || *c == '"') quote = *c;
  }
  return nullptr;
}

bool is_plain_query(const char* sql) {
  if (!sql || find_sql_word(sql, " join ") || find_sql_word(sql, " group ")) return false;
  const char* where = find_sql_word(sql, " where ");
  // Searching from where + 1 passes over the first match, so a hit means a second " where ", as in
  // a union of two filtered selects.
  return !where || !find_sql_word(sql, " where ", where + 1);
}

bool is_plain_unordered_query(const char* sql) {
  return is_plain_query(sql) && !find_sql_word(sql, " order ");
}

bool split_sql(const char* sql, _string& head, _string& where, _string& order) {
  if (!sql) return false;
  static constexpr char where_word[] = " where ";
  static constexpr char order_word[] = " order by ";
  const char* w = find_sql_word(sql, where_word);
  const char* o = find_sql_word(sql, order_word);
  if (w && o && o < w) return false;
  // Cleared only after the checks, so a false result leaves all three untouched. sql must not
  // point into any of them, as it is read again below.
  head.assign("");
  where.assign("");
  order.assign("");
  const char* head_end = w ? w : (o ? o : sql + std::strlen(sql));
  // The size passed is one more than the characters wanted. For "select a from t where b=1 order
  // by c" the head has 15 characters and 16 is passed; the where part "b=1" passes 4.
  head.assign(sql, static_cast<int32_t>(head_end - sql) + 1);
  if (w) {
    // sizeof counts the terminator, so one less steps just past the keyword and its closing blank.
    const char* from = w + sizeof where_word - 1;
    const char* to = o ? o : from + std::strlen(from);
    where.assign(from, static_cast<int32_t>(to - from) + 1);
  }
  if (o) order.assign(o + sizeof order_word - 1);
  return true;
}
