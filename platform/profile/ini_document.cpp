// An .ini file in memory: parsing it, reading values and changing lines in place.
#include "profile/ini_document.h"

#include <strings.h>

namespace hb::ini {

// Strips spaces and tabs only, so other bytes stay. Text of nothing but blanks gives an empty
// view. The result points into s and lives no longer than the text behind it.
std::string_view trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

namespace {

// A name as same_name compares it: ASCII letters in one case.
std::string folded(std::string_view name) {
  std::string key(name);
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return key;
}

}  // namespace

// Takes off one pair of matching quotes: "'a b'" gives "a b". A lone quote is too short to be a
// pair, and differing ends leave the text whole.
std::string unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return std::string(v.substr(1, v.size() - 2));
  return std::string(v);
}

// Sorts a line by its first character after blanks, before looking for "=", so ";a=1" is a comment
// and "[a=b]" a header. raw keeps the line untrimmed, which lets text() write untouched lines back
// with their spacing.
line parse_line(std::string_view raw) {
  line l;
  l.raw = raw;
  std::string_view t = trim(raw);
  if (t.empty()) {
    l.kind = line_kind::blank;
  } else if (t.front() == '[') {
    l.kind = line_kind::section;
    // For "[abc]" the bracket is at 4, so 3 characters from 1 are the name. Without a closing
    // bracket the rest of the line is the name; text after the bracket counts for nothing here but
    // stays in raw.
    size_t close = t.find(']');
    l.name = trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
  } else if (t.front() == ';') {
    l.kind = line_kind::comment;
  } else if (size_t eq = t.find('='); eq != std::string_view::npos) {
    l.kind = line_kind::entry;
    l.name = trim(t.substr(0, eq));
    l.value = trim(t.substr(eq + 1));
  } else {
    l.kind = line_kind::other;
  }
  return l;
}

document document::parse(std::string_view text) {
  document d;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") {
    d.byte_order_mark_ = true;
    text.remove_prefix(3);
  }
  // The first line end decides for the whole document, since text() ends each line with eol_. A
  // file of mixed endings comes out with one kind.
  size_t first_nl = text.find('\n');
  if (first_nl != std::string_view::npos && first_nl > 0 && text[first_nl - 1] == '\r') d.eol_ = "\r\n";
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    size_t end = nl == std::string_view::npos ? text.size() : nl;
    std::string_view raw = text.substr(pos, end - pos);
    // Every CR before the LF ends the line: a file passed between systems
    // may end a line with "\r\r\n", and no value ends in a CR.
    while (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    d.lines_.push_back(parse_line(raw));
    // Steps over the LF. With no LF left, this passes the end and stops the loop; text that ends
    // in an LF yields no extra empty line.
    pos = end + 1;
  }
  d.reindex();
  return d;
}

// Each line gets an ending, so a last line that had none gains one.
std::string document::text() const {
  std::string out = byte_order_mark_ ? "\xEF\xBB\xBF" : "";
  for (const line& l : lines_) {
    out += l.raw;
    out += eol_;
  }
  return out;
}

size_t document::find_section(std::string_view section) const {
  const auto found = sections_.find(folded(section));
  return found == sections_.end() ? std::string::npos : found->second;
}

// Must run after any change that adds, removes or moves lines, because the index holds line
// positions. emplace keeps the entry already there, so of repeated headers the first is found.
void document::reindex() {
  sections_.clear();
  for (size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i].kind == line_kind::section) sections_.emplace(folded(lines_[i].name), i);
}

// Gives the position one past the section's last line: the next header or the end of the document.
// header must be a real position, so callers rule out npos first.
size_t document::section_end(size_t header) const {
  size_t i = header + 1;
  while (i < lines_.size() && lines_[i].kind != line_kind::section) ++i;
  return i;
}

std::vector<std::string> document::section_names() const {
  std::vector<std::string> names;
  // A name's first header is the one the index holds.
  for (size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i].kind == line_kind::section && find_section(lines_[i].name) == i) names.push_back(lines_[i].name);
  return names;
}

bool document::has_section(std::string_view section) const {
  return find_section(section) != std::string::npos;
}

std::vector<std::string> document::keys(std::string_view section) const {
  std::vector<std::string> out;
  size_t h = find_section(section);
  if (h == std::string::npos) return out;
  for (size_t i = h + 1, end = section_end(h); i < end; ++i)
    if (lines_[i].kind == line_kind::entry) out.push_back(lines_[i].name);
  return out;
}

