// The banner blocker's settings file: keyword sections, [AdBannerSizes], [Ads] and
// [AdTrustedServers].
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include "ads_settings.h"
#include "base/ini.h"
#include "base/trace_log.h"
#include "interfaces/host_event_record.h"

namespace {

constexpr char kAds[] = "Ads";
constexpr char kHtmlSections[] = "HtmlSections";
constexpr char kKeywordSection[] = "AdBannerHtmlStrings";
constexpr char kOldKeywordSection[] = "Ads\\Ads Strings";
constexpr char kSizeSection[] = "AdBannerSizes";
constexpr char kOldSizeSection[] = "Ads\\Ad Sizes";
constexpr char kTrustedSection[] = "AdTrustedServers";
constexpr size_t kMaxKeyword = 999;
constexpr size_t kSectionBuffer = 32766;
constexpr size_t kSectionReserve = 1000;
constexpr size_t kLineLength = 80;
constexpr size_t kTrustedLimit = 32767;
constexpr const char* kSwitchNames[] = {"EnableAds", "EnableSize", "EnableBlock", "CheckAdObjects"};

// Byte classes of a keyword line, in the order the tokenizer tests them.
enum : uint8_t { kText, kEscapeMark, kSeparator, kLineEnd };

constexpr std::array<uint8_t, 256> kLineClass = [] {
  std::array<uint8_t, 256> table{};
  table[','] = table[' '] = kSeparator;
  table['%'] = kEscapeMark;
  table[0] = kLineEnd;
  return table;
}();

// A byte's value as a hexadecimal digit, or -1.
constexpr std::array<int8_t, 256> kHexValue = [] {
  std::array<int8_t, 256> table{};
  for (int c = 0; c < 256; ++c)
    table[c] = c >= '0' && c <= '9'   ? static_cast<int8_t>(c - '0')
               : c >= 'a' && c <= 'f' ? static_cast<int8_t>(c - 'a' + 10)
               : c >= 'A' && c <= 'F' ? static_cast<int8_t>(c - 'A' + 10)
                                      : int8_t{-1};
  return table;
}();

uint8_t* switch_field(ads_settings& s, int i) {
  uint8_t* fields[] = {&s.EnableAds, &s.EnableSize, &s.EnableBlock, &s.CheckAdObjects};
  return fields[i];
}

// Reads sections whole however long, into one buffer kept between them.
class section_reader {
 public:
  // Calls take(line) for every line of the section, in file order; the
  // line's bytes are the reader's own and may be rewritten in place.
  template <class Take>
  void for_each_line(const char* section, const char* path, Take take) {
    DWORD got = 0;
    for (;;) {
      got = GetPrivateProfileSectionA(section, buffer.get(), size, path);
      if (got + 2 < size) break;
      size *= 2;
      buffer.reset(new char[size]);
    }
    // The next line is found before take may write a NUL into this one.
    for (char *p = buffer.get(), *next = nullptr; p < buffer.get() + got && *p; p = next) {
      next = p + std::strlen(p) + 1;
      take(p);
    }
  }

