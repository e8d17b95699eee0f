// Reading the UTF-16 script files: sections, lines and key = value pairs.
#include "base/resources/script_reader.h"

#include <windows.h>

namespace {
bool is_blank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }
}  // namespace

int script_reader::open(const char* path) {
  close();
  file_ = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file_ == INVALID_HANDLE_VALUE || !file_) {
    file_ = nullptr;
    return -1;
  }
  file_size_ = GetFileSize(file_, nullptr);
  mapping_ = CreateFileMappingA(file_, nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (!mapping_) {
    close();
    return -2;
  }
  view_ = MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, 0);
  if (!view_) {
    close();
    return -3;
  }
  // A view starts on a page, so its code units are aligned.
  text_ = std::u16string_view(static_cast<const char16_t*>(view_), file_size_ / 2);
  pos_ = 0;
  return 0;
}

void script_reader::attach(std::u16string_view text) {
  close();
  text_ = text;
  pos_ = 0;
}

void script_reader::close() {
  if (view_) UnmapViewOfFile(view_);
  if (mapping_) CloseHandle(mapping_);
  if (file_) CloseHandle(file_);
  view_ = nullptr;
  mapping_ = file_ = nullptr;
  file_size_ = 0;
  text_ = {};
  section_.clear();
  pos_ = 0;
}

std::optional<size_t> script_reader::find_section(std::u16string_view name, std::optional<size_t> start) {
  std::u16string tag = u"<";
  tag.append(name);
  tag += u'>';
  size_t from = start.value_or(0);
  if (from > text_.size()) return std::nullopt;
  size_t at = text_.find(tag, from);
  if (at == std::u16string_view::npos) return std::nullopt;
  section_.assign(name);
  pos_ = at + tag.size();
  return pos_;
}

bool script_reader::read_line(std::u16string& line) {
  line.clear();
  while (pos_ < text_.size() && is_blank(text_[pos_])) ++pos_;
  if (pos_ >= text_.size()) return false;
  size_t end = pos_;
  while (end < text_.size() && end - pos_ < max_line && text_[end] != u'\r' && text_[end] != u'\n') ++end;
  // A line that reaches the end of the file unfinished is not used.
  if (end == text_.size()) {
    pos_ = end;
    return false;
  }
  line.assign(text_.substr(pos_, end - pos_));
  pos_ = end;
  if (line.size() >= 2 + section_.size() && line[0] == u'<' && line[1] == u'/' &&
      std::u16string_view(line).substr(2, section_.size()) == section_)
    return false;
  return true;
}

bool script_reader::split_key_value(std::u16string_view line, std::u16string& key, std::u16string& value) {
  key.clear();
  value.clear();
  size_t eq = line.find(u'=');
  if (eq == std::u16string_view::npos) return false;
  key.assign(line.substr(0, eq));
  size_t i = eq + 1;
  if (i < line.size() && line[i] == u'*') ++i;
  if (i < line.size() && line[i] == u'~') ++i;
  const bool quoted = i < line.size() && line[i] == u'"';
  if (quoted) ++i;
  while (i < line.size() && value.size() < max_line) {
    char16_t c = line[i];
    if (quoted ? c == u'"' : (c == u' ' || c == u'\t')) break;
    if (c == u'\\' && i + 1 < line.size()) {
      char16_t e = line[i + 1];
      // An unknown escape keeps the escaped character.
      value += e == u'n' ? u'\n' : e == u'r' ? u'\r' : e;
      i += 2;
      continue;
    }
    value += c;
    ++i;
  }
  return true;
}
