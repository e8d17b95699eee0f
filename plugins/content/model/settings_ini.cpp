// The active-content settings in .ini files: "host_list" written and read, and the older layout converted.
#include "settings_ini.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/compare.h"
#include "base/ini.h"
#include "base/trace_log.h"

namespace {

// Storing wipes the section and writes each entry as one key, while loading takes one of two
// paths, chosen by whether the older section still has an "Enabled" value. On the older path,
// convert_older_layout passes quoted lines to parse_legacy_line, which changes the settings
// directly, and the newer section then supplies only the three flags. On the other path,
// read_lines gathers new site entries for one bulk insert and leaves reserved_values pointing into
// the section text, so that buffer must stay alive and unchanged until read_flags has run. Both
// directions hold the settings lock from start to end.
constexpr char kSection[] = "host_list";
constexpr char kDefaultKey[] = "_default";
constexpr char kMailKey[] = "_mailnews";
constexpr char kNewSiteKey[] = "_new_site_flag";
constexpr char kWebKey[] = "_enable_www_filtering";
constexpr char kMailFilterKey[] = "_enable_mail_filtering";
constexpr char kOldSection[] = "Web";
constexpr char kOldSites[] = "Web\\Sites";
constexpr size_t kLegacyLineMax = 1023;
// A longer word is cut before it is compared. Every known keyword is far shorter, so a cut word
// cannot match one by accident.
constexpr size_t kKeywordMax = 19;
constexpr size_t kCodeSize = 100;

void write_code(const host_config& config, const char* key, const char* path) {
  char code[kCodeSize];
  config.write_state_code(code, sizeof code);
  WritePrivateProfileStringA(kSection, key, code, path);
}

// A missing key and a key with an empty value both come back as an empty string; the caller tests
// only for that.
std::string read_value(const char* section, const char* key, const char* path) {
  char value[kCodeSize] = {};
  GetPrivateProfileStringA(section, key, "", value, sizeof value, path);
  return value;
}

// The first value of each reserved key, as a look-up of that key finds it.
struct reserved_values {
  const char* web = nullptr;
  const char* mail = nullptr;
  const char* new_site = nullptr;
  const char* web_filtering = nullptr;
  const char* mail_filtering = nullptr;

