// An .ini file in memory, line by line: reads follow the platform's rules,
// changes touch only the lines they concern and keep the rest as written.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace hb::ini {

enum class line_kind { blank, comment, section, entry, other };

struct line {
  std::string raw;
  line_kind kind = line_kind::blank;
  std::string name;   // section name or key, blanks trimmed
  std::string value;  // entry value, blanks trimmed, quotes kept
};

line parse_line(std::string_view raw);

class document {
 public:
  static document parse(std::string_view text);
  std::string text() const;

  // Reads. Names compare without case; the first section or key of a name wins.
  std::vector<std::string> section_names() const;
  bool has_section(std::string_view section) const;
  std::vector<std::string> keys(std::string_view section) const;
  std::optional<std::string> value(std::string_view section, std::string_view key) const;
  // The section's lines as the profile functions return them: "key=value",
  // other lines whole, blank lines left out.
  std::vector<std::string> section_lines(std::string_view section) const;

  // Changes; each returns whether the document changed.
  bool set(std::string_view section, std::string_view key, std::string_view value);
  bool erase_key(std::string_view section, std::string_view key);
  bool erase_section(std::string_view section);
  bool replace_section(std::string_view section, const std::vector<std::string>& lines);

 private:
  // Index of the section's header line, or npos.
  size_t find_section(std::string_view section) const;
  // Notes every section's first header line by its name without case; after
  // every change of the lines, so that a read finds its section at once.
  void reindex();
  // One past the section's last line (the next header or the end).
  size_t section_end(size_t header) const;
  void append_section(std::string_view section);

  std::vector<line> lines_;
  std::unordered_map<std::string, size_t> sections_;
  std::string eol_ = "\n";
  bool byte_order_mark_ = false;  // a UTF-8 mark before the first line, kept on write
};

// Blank characters around names and values.
std::string_view trim(std::string_view s);
bool same_name(std::string_view a, std::string_view b);
// A value in matching single or double quotes loses them.
std::string unquote(std::string_view value);

}  // namespace hb::ini
