// Fuzz target: an .ini document read as the profile functions read it, then
// changed line by line. The input is the document, then NUL-separated
// section, key and value for the changes.
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "profile/ini_document.h"

namespace {

// Every read the profile functions make, over every section and key.
void read_everything(const hb::ini::document& d) {
  for (const std::string& section : d.section_names()) {
    HB_FUZZ_CHECK(d.has_section(section));
    for (const std::string& key : d.keys(section)) HB_FUZZ_CHECK(d.value(section, key).has_value());
    d.section_lines(section);
  }
}

// A document's text reads back to the same text.
void check_text_is_stable(const hb::ini::document& d) {
  const std::string text = d.text();
  HB_FUZZ_CHECK(hb::ini::document::parse(text).text() == text);
}

bool single_line(std::string_view s) { return s.find_first_of("\r\n") == std::string_view::npos; }

// A name the profile functions write as given: one line, trimmed, not
// empty, and read back as a name.
bool plain_section(std::string_view s) {
  return single_line(s) && !s.empty() && hb::ini::trim(s) == s && s.find(']') == std::string_view::npos;
}
bool plain_key(std::string_view k) {
  return single_line(k) && !k.empty() && hb::ini::trim(k) == k && k.find('=') == std::string_view::npos &&
         std::isalnum(static_cast<unsigned char>(k.front()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  hbfuzz::input in(data, size);
  hb::ini::document d = hb::ini::document::parse(in.part());
  read_everything(d);
  check_text_is_stable(d);

  const std::string_view section = in.part(), key = in.part(), value = in.part();
  if (!single_line(section) || !single_line(key) || !single_line(value)) return 0;
  d.set(section, key, value);
  if (plain_section(section) && plain_key(key) && single_line(value))
    HB_FUZZ_CHECK(d.value(section, key) == hb::ini::unquote(hb::ini::trim(value)));
  check_text_is_stable(d);
  d.replace_section(key, {std::string(value), std::string(section)});
  d.erase_key(section, key);
  d.erase_section(value);
  read_everything(d);
  check_text_is_stable(d);
  return 0;
}
