// The active-content settings in a rule_storage: one configuration, the site list and the plug-in's whole settings.
#include "settings_storage.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/trace_log.h"

namespace {

// The settings are mapped to nested storage sections, with with_section pairing the opening and
// closing of most of them. settings_storage opens the outer section and passes its handle down to
// host_config and host_list, which read or write their own values below it. Loading starts from
// reset values and overlays what it finds, while storing empties the section before writing. A
// load cares little about missing parts; a store carries on after a failed part and reports it at
// the end.
constexpr char kWeb[] = "Web";
constexpr char kWebConfig[] = "@www";
constexpr char kMailConfig[] = "@mail";
constexpr char kHost[] = "host";
constexpr char kHostName[] = "HostName";
constexpr char kHostConfig[] = "HostConfig";
// Four bytes for each of the 13 items, 52 in all.
constexpr unsigned kStatesSize = kItemCount * 4;
// The order must match flag_fields and the flags array in settings_storage::store, since all three
// are read by the same index.
constexpr const char* kFlagNames[] = {"_new_site_flag", "_enable_www_filtering", "_enable_mail_filtering"};

bool* flag_fields(site_settings& s, int i) {
  bool* fields[] = {&s.new_site, &s.web_filtering, &s.mail_filtering};
  return fields[i];
}

// Opens a section, passes it to use and hands it back.
template <class Use>
bool with_section(rule_storage* storage, const char* name, rule_storage::section parent, unsigned flags, Use use) {
  // false means either that the section could not be opened or that use itself failed. The handle
  // is valid only inside use, because it is closed right after.
  rule_storage::section child = nullptr;
  if (!storage->open_section(name, parent, &child, flags, nullptr)) return false;
  const bool done = use(child);
  storage->close_section(child);
  return done;
}

}  // namespace

// Earlier contents are cleared first, and the result is true even when nothing is stored: the
// entry then has no name and all states 0.
bool host_config::load(rule_storage* storage, rule_storage::section section) {
  reset();
  // The name by its stored length, whatever bytes it holds.
  unsigned length = 0;
  // The first call passes no buffer and only asks for the length; the second reads into a buffer
  // of that size.
  if (storage->get_value(kHostName, section, nullptr, 0, &length, storage_flag::read_value, nullptr) &&
      length > 0) {
    std::vector<char> bytes(length);
    unsigned got = 0;
    storage->get_value(kHostName, section, bytes.data(), length, &got, storage_flag::read_value, nullptr);
    name.assign(bytes.data(), static_cast<int32_t>(strnlen(bytes.data(), got)) + 1);
  }
  // A shorter value leaves the later items at 0.
  unsigned char raw[kStatesSize] = {};
  unsigned got = 0;
  storage->get_value(kHostConfig, section, raw, sizeof raw, &got, storage_flag::read_value, nullptr);
  // The lowest byte comes first, so 03 00 00 00 gives 3. The top byte is made unsigned before its
  // shift, to keep a large value from shifting into the sign bit of an int.
  for (int i = 0; i < kItemCount; ++i)
    states[i] = static_cast<int32_t>(raw[i * 4] | raw[i * 4 + 1] << 8 | raw[i * 4 + 2] << 16 |
                                     static_cast<uint32_t>(raw[i * 4 + 3]) << 24);
  return true;
}

bool host_config::store(rule_storage* storage, rule_storage::section section) const {
  // The length counts the terminator. An entry without a name is stored with length 0, which load
  // takes as no name.
  const unsigned length = name.data ? static_cast<unsigned>(std::strlen(name.data)) + 1 : 0;
  if (!storage->set_value(kHostName, section, name.data ? name.data : "", length, storage_flag::write_value))
    return false;
  unsigned char raw[kStatesSize];
  for (int i = 0; i < kItemCount; ++i) {
    // Splitting by shifts makes the stored bytes independent of the machine's byte order and
    // mirrors load: 3 is written as 03 00 00 00.
    const auto v = static_cast<uint32_t>(states[i]);
    for (int b = 0; b < 4; ++b) raw[i * 4 + b] = static_cast<unsigned char>(v >> (8 * b));
  }
  return storage->set_value(kHostConfig, section, raw, sizeof raw, 0) != 0;
}

bool host_list::load(rule_storage* storage, rule_storage::section section) {
  reset();
  // The position lives outside the loop because each open_section call continues from it. The walk
  // ends when no section opens or when the position comes back as 0.
  rule_storage::cursor position = -1;
  rule_storage::section item = nullptr;
  while (storage->open_section(kHost, section, &item, storage_flag::enumerate_sections, &position)) {
    auto config = std::make_unique<host_config>();
    config->load(storage, item);
    storage->close_section(item);
    // The name is copied before the entry is released to insert, since a refused entry may be gone
    // when the trace line is written.
    const std::string shown = config->get_name() ? config->get_name() : "";
    if (!insert(config.release())) trace_log::write(nullptr, "[active_content] site skipped '%s'", shown.c_str());
    if (position == 0) break;
  }
  return true;
}

