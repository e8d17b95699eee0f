// The active-content plug-in's service interface: the site entries by checked handles, their items, the flags, commit and the dialogs.
#include "active_content_service.h"

#include <cstring>
#include <memory>

#include "active_content.h"
#include "interfaces/harbelt_plugin.h"
#include "settings_dialogs.h"

namespace {

// The older coding: its items in order, and its values 0-2 as states.
constexpr int kLegacyItems[6] = {content_item::activex,     content_item::cookies,   content_item::javascript,
                                 content_item::java_applets, content_item::referrers, content_item::popups};
constexpr int kLegacyStates[3] = {item_state::block, item_state::permit, item_state::prompt};

}  // namespace

// The lookup goes by the saved name and only compares addresses, so h.entry is never dereferenced
// and may point to an entry that is already gone. Name and address must both agree: an entry
// removed, or replaced under the same name by one at another address, counts as unlisted.
bool active_content_service::is_listed(const handle& h) const {
  return plugin.settings.sites.find(h.name.c_str()) == h.entry;
}

// Erases stale handles while walking the map, going on from the iterator that erase() returns. The
// settings lock must be held, because each handle is compared with the live list.
void active_content_service::prune() {
  for (auto at = handles.begin(); at != handles.end();) {
    if (is_listed(at->second)) {
      ++at;
      continue;
    }
    auto reverse = serials.find(at->second.entry);
    // The reverse entry goes only if it still names this serial. When a new entry took over the
    // address, serials already holds the newer serial, and erasing that would make position_of()
    // hand out a second position for a listed entry.
    if (reverse != serials.end() && reverse->second == at->first) serials.erase(reverse);
    at = handles.erase(at);
  }
}

// A listed entry keeps its position for as long as its handle stays valid, so repeated walks give
// equal pointers. Otherwise a new serial is made and recorded in both maps. The pointer is only a
// number in disguise and must not be dereferenced.
void* active_content_service::position_of(const host_config* entry) {
  if (!entry) return nullptr;
  if (auto known = serials.find(entry); known != serials.end()) {
    auto h = handles.find(known->second);
    // The same address may now hold another entry: that one gets its own.
    if (h != handles.end() && is_listed(h->second) && h->second.name == entry->get_name())
      return reinterpret_cast<void*>(known->second);
  }
  // Stale handles are cleared only once they outnumber the live ones clearly, which spares a full
  // walk on each call. With 10 sites the limit is 36, so the walk comes when 37 or more handles
  // are held.
  if (handles.size() > 2 * static_cast<size_t>(plugin.settings.sites.count()) + 16) prune();
  // Counting up before use makes the first serial 1, so a null position never names an entry.
  const uintptr_t serial = ++last_serial;
  handles[serial] = handle{entry, entry->get_name()};
  // For a reused address this overwrites the older serial. The old handle may stay in handles
  // until prune(), but is_listed() rejects it by its name.
  serials[entry] = serial;
  return reinterpret_cast<void*>(serial);
}

// Null, a number that was never handed out and the position of a removed entry all end in null.
// The result is good only while the caller keeps the settings lock.
host_config* active_content_service::entry_of(void* position) {
  auto at = handles.find(reinterpret_cast<uintptr_t>(position));
  if (at == handles.end()) return nullptr;
  if (!is_listed(at->second)) return nullptr;
  return const_cast<host_config*>(at->second.entry);
}

// Only a null position means the web configuration. A stale one gives null instead of falling back
// to it, so a late caller cannot change the defaults when it meant one site.
host_config* active_content_service::config_of(void* position) {
  return position ? entry_of(position) : &plugin.settings.web;
}

void active_content_service::reset_to_defaults() {
  const auto held = plugin.settings.hold();
  plugin.settings.sites.reset();
  plugin.settings.web.reset_states_to_defaults();
  plugin.settings.mail.reset_states_to_defaults();
  plugin.skip_next_ini_load = true;
  // Comes after the list was reset, so that handles are judged by what is listed now.
  prune();
}

bool active_content_service::set_flag(int on) {
  const auto held = plugin.settings.hold();
  plugin.settings.web_filtering = on != 0;
  return plugin.settings.web_filtering;
}

bool active_content_service::get_flag() {
  const auto held = plugin.settings.hold();
  return plugin.settings.web_filtering;
}

// Writes the six old-style values to one configuration: "*" is the web one, "@mail" in any letter
// case the mail one, and other names a site entry, created if absent. The lock is taken again
// inside find_or_create_host_config(), so this relies on hold() being re-entrant within a thread.
void active_content_service::set_legacy_states(const char* host, const int values[6]) {
  if (!host || !values) return;
  const auto held = plugin.settings.hold();
  host_config* config = nullptr;
  if (std::strcmp(host, "*") == 0)
    config = &plugin.settings.web;
  else if (_stricmp(host, "@mail") == 0)
    config = &plugin.settings.mail;
  else
    config = entry_of(find_or_create_host_config(host, true));
  // A refused host name arrives here as null, since entry_of() is used and not config_of(), which
  // would have turned the null position into the web configuration.
  if (!config) return;
  // Values outside 0-2 leave their item as it was. For example {0, 2, 5, 1, 1, 1} blocks ActiveX,
  // sets cookies to prompt, leaves JavaScript alone and permits the last three.
  for (int i = 0; i < 6; ++i)
    if (values[i] >= 0 && values[i] < 3) config->set_state(kLegacyItems[i], kLegacyStates[values[i]]);
}

