// The banner blocker's settings at construction and in the host's configuration storage (section
// "Ads").
#include <cstring>

#include <windows.h>

#include "ads_settings.h"
#include "base/trace_log.h"

namespace {

// Keeps the blocker's settings in the section "Ads" of the host's configuration storage, and
// copies and compares them. The table kScalars drives loading and storing of the single values,
// while the three lists read and write themselves through the same open section. Loading filters
// keywords and trusted servers before they enter the settings. assign and differs name each scalar
// by hand, so a new one has to be added there as well as to the table.
constexpr char kAds[] = "Ads";
constexpr unsigned kOpenToRead = storage_flag::read;
constexpr unsigned kOpenToWrite = storage_flag::write | storage_flag::create;
constexpr unsigned kEmptySection = storage_delete::everything;

struct scalar {
  const char* name;
  void* (*field)(ads_settings&);
  // Must equal the field's real size, and may not exceed 4, the size of the buffer load reads
  // into.
  unsigned size;
};

const scalar kScalars[] = {
    {"EnableAds", [](ads_settings& s) -> void* { return &s.EnableAds; }, 1},
    {"EnableSize", [](ads_settings& s) -> void* { return &s.EnableSize; }, 1},
    {"EnableBlock", [](ads_settings& s) -> void* { return &s.EnableBlock; }, 1},
    {"BlockType", [](ads_settings& s) -> void* { return &s.BlockType; }, 4},
    {"CheckAdObjects", [](ads_settings& s) -> void* { return &s.CheckAdObjects; }, 1},
};

// The host's storage is outside input: a list loaded from it keeps only
// the entries every other way in would let in.
void load_checked(string_list_ex& list, bool (*fits)(const char*), rule_storage* storage,
                  rule_storage::section section) {
  // The temporary list takes the same value name, so it reads the same stored entries. Accepted
  // ones are appended to list, which the caller has emptied beforehand.
  string_list_ex loaded(list.value_name.data);
  loaded.load(storage, section);
  for (auto* n = loaded.first; n; n = n->next) {
    if (fits(n->data))
      list.append(n->data);
    else
      trace_log::write(nullptr, "[ads_view] %s entry of %u bytes refused", list.value_name.data,
                       static_cast<unsigned>(std::strlen(n->data)));
  }
}

// The code tells the step that failed: 1 no storage, 2 the section did not open, 3 it could not be
// emptied.
void trace_store_error(int code) {
  trace_log::write(nullptr, "[ads_view::store] error:%d/%08d", code,
                   static_cast<int>(GetLastError()));
}

}  // namespace

ads_settings::ads_settings() = default;

void ads_settings_storage::reset() {
  settings.keywords.reset();
  settings.sizes.reset();
  settings.trusted_servers.reset();
}

bool ads_settings_storage::assign(const serializable_object* other) {
  const auto* from = dynamic_cast<const ads_settings_storage*>(other);
  // Must come before reset(), which would empty the very lists about to be copied.
  if (from == this) return true;
  reset();
  // A null or an object of another type leaves the lists empty and the switches as they were.
  // m_enable_load, skip_next_ini_load and image_path are not copied in any case.
  if (!from) return false;
  const ads_settings& theirs = from->settings;
  settings.EnableAds = theirs.EnableAds;
  settings.EnableSize = theirs.EnableSize;
  settings.EnableBlock = theirs.EnableBlock;
  settings.BlockType = theirs.BlockType;
  settings.CheckAdObjects = theirs.CheckAdObjects;
  settings.keywords.assign(&theirs.keywords);
  settings.sizes.assign(&theirs.sizes);
  settings.trusted_servers.assign(&theirs.trusted_servers);
  return true;
}

int ads_settings_storage::differs(const serializable_object* other) const {
  const auto* from = dynamic_cast<const ads_settings_storage*>(other);
  if (!from) return 1;
  const ads_settings& a = settings;
  const ads_settings& b = from->settings;
  if (a.EnableAds != b.EnableAds || a.EnableSize != b.EnableSize ||
      a.EnableBlock != b.EnableBlock || a.BlockType != b.BlockType ||
      a.CheckAdObjects != b.CheckAdObjects)
    return 1;
  if (a.keywords.differs(&b.keywords) || a.sizes.differs(&b.sizes) ||
      a.trusted_servers.differs(&b.trusted_servers))
    return 1;
  return 0;
}

bool ads_settings_storage::load(rule_storage* storage, rule_storage::section parent) {
  // A switched-off load counts as success and leaves the present settings untouched.
  if (!settings.m_enable_load) {
    trace_log::write(nullptr, "[ads_view] the load has been skiped as m_enable_load is 'false'");
    return true;
  }
  if (!storage) {
    trace_log::write(nullptr, "[ads_view::load] error:%d/%08d", 1,
                     static_cast<int>(GetLastError()));
    return false;
  }
  reset();
  rule_storage::section ads = nullptr;
  // A section that does not open is no error: the lists are already empty by now, and the switches
  // and BlockType keep their values.
  if (!storage->open_section(kAds, parent, &ads, kOpenToRead, nullptr)) return true;
  for (const scalar& s : kScalars) {
    unsigned char value[4] = {};
    unsigned got = 0;
    // Read into a spare buffer and copied only when the size matches exactly, so a missing or odd
    // value keeps the current setting. A BlockType stored as 1 byte instead of 4 is ignored.
    if (storage->get_value(s.name, ads, value, s.size, &got, kOpenToRead, nullptr) && got == s.size)
      std::memcpy(s.field(settings), value, s.size);
  }
  settings.sizes.load(storage, ads);
  load_checked(settings.keywords, keyword_fits, storage, ads);
  load_checked(settings.trusted_servers, trusted_server_fits, storage, ads);
  storage->close_section(ads);
  return true;
}

bool ads_settings_storage::store(rule_storage* storage, rule_storage::section parent) const {
  if (!storage) {
    trace_store_error(1);
    return false;
  }
  rule_storage::section ads = nullptr;
  if (!storage->open_section(kAds, parent, &ads, kOpenToWrite, nullptr)) {
    trace_store_error(2);
    return false;
  }
  // Emptied before anything is written, so that no earlier value stays beside the new ones. From
  // here on each way out has to close the section.
  if (!storage->delete_section(ads, kEmptySection)) {
    trace_store_error(3);
    storage->close_section(ads);
    return false;
  }
  // field takes a non-const ads_settings; this const method can still call it, because settings is
  // a reference and constness does not reach what it refers to.
  for (const scalar& s : kScalars)
    storage->set_value(s.name, ads, s.field(settings), s.size, storage_flag::write);
  settings.sizes.store(storage, ads);
  settings.keywords.store(storage, ads);
  settings.trusted_servers.store(storage, ads);
  storage->close_section(ads);
  return true;
}