// A failing site does not stop the walk, so the others are still written and only the result
// tells.
bool host_list::store(rule_storage* storage, rule_storage::section section) const {
  bool stored = true;
  for (node* at = first(); at; at = next(at)) {
    const host_config& config = *at->value;
    // All sites share one section name, so each is added as a new section; opening by name for
    // writing would not keep them apart.
    if (!with_section(storage, kHost, section, storage_flag::add_value,
                      [&](rule_storage::section s) { return config.store(storage, s); }))
      stored = false;
  }
  return stored;
}

void settings_storage::reset() {
  const auto held = settings.hold();
  settings.sites.reset();
  settings.web.set_host("*", true);
  settings.mail.set_host("@mail", true);
}

bool settings_storage::assign(const serializable_object* other) {
  const auto* from = dynamic_cast<const settings_storage*>(other);
  if (!from) return false;
  // Two facets can refer to the same settings, so the settings are compared and not the facets.
  // Copying a list onto itself is avoided this way.
  if (&from->settings == &settings) return true;
  const auto theirs = from->settings.hold();
  const auto mine = settings.hold();
  settings.new_site = from->settings.new_site;
  settings.web_filtering = from->settings.web_filtering;
  settings.mail_filtering = from->settings.mail_filtering;
  settings.sites.assign(&from->settings.sites);
  settings.web.assign(&from->settings.web);
  settings.mail.assign(&from->settings.mail);
  return true;
}

int settings_storage::differs(const serializable_object* other) const {
  const auto* from = dynamic_cast<const settings_storage*>(other);
  if (!from) return 0;
  if (&from->settings == &settings) return 0;
  const auto theirs = from->settings.hold();
  const auto mine = settings.hold();
  const site_settings& a = settings;
  const site_settings& b = from->settings;
  // The cheap flag comparisons come first. The list comparison can also give -1, so it is tested
  // against 0 and the outcome folded to 0 or 1.
  const bool same = a.new_site == b.new_site && a.web_filtering == b.web_filtering &&
                    a.mail_filtering == b.mail_filtering && a.sites.differs(&b.sites) == 0 &&
                    a.web.differs(&b.web) == 0 && a.mail.differs(&b.mail) == 0;
  return same ? 0 : 1;
}

bool settings_storage::load(rule_storage* storage, rule_storage::section section) {
  if (!load_enabled) {
    trace_log::write(nullptr, "[active_content] the load has been skiped as m_enable_load is 'false'");
    return true;
  }
  if (!storage) return false;
  const auto held = settings.hold();
  // reset leaves the flags alone, so a flag missing from the storage keeps the value it had before
  // the load. It takes the lock again, which the recursive mutex allows.
  reset();
  return with_section(storage, kWeb, section, storage_flag::read_value, [&](rule_storage::section web) {
    for (int i = 0; i < 3; ++i) {
      unsigned char value = 0;
      unsigned got = 0;
      // Only a value of exactly one byte is taken; any nonzero byte means on.
      if (storage->get_value(kFlagNames[i], web, &value, 1, &got, storage_flag::read_value, nullptr) && got == 1)
        *flag_fields(settings, i) = value != 0;
    }
    // The stored names are not the patterns: these two are always global.
    with_section(storage, kWebConfig, web, storage_flag::read_value, [&](rule_storage::section s) {
      // This load clears the states that reset had just set up, so a section without stored states
      // leaves them at 0. When the section itself is missing, the reset values stay.
      settings.web.load(storage, s);
      settings.web.set_name("*");
      return true;
    });
    with_section(storage, kMailConfig, web, storage_flag::read_value, [&](rule_storage::section s) {
      settings.mail.load(storage, s);
      settings.mail.set_name("@mail");
      return true;
    });
    return settings.sites.load(storage, web);
  });
}

bool settings_storage::store(rule_storage* storage, rule_storage::section section) const {
  if (!storage) return false;
  const auto held = settings.hold();
  return with_section(storage, kWeb, section, storage_flag::open_for_writing, [&](rule_storage::section web) {
    // Site sections are only ever added below, so without this the sites of an earlier store would
    // remain beside the new ones.
    storage->delete_section(web, storage_delete::everything);
    bool stored = true;
    const bool flags[] = {settings.new_site, settings.web_filtering, settings.mail_filtering};
    for (int i = 0; i < 3; ++i) {
      const unsigned char value = flags[i] ? 1 : 0;
      if (!storage->set_value(kFlagNames[i], web, &value, 1, storage_flag::write_value)) stored = false;
    }
    // Unlike the sites, these two sections have a name of their own and occur once, so they are
    // opened by name.
    auto store_config = [&](const char* name, const host_config& config) {
      return with_section(storage, name, web, storage_flag::open_for_writing,
                          [&](rule_storage::section s) { return config.store(storage, s); });
    };
    if (!store_config(kWebConfig, settings.web)) stored = false;
    if (!store_config(kMailConfig, settings.mail)) stored = false;
    if (!settings.sites.store(storage, web)) stored = false;
    return stored;
  });
}