  // A slot is filled only while it is null, so of two "_default" lines the first counts. An empty
  // value fills its slot too, since the pointer is then not null.
  void take(const char* key, const char* value) {
    const struct {
      const char* name;
      const char** slot;
    } keys[] = {{kDefaultKey, &web},    {kMailKey, &mail}, {kNewSiteKey, &new_site},
                {kWebKey, &web_filtering}, {kMailFilterKey, &mail_filtering}};
    for (const auto& k : keys)
      if (!*k.slot && cmp_string_nocase(key, k.name) == 0) *k.slot = value;
  }
};

// One pass over the section's text, in place (each '=' becomes the key's
// end): the sites (into sites when given), and the reserved keys' values,
// pointing into the text. A key no rule or file line could carry again is
// dropped.
void read_lines(std::vector<host_config*>* sites, std::vector<char>& text, reserved_values& reserved) {
  // The text is a run of zero-terminated lines closed by an empty one, so it must hold at least
  // that last terminator.
  for (char* line = text.data(); *line;) {
    const size_t length = std::strlen(line);
    // The next line is found before '=' is overwritten. Measured afterwards, "a.com=13" would end
    // at "a.com" and "13" would be taken for a line of its own.
    char* next = line + length + 1;
    // The first '=' splits the line, so a value may hold more of them. Lines without one and lines
    // starting with ';' are passed over.
    if (auto* eq = static_cast<char*>(std::memchr(line, '=', length)); eq && *line != ';') {
      *eq = '\0';
      if (*line == '_') {
        reserved.take(line, eq + 1);
      } else if (sites && is_acceptable_site_name(line)) {
        // Nothing here deletes these entries; load_settings_ini hands them on to insert_all.
        sites->push_back(new host_config(line, eq + 1));
      } else if (sites) {
        trace_log::write(nullptr, "[active_content] site skipped '%s'", line);
      }
    }
    line = next;
  }
}

bool flag_of(const char* value, bool on_error) {
  const int parsed = ini_text::parse_bool(value ? value : "");
  return parsed < 0 ? on_error : parsed == 1;
}

// Text that cannot be read as a flag leaves the new-site flag off but both filters on, the same
// values a new site_settings starts with.
void read_flags(site_settings& settings, const reserved_values& reserved) {
  settings.new_site = flag_of(reserved.new_site, false);
  settings.web_filtering = flag_of(reserved.web_filtering, true);
  settings.mail_filtering = flag_of(reserved.mail_filtering, true);
}

// Faults of single lines do not stop the conversion. The result is only in memory afterwards, and
// the caller learns from converted that the file no longer holds the older form.
void convert_older_layout(site_settings& settings, const char* path) {
  trace_log::write(nullptr, "[active_content] load compatibility mode");
  {
    ini_value_list old;
    ini_read_section(kOldSection, path, old);
    // Looping over the keys first applies "WWWPages" before "MailNews" whatever their order in the
    // file, and the break takes only the first line of each.
    for (const char* key : {"WWWPages", "MailNews"})
      for (auto* n = old.first; n; n = n->next)
        if (cmp_string_nocase(n->data->name.c_str(), key) == 0) {
          parse_legacy_line(settings, n->data->value.c_str());
          break;
        }
  }
  settings.sites.reset();
  ini_value_list sites;
  ini_read_section(kOldSites, path, sites);
  for (auto* n = sites.first; n; n = n->next) parse_legacy_line(settings, n->data->value.c_str());
  // A null key deletes the whole section. "Enabled" goes with it, so the next load does not
  // convert again.
  WritePrivateProfileStringA(kOldSection, nullptr, nullptr, path);
  WritePrivateProfileStringA(kOldSites, nullptr, nullptr, path);
}

// The configuration an older line names; null for a site name no entry
// may carry.
host_config* legacy_config(site_settings& settings, const std::string& name) {
  if (name == "*") return &settings.web;
  if (cmp_string_nocase(name.c_str(), "@mail") == 0) return &settings.mail;
  // An existing entry is looked up first because add_site replaces an equal name, which would lose
  // the items an earlier line had set.
  const char* site = without_scheme(name.c_str());
  if (host_config* found = settings.sites.find(site)) return found;
  return settings.sites.add_site(name.c_str());
}

// The items a keyword sets; 0 items for an unknown one.
int keyword_items(const std::string& keyword, int items[2]) {
  static constexpr struct {
    const char* keyword;
    int first;
    int second;
  } kKeywords[] = {
      {"AX", content_item::activex, -1},
      {"Cookies", content_item::cookies, -1},
      {"Scrpt", content_item::javascript, content_item::vbscript},
      {"JAppl", content_item::java_applets, -1},
      {"Rfr", content_item::referrers, -1},
      {"Popup", content_item::popups, -1},
  };
  for (const auto& row : kKeywords)
    if (cmp_string_nocase(keyword.c_str(), row.keyword) == 0) {
      // For a keyword with a single item the second place holds -1, so callers must go by the
      // returned count. "Scrpt" is the one that gives 2.
      items[0] = row.first;
      items[1] = row.second;
      return row.second < 0 ? 1 : 2;
    }
  return 0;
}

int legacy_fault_at(int fault, const std::string& line, const std::string& near, const char* rest) {
  trace_log::write(nullptr, "[active_content] compatibility load fault %d (%s/%s/%s)", fault, line.c_str(),
                   near.c_str(), rest);
  return fault;
}

}  // namespace

int store_settings_ini(const site_settings& settings, const char* path) {
  trace_log::write(nullptr, "[active_content] store config %s", path);
  const auto held = settings.hold();
  // Deleting the section first keeps sites that have left the list from returning at the next
  // load.
  WritePrivateProfileStringA(kSection, nullptr, nullptr, path);
  for (auto* at = settings.sites.first(); at; at = host_list::next(at))
    write_code(*at->value, at->value->get_name(), path);
  write_code(settings.web, kDefaultKey, path);
  write_code(settings.mail, kMailKey, path);
  ini_write_bool(kSection, kNewSiteKey, settings.new_site, path);
  ini_write_bool(kSection, kWebKey, settings.web_filtering, path);
  ini_write_bool(kSection, kMailFilterKey, settings.mail_filtering, path);
  return 1;
}