void* active_content_service::get_first_host() {
  const auto held = plugin.settings.hold();
  const host_list::node* first = plugin.settings.sites.first();
  return first ? position_of(first->value) : nullptr;
}

// Finds the current entry again by name and steps on from there, so no list node is kept between
// calls. A position whose entry was removed ends the walk, so a caller that removes while walking
// must fetch the next position first.
void* active_content_service::get_next_host(void* position) {
  const auto held = plugin.settings.hold();
  const host_config* entry = entry_of(position);
  if (!entry) return nullptr;
  host_list::node* at = host_list::next(plugin.settings.sites.find_node(entry->get_name()));
  return at ? position_of(at->value) : nullptr;
}

// Without a usable buffer the answer still tells whether the position is valid. A long name is
// cut: size 4 turns "abcdef" into "abc" and its terminator.
bool active_content_service::get_host_name(void* position, char* buffer, int size) {
  const auto held = plugin.settings.hold();
  const host_config* entry = entry_of(position);
  if (!entry) return false;
  if (!buffer || size <= 0) return true;
  const char* name = entry->get_name() ? entry->get_name() : "";
  const size_t length = strnlen(name, static_cast<size_t>(size) - 1);
  std::memcpy(buffer, name, length);
  buffer[length] = '\0';
  return true;
}

void* active_content_service::find_or_create_host_config(const char* host, bool create) {
  if (!host || !is_acceptable_site_name(host)) return nullptr;
  // Looked up without the prefix too: a new entry would otherwise replace
  // the one already listed under the bare name.
  const char* name = without_scheme(host);
  const auto held = plugin.settings.hold();
  host_config* entry = plugin.settings.sites.find(name);
  if (!entry && create) {
    auto config = std::make_unique<host_config>();
    config->set_host(name, false);
    // Each item is set before the entry is listed, so a new site leaves its items at use_default
    // until a caller sets them.
    for (int i = 0; i < kItemCount; ++i) config->set_state(i, item_state::use_default);
    // The list takes over the object here, and the pointer insert() returns is the one that gets a
    // position.
    entry = plugin.settings.sites.insert(config.release());
  }
  return position_of(entry);
}

bool active_content_service::remove_host(void* position) {
  const auto held = plugin.settings.hold();
  const host_config* entry = entry_of(position);
  if (!entry) return false;
  // The name is copied because the entry's own text may go away with the entry during remove().
  const std::string name = entry->get_name();
  const bool removed = plugin.settings.sites.remove(name.c_str());
  prune();
  return removed;
}

// An item out of range and a stale position both answer 0, without an error of their own.
int active_content_service::get_item_state(void* position, int item) {
  if (item < 0 || item >= kItemCount) return 0;
  const auto held = plugin.settings.hold();
  const host_config* config = config_of(position);
  return config ? config->get_state(item) : 0;
}

bool active_content_service::set_item_state(void* position, int item, int state) {
  if (item < 0 || item >= kItemCount) return false;
  const auto held = plugin.settings.hold();
  host_config* config = config_of(position);
  // The state must be one that find_state() knows for this item; otherwise nothing is changed.
  if (!config || !config->find_state(item, state)) return false;
  config->set_state(item, state);
  return true;
}

// True says that the sheet was run, not that the user accepted or changed anything in it.
bool active_content_service::open_sheet(HWND parent, int start_page) {
  if (!plugin.can_change_settings()) return false;
  run_properties(plugin, parent, start_page);
  return true;
}

bool active_content_service::open_properties(HWND parent) {
  return open_sheet(parent, kWebPage);
}

bool active_content_service::open_host_list(HWND parent) {
  return open_sheet(parent, kSiteListPage);
}

// Works on copies: before is the entry as the dialog found it, copy is what the user edits, and
// reference is the web configuration handed to the dialog. If the user changes only cookies while
// an assistant changes popups, cookies are written and the assistant's popups state stays.
bool active_content_service::open_site_dialog(HWND parent, void* position) {
  if (!plugin.can_change_settings()) return false;
  std::unique_ptr<host_config> before, copy, reference;
  {
    const auto held = plugin.settings.hold();
    const host_config* entry = entry_of(position);
    if (!entry) return false;
    before = std::make_unique<host_config>(*entry);
    copy = std::make_unique<host_config>(*entry);
    reference = std::make_unique<host_config>(plugin.settings.web);
  }
  // No lock while the dialog shows: an assistant may change or remove the
  // entry meanwhile, so only the items the user changed are taken over.
  if (!edit_site(parent, *copy, reference.get())) return false;
  {
    const auto held = plugin.settings.hold();
    // The position is resolved again, as the earlier pointer may be dead by now. If the entry is
    // gone, the edits are dropped and nothing is committed.
    host_config* entry = entry_of(position);
    if (!entry) return false;
    for (int i = 0; i < kItemCount; ++i)
      if (copy->get_state(i) != before->get_state(i)) entry->set_state(i, copy->get_state(i));
  }
  commit();
  return true;
}

// Stores the settings, then clears the active rules before applying the new ones, so the old set
// does not stay beside them. The answer is that of apply_rules() alone.
int active_content_service::commit() {
  plugin.command(plugin_command_set, plugin_command::store_settings, nullptr, 0);
  plugin.clear_rules();
  return plugin.apply_rules();
}

void active_content_service::set_storage_load(int on) {
  const auto held = plugin.settings.hold();
  plugin.storage.load_enabled = on != 0;
}