 private:
  DWORD size = 32767;
  std::unique_ptr<char[]> buffer{new char[size]};
};

// The plug-in's own keyword sections: the name, it followed by digits, and
// the older section. The file is shared with every plug-in of the host.
bool own_keyword_section(const std::string& name) {
  if (_stricmp(name.c_str(), kOldKeywordSection) == 0) return true;
  const size_t base = sizeof kKeywordSection - 1;
  if (name.size() < base || _strnicmp(name.c_str(), kKeywordSection, base) != 0) return false;
  for (size_t i = base; i < name.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

// The names of "HtmlSections": each ends at a comma; blanks after a comma
// are skipped. Foreign names are traced and dropped.
std::vector<std::string> listed_sections(const char* text) {
  std::vector<std::string> names;
  const char* p = text;
  while (*p) {
    while (*p == ' ') ++p;
    const char* end = std::strchr(p, ',');
    std::string name = end ? std::string(p, end) : std::string(p);
    if (!name.empty()) {
      if (own_keyword_section(name))
        names.push_back(name);
      else
        trace_log::write(nullptr, "[ads_view] section '%s' is not the plug-in's: left alone",
                         name.c_str());
    }
    if (!end) break;
    p = end + 1;
  }
  return names;
}

// The value whole: "HtmlSections" names as many sections as the keywords
// took, and a name left unread would lose its keywords.
std::string read_string(const char* section, const char* key, const char* def, const char* path) {
  std::string buffer(10000, '\0');
  for (;;) {
    const DWORD got = GetPrivateProfileStringA(section, key, def, buffer.data(),
                                               static_cast<DWORD>(buffer.size()), path);
    if (got + 1 < buffer.size()) {
      buffer.resize(got);
      return buffer;
    }
    buffer.assign(buffer.size() * 2, '\0');
  }
}

// Every section of the file that is one of the plug-in's keyword sections,
// named in "HtmlSections" or not: one no longer named is an orphan.
std::vector<std::string> own_sections_in_file(const char* path) {
  std::string names(32767, '\0');
  DWORD got = 0;
  for (;;) {
    got = GetPrivateProfileSectionNamesA(names.data(), static_cast<DWORD>(names.size()), path);
    if (got + 2 < names.size()) break;
    names.assign(names.size() * 2, '\0');
  }
  std::vector<std::string> own;
  for (const char* p = names.data(); p < names.data() + got && *p; p += std::strlen(p) + 1)
    if (own_keyword_section(p)) own.emplace_back(p);
  return own;
}

// The escape at in, a "%" followed by room bytes of its token: "%%" and "%"
// with two hexadecimal digits give one byte, a lone "%" stays.
char take_escape(const char*& in, size_t room) {
  if (room >= 1 && in[1] == '%') {
    in += 2;
    return '%';
  }
  if (room >= 2) {
    const int high = kHexValue[static_cast<uint8_t>(in[1])];
    const int low = high >= 0 ? kHexValue[static_cast<uint8_t>(in[2])] : -1;
    if (low >= 0) {
      in += 3;
      return static_cast<char>(high << 4 | low);
    }
  }
  ++in;
  return '%';
}

// Tokens are unescaped where they stand, in one pass: a keyword is never
// longer than its escaped form. A token ends at a separator or the line's
// NUL, neither of which continues an escape, so no byte past it is read.
void load_keyword_line(char* line, string_list_ex::refill& keywords) {
  const char* in = line;
  for (;;) {
    while (kLineClass[static_cast<uint8_t>(*in)] == kSeparator) ++in;
    if (!*in) break;
    char* const token = line + (in - line);
    char* out = token;
    for (uint8_t c; (c = kLineClass[static_cast<uint8_t>(*in)]) < kSeparator;)
      *out++ = c == kText ? *in++ : take_escape(in, SIZE_MAX);
    // A keyword is text: an escaped NUL ends it, and one that ends before
    // it begins would match every page.
    const size_t length = strnlen(token, std::min(static_cast<size_t>(out - token), kMaxKeyword));
    if (length > 0) keywords.append(token, length);
  }
}

void load_sizes(ads_settings& settings, const char* path, section_reader& reader) {
  bool any = false;
  auto take = [&](const char* line) {
    any = true;
    int width = 0, height = 0;
    if (std::sscanf(line, "%dx%d", &width, &height) != 2) return;
    if (width < 0 || width > 0xFFFF || height < 0 || height > 0xFFFF) return;
    settings.sizes.add(static_cast<uint32_t>(width) << 16 | static_cast<uint32_t>(height));
  };
  reader.for_each_line(kSizeSection, path, take);
  if (!any) reader.for_each_line(kOldSizeSection, path, take);
}

}  // namespace

bool trusted_server_fits(const char* name) {
  if (!name || !name[0] || name[0] == '[' || name[0] == ';') return false;
  // A rule's pattern holds the name with its NUL.
  if (strnlen(name, host_rule::max_pattern) >= host_rule::max_pattern) return false;
  for (const char* p = name; *p; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c <= 0x20 || c == 0x7F) return false;
  }
  return true;
}

bool keyword_fits(const char* keyword) {
  return keyword && keyword[0] && strnlen(keyword, kMaxKeyword + 1) <= kMaxKeyword;
}

std::string escape_keyword(const char* keyword) {
  std::string out;
  for (const char* p = keyword; *p; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c == '%') {
      out += "%%";
    } else if (c == '=' || c == '\'' || c == ';' || c == ' ' || c == ',' || c == '[' || c == ']' ||
               c < 0x20 || c == 0x7F) {
      static constexpr char kDigits[] = "0123456789abcdef";
      out += '%';
      out += kDigits[c >> 4];
      out += kDigits[c & 0xF];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

size_t unescape_keyword_in_place(char* token, size_t length) {
  auto* mark = static_cast<char*>(std::memchr(token, '%', length));
  if (!mark) return length;
  const char* in = mark;
  const char* const end = token + length;
  char* out = mark;
  while (in < end)
    *out++ = *in == '%' ? take_escape(in, static_cast<size_t>(end - in - 1)) : *in++;
  return static_cast<size_t>(out - token);
}

void unescape_keyword_into(const char* token, size_t length, std::string& out) {
  out.assign(token, length);
  out.resize(unescape_keyword_in_place(out.data(), length));
}

std::string unescape_keyword(const char* token, size_t length) {
  std::string out;
  unescape_keyword_into(token, length, out);
  return out;
}

int load_ads_ini(ads_settings& settings, const char* path) {
  if (settings.skip_next_ini_load) {
    settings.skip_next_ini_load = 0;
    return 1;
  }
  // The lists are emptied as they are rewritten.
  settings.sizes.reset();
  section_reader reader;
  {
    string_list_ex::refill keywords(settings.keywords);
    for (const std::string& section :
         listed_sections(read_string(kAds, kHtmlSections, kOldKeywordSection, path).c_str()))
      reader.for_each_line(section.c_str(), path, [&](char* line) {
        if (line[0] != ';') load_keyword_line(line, keywords);
      });
  }
  load_sizes(settings, path, reader);
  for (int i = 0; i < 4; ++i)
    *switch_field(settings, i) =
        ini_read_bool(kAds, kSwitchNames[i], *switch_field(settings, i) != 0, path) ? 1 : 0;
  settings.BlockType =
      static_cast<int32_t>(GetPrivateProfileIntA(kAds, "BlockType", settings.BlockType, path));
  string_list_ex::refill trusted(settings.trusted_servers);
  reader.for_each_line(kTrustedSection, path, [&](const char* line) {
    if (trusted_server_fits(line))
      trusted.append(line, std::strlen(line));
    else
      trace_log::write(nullptr, "[ads_view] trusted server '%s' skipped", line);
  });
  trace_log::write(nullptr, "[ads_view] load config %s", path);
  return 1;
}

namespace {

// One keyword section's lines, built as WritePrivateProfileSectionA takes
// them: each line ended by a NUL.
struct keyword_sections {
  explicit keyword_sections(const char* path) : path(path) {}
  const char* path;
  std::string names = kKeywordSection;  // "HtmlSections"
  std::string current = kKeywordSection;
  std::string text;  // the finished lines, each with its NUL
  std::string line;
  int counter = 0;

  size_t used() const { return text.size() + line.size(); }
  void end_line() {
    if (line.empty()) return;
    text += line;
    text += '\0';
    line.clear();
  }
  void write() {
    end_line();
    std::string data = text;
    data += '\0';
    WritePrivateProfileSectionA(current.c_str(), data.c_str(), path);
    text.clear();
  }
  void next_section() {
    write();
    current = kKeywordSection + std::to_string(counter++);
    names += ", " + current;
  }
  // A keyword that does not fit whole starts the next section; none is cut.
  void add(const std::string& escaped) {
    const size_t needed = (line.empty() ? 0 : 2) + escaped.size() + 1;
    if (kSectionBuffer - std::min(used(), kSectionBuffer) < kSectionReserve ||
        used() + needed > kSectionBuffer)
      if (used() > 0) next_section();
    if (!line.empty()) line += ", ";
    line += escaped;
    if (line.size() > kLineLength) end_line();
  }
};

void delete_section(const char* section, const char* path) {
  WritePrivateProfileStringA(section, nullptr, nullptr, path);
}

void store_trusted_servers(const ads_settings& settings, const char* path) {
  delete_section(kTrustedSection, path);
  std::string data;
  for (auto* n = settings.trusted_servers.first; n; n = n->next) {
    if (!trusted_server_fits(n->data)) {
      trace_log::write(nullptr, "[ads_view] trusted server '%s' cannot be a line: not written",
                       n->data);
      continue;
    }
    data += n->data;
    data += '\0';
  }
  // An empty list still leaves its section, empty.
  data += '\0';
  WritePrivateProfileSectionA(kTrustedSection, data.c_str(), path);
}

}  // namespace

int store_ads_ini(const ads_settings& settings, const char* path) {
  for (const std::string& section :
       listed_sections(read_string(kAds, kHtmlSections, "", path).c_str()))
    delete_section(section.c_str(), path);
  for (const std::string& section : own_sections_in_file(path)) delete_section(section.c_str(), path);
  for (const char* section : {kOldKeywordSection, kOldSizeSection, kSizeSection})
    delete_section(section, path);
  keyword_sections sections(path);
  for (auto* n = settings.keywords.first; n; n = n->next) sections.add(escape_keyword(n->data));
  sections.write();
  std::string sizes;
  for (auto* n = settings.sizes.first; n; n = n->next) {
    char line[32];
    std::snprintf(line, sizeof line, "%dx%d", static_cast<int>(n->data >> 16),
                  static_cast<int>(n->data & 0xFFFF));
    sizes += line;
    sizes += '\0';
  }
  sizes += '\0';
  WritePrivateProfileSectionA(kSizeSection, sizes.c_str(), path);
  const uint8_t switches[] = {settings.EnableAds, settings.EnableSize, settings.EnableBlock,
                              settings.CheckAdObjects};
  for (int i = 0; i < 4; ++i) ini_write_bool(kAds, kSwitchNames[i], switches[i] != 0, path);
  WritePrivateProfileStringA(kAds, kHtmlSections, sections.names.c_str(), path);
  WritePrivateProfileStringA(kAds, "BlockType", std::to_string(settings.BlockType).c_str(), path);
  store_trusted_servers(settings, path);
  trace_log::write(nullptr, "[ads_view] store config %s", path);
  return 1;
}