void load_settings_ini(site_settings& settings, const char* path, bool& converted) {
  const auto held = settings.hold();
  // Any text counts here, even "0": the presence of a value marks the older layout, not its
  // meaning.
  converted = !read_value(kOldSection, "Enabled", path).empty();
  if (converted) convert_older_layout(settings, path);
  std::vector<char> text = ini_read_section_text(kSection, path);
  reserved_values reserved;
  if (converted) {
    // Without a site vector the site lines are ignored. The "*" and "@mail" states also stay as
    // the older lines set them; only the flags are used from reserved.
    read_lines(nullptr, text, reserved);
  } else {
    settings.sites.reset();
    std::vector<host_config*> sites;
    // Every line ends in a zero byte, so their count is an upper bound for the sites and the
    // vector does not grow while reading.
    sites.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '\0')));
    read_lines(&sites, text, reserved);
    settings.sites.insert_all(sites);
    // A missing key is parsed as empty text, which gives a global configuration its default in
    // every item instead of keeping the old states.
    settings.web.parse_state_code(reserved.web ? reserved.web : "");
    settings.mail.parse_state_code(reserved.mail ? reserved.mail : "");
  }
  read_flags(settings, reserved);
}

// For the text "example.com" Scrpt=0 Popup=1, with the name in quotes, the loop runs twice: it
// blocks both script items, then permits popups, and returns 0 at the end of the text. Items set
// before a fault stay set.
int parse_legacy_line(site_settings& settings, const char* text) {
  // Null becomes an empty line and so ends as no_opening_quote; longer text is cut at 1023
  // characters.
  const std::string line(text ? text : "", text ? strnlen(text, kLegacyLineMax) : 0);
  const size_t open = line.find('"');
  if (open == std::string::npos) return legacy_fault_at(legacy_fault::no_opening_quote, line, "", "");
  const size_t close = line.find('"', open + 1);
  if (close == std::string::npos)
    return legacy_fault_at(legacy_fault::no_closing_quote, line, "", line.c_str() + open);
  const std::string name = line.substr(open + 1, close - open - 1);
  host_config* config = legacy_config(settings, name);
  if (!config) {
    trace_log::write(nullptr, "[active_content] site skipped '%s'", name.c_str());
    // A refused name is traced but is no fault, and its settings are not read.
    return 0;
  }
  const char* p = line.c_str() + close + 1;
  for (;;) {
    while (*p && !std::isalpha(static_cast<unsigned char>(*p))) ++p;
    const char* start = p;
    while (std::isalpha(static_cast<unsigned char>(*p))) ++p;
    // A last word with nothing after it ends the line normally: AX alone returns 0, while AX= goes
    // on to no_number.
    if (!*p) return 0;
    const std::string keyword(start, std::min<size_t>(p - start, kKeywordMax));
    ++p;  // the character after the keyword, such as '='
    while (*p && !std::isdigit(static_cast<unsigned char>(*p))) ++p;
    if (!*p) return legacy_fault_at(legacy_fault::no_number, line, keyword, start);
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would look
    // like a bad number.
    errno = 0;
    char* end = nullptr;
    const long number = std::strtol(p, &end, 10);
    if (end == p || errno == ERANGE) return legacy_fault_at(legacy_fault::bad_number, line, keyword, p);
    int items[2];
    const int count = keyword_items(keyword, items);
    if (count == 0) return legacy_fault_at(legacy_fault::unknown_keyword, line, keyword, p);
    // The older numbers have their own meaning and are not state values. Another number, such as
    // 7, gives -1: the item keeps its state and the rest of the line is still read.
    const int state = number == 0   ? item_state::block
                      : number == 1 ? item_state::permit
                      : number == 2 ? item_state::prompt
                                    : -1;
    if (state >= 0)
      for (int i = 0; i < count; ++i) config->set_state(items[i], state);
    p = end;
  }
}