// The first matching entry of the first section of that name wins. An entry "key=" gives an empty
// string, while a missing key or section gives nullopt.
std::optional<std::string> document::value(std::string_view section, std::string_view key) const {
  size_t h = find_section(section);
  if (h == std::string::npos) return std::nullopt;
  for (size_t i = h + 1, end = section_end(h); i < end; ++i)
    if (lines_[i].kind == line_kind::entry && same_name(lines_[i].name, key)) return unquote(lines_[i].value);
  return std::nullopt;
}

// Entries come out as "name=value" without blanks around the "=", but with their quotes. Comments
// and other lines are kept trimmed; blank lines are dropped.
std::vector<std::string> document::section_lines(std::string_view section) const {
  std::vector<std::string> out;
  size_t h = find_section(section);
  if (h == std::string::npos) return out;
  for (size_t i = h + 1, end = section_end(h); i < end; ++i) {
    const line& l = lines_[i];
    if (l.kind == line_kind::entry)
      out.push_back(l.name + "=" + l.value);
    else if (l.kind != line_kind::blank)
      out.emplace_back(trim(l.raw));
  }
  return out;
}

// Leaves the index as it was: the caller reindexes once its own lines are in too.
void document::append_section(std::string_view section) {
  lines_.push_back(parse_line("[" + std::string(section) + "]"));
}

// Returns whether the document changed. Only the first entry of that name is rewritten.
bool document::set(std::string_view section, std::string_view key, std::string_view value) {
  size_t h = find_section(section);
  if (h == std::string::npos) {
    append_section(section);
    lines_.push_back(parse_line(std::string(key) + "=" + std::string(value)));
    reindex();
    return true;
  }
  size_t end = section_end(h);
  // Starts at the header, so a section with no content gets its key right below it. With a header
  // at 4, an entry at 5 and a blank at 6, the new key goes in at 6.
  size_t last_content = h;
  for (size_t i = h + 1; i < end; ++i) {
    line& l = lines_[i];
    if (l.kind == line_kind::entry && same_name(l.name, key)) {
      std::string raw = l.name + "=" + std::string(value);  // the key keeps its spelling
      // Compares the whole line, not just the value: setting "a = 1" to 1 rewrites it as "a=1" and
      // counts as a change.
      if (raw == l.raw) return false;
      l = parse_line(raw);
      // A key that begins with "[" turns its line into a header.
      reindex();
      return true;
    }
    if (l.kind != line_kind::blank) last_content = i;
  }
  // A new key goes after the section's last line, before blank lines that
  // set off the next section.
  lines_.insert(lines_.begin() + std::ptrdiff_t(last_content + 1),
                parse_line(std::string(key) + "=" + std::string(value)));
  reindex();
  return true;
}

// Removes each entry of that name, not just the first; otherwise value() would then find the next
// one.
bool document::erase_key(std::string_view section, std::string_view key) {
  size_t h = find_section(section);
  if (h == std::string::npos) return false;
  bool changed = false;
  size_t end = section_end(h);
  for (size_t i = h + 1; i < end;) {
    if (lines_[i].kind == line_kind::entry && same_name(lines_[i].name, key)) {
      lines_.erase(lines_.begin() + std::ptrdiff_t(i));
      // The following line has moved into i, so i stays and the end comes down by one.
      --end;
      changed = true;
    } else {
      ++i;
    }
  }
  if (changed) reindex();
  return changed;
}

// Removes repeated sections of the name too. Reindexing within the loop is what lets the next
// lookup find the following header, or none.
bool document::erase_section(std::string_view section) {
  bool changed = false;
  for (size_t h = find_section(section); h != std::string::npos; h = find_section(section)) {
    lines_.erase(lines_.begin() + std::ptrdiff_t(h), lines_.begin() + std::ptrdiff_t(section_end(h)));
    reindex();
    changed = true;
  }
  return changed;
}

// Swaps the lines below the first header of that name and keeps the header itself; an empty list
// leaves just the header. Lines given may be headers themselves, which the final reindex takes in.
bool document::replace_section(std::string_view section, const std::vector<std::string>& new_lines) {
  size_t h = find_section(section);
  std::vector<line> parsed;
  for (const std::string& s : new_lines) parsed.push_back(parse_line(s));
  if (h == std::string::npos) {
    append_section(section);
    lines_.insert(lines_.end(), parsed.begin(), parsed.end());
    reindex();
    return true;
  }
  size_t end = section_end(h);
  lines_.erase(lines_.begin() + std::ptrdiff_t(h + 1), lines_.begin() + std::ptrdiff_t(end));
  lines_.insert(lines_.begin() + std::ptrdiff_t(h + 1), parsed.begin(), parsed.end());
  reindex();
  return true;
}

}  // namespace hb::ini
