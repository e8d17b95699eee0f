// The banner blocker's list files read and written: sections, skipped lines and bounded lines.
#include "ads_list_files.h"

#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>

#include <windows.h>

#include "ads_settings.h"

namespace {

constexpr size_t kListLine = 253;
constexpr size_t kKeywordListLine = 99;
constexpr char kWordsHeader[] = "[AdsWords]";
constexpr char kSizesHeader[] = "[AdsSizes]";

// The next line of at most limit bytes, cut at its first CR or LF; the rest
// of a longer line is dropped so that it never becomes an entry of its own.
bool next_line(std::FILE* file, size_t limit, std::string& line) {
  line.clear();
  int c = 0;
  while ((c = std::fgetc(file)) != EOF && c != '\n' && c != '\r')
    if (line.size() < limit) line += static_cast<char>(c);
  if (c == '\r') {
    const int next = std::fgetc(file);
    if (next != '\n' && next != EOF) std::ungetc(next, file);
  }
  const bool more = c != EOF || !line.empty();
  // A keyword is text: a NUL byte ends it.
  line.resize(std::strlen(line.c_str()));
  return more;
}

bool skipped(const std::string& line) {
  return line.empty() || line[0] == '+' || line[0] == ';' || line[0] == '\\';
}

bool parse_size(const std::string& line, uint32_t& size) {
  int width = -1, height = -1;
  if (std::sscanf(line.c_str(), "%dx%d", &width, &height) != 2) return false;
  if (width < 0 || height < 0 || static_cast<uint32_t>(width) > kMaxSizeSide ||
      static_cast<uint32_t>(height) > kMaxSizeSide)
    return false;
  size = static_cast<uint32_t>(width) << 16 | static_cast<uint32_t>(height);
  return true;
}

// Lines gathered and written in blocks through the platform's file API,
// whose failing write sets the error the user is shown.
class line_writer {
 public:
  explicit line_writer(HANDLE file) : file(file) {}
  bool put(const char* text) {
    pending += text;
    pending += "\r\n";
    return pending.size() < kBlock || flush();
  }
  bool flush() {
    DWORD done = 0;
    if (!WriteFile(file, pending.data(), static_cast<DWORD>(pending.size()), &done, nullptr))
      return false;
    pending.clear();
    return true;
  }

 private:
  static constexpr size_t kBlock = 1 << 16;
  HANDLE file;
  std::string pending;
};

}  // namespace

int import_ads_list(std::FILE* file, string_list_ex& keywords, unsigned_list& sizes) {
  enum { words, size_lines, other } section = words;
  std::set<std::string> new_keywords;
  std::set<uint32_t> new_sizes;
  std::string line;
  while (next_line(file, kListLine, line)) {
    if (skipped(line)) continue;
    if (_stricmp(line.c_str(), kWordsHeader) == 0) {
      section = words;
    } else if (_stricmp(line.c_str(), kSizesHeader) == 0) {
      section = size_lines;
    } else if (line.front() == '[' && line.back() == ']') {
      section = other;
    } else if (section == words) {
      new_keywords.insert(line);
    } else if (uint32_t size = 0; section == size_lines && parse_size(line, size)) {
      new_sizes.insert(size);
    }
  }
  // What the lists hold, hashed: a list of any length is walked once.
  // The views stay valid, the list's strings are neither moved nor freed here.
  std::unordered_set<std::string_view> held_keywords;
  held_keywords.reserve(static_cast<size_t>(keywords.count));
  for (auto* n = keywords.first; n; n = n->next) held_keywords.insert(n->data);
  std::unordered_set<uint32_t> held_sizes;
  held_sizes.reserve(static_cast<size_t>(sizes.count));
  for (auto* n = sizes.first; n; n = n->next) held_sizes.insert(n->data);
  int added = 0;
  for (const std::string& k : new_keywords)
    if (!held_keywords.contains(k) && keywords.append(k.c_str())) ++added;
  for (uint32_t s : new_sizes)
    if (!held_sizes.contains(s)) {
      sizes.add(s);
      ++added;
    }
  return added;
}

int export_ads_list(HANDLE file, const string_list_ex& keywords, const unsigned_list& sizes,
                    int* written) {
  *written = 0;
  line_writer out(file);
  if (!out.put(kWordsHeader)) return 2;
  for (auto* n = keywords.first; n; n = n->next, ++*written)
    if (!out.put(n->data)) return 3;
  if (!out.put("") || !out.put(kSizesHeader)) return 4;
  for (auto* n = sizes.first; n; n = n->next, ++*written) {
    char text[32];
    std::snprintf(text, sizeof text, "%dx%d", static_cast<int>(n->data >> 16),
                  static_cast<int>(n->data & 0xFFFF));
    if (!out.put(text)) return 5;
  }
  // What is left fails as the last step whose lines it holds.
  if (!out.flush()) return sizes.first ? 5 : 4;
  return 0;
}

void import_keyword_list(std::FILE* file, string_list_ex& keywords) {
  keywords.reset();
  std::string line;
  while (next_line(file, kKeywordListLine, line))
    if (!skipped(line)) keywords.append(line.c_str());
}
