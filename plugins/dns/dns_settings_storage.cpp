// The DNS cache plug-in's settings: defaults, limits and their form in the
// host's configuration storage (section "dnsstore").
#include <algorithm>
#include <cstring>

#include <windows.h>

#include "base/trace_log.h"
#include "dns_settings.h"

namespace {

constexpr char kSection[] = "dnsstore";
constexpr char kTraceFile[] = "dnsstore.log";

// One row per stored setting. The accessor returns the field's address in a given object, so one
// table serves load and store and covers fields of different types. The size must equal the
// field's width, because the storage gets only an untyped pointer and this number.
struct stored_value {
  const char* name;
  void* (*field)(dns_settings&);
  unsigned size;
};

// The stored values in their order and widths.
const stored_value kValues[] = {
    {"CheckExpire", [](dns_settings& s) -> void* { return &s.CheckExpire; }, 1},
    {"CheckCount", [](dns_settings& s) -> void* { return &s.CheckCount; }, 1},
    {"Enabled", [](dns_settings& s) -> void* { return &s.Enabled; }, 1},
    {"MaxRecordsCount", [](dns_settings& s) -> void* { return &s.MaxRecordsCount; }, 4},
    {"ExpireDays", [](dns_settings& s) -> void* { return &s.ExpireDays; }, 4},
    {"SortColumn", [](dns_settings& s) -> void* { return &s.SortColumn; }, 4},
    {"BlockInvalidDns", [](dns_settings& s) -> void* { return &s.BlockInvalidDns; }, 1},
    {"NotifyInvalidDns", [](dns_settings& s) -> void* { return &s.NotifyInvalidDns; }, 1},
    {"dns_data", [](dns_settings& s) -> void* { return &s.dns_data; }, 1},
    {"dns_level", [](dns_settings& s) -> void* { return &s.dns_level; }, 4},
    {"dns_length", [](dns_settings& s) -> void* { return &s.dns_length; }, 4},
};

// Code 1 means the section could not be opened, 2 that it could not be emptied. Call it directly
// after the failure, before another call replaces the last error.
void trace_store_error(int code) {
  trace_log::write(kTraceFile, "[CDnsList::store] error:%d/%08d", code, static_cast<int>(GetLastError()));
}

// Drops the entries that could not stand as lines of the settings file.
void drop_unfit_exclusions(string_list_ex& list) {
  for (auto* n = list.first; n;) {
    // Fetched before the removal, since the node must not be read after it.
    auto* next = n->next;
    if (!exclusion_fits(n->data)) {
      trace_log::write(kTraceFile, "[CDnsList] exclusion skipped");
      list.remove_node(n);
    }
    n = next;
  }
}

}  // namespace

bool exclusion_fits(const char* site) {
  if (!site || !site[0] || site[0] == '[' || site[0] == ';') return false;
  for (const char* p = site; *p; ++p) {
    // Compared as unsigned, so bytes from 0x80 up pass. As signed characters they would be
    // negative and fail the test for control bytes. "my site" is refused for its blank, 0x20.
    const auto c = static_cast<unsigned char>(*p);
    if (c <= 0x20 || c == 0x7F) return false;
  }
  return true;
}

// The exclusion list ends up empty, not merely unchanged.
void dns_settings::reset_defaults() {
  CheckExpire = CheckCount = Enabled = 1;
  MaxRecordsCount = 100;
  ExpireDays = 7;
  BlockInvalidDns = NotifyInvalidDns = 1;
  SortColumn = 0;
  DnsExclusion.clear();
}

// Values below 0 become 0 and those above the top become the top: 365 days turn into 100. Each of
// the load paths calls this after reading, because stored numbers may be anything.
void dns_settings::clamp_limits() {
  MaxRecordsCount = std::clamp(MaxRecordsCount, 0, kMaxRecordsLimit);
  ExpireDays = std::clamp(ExpireDays, 0, kExpireDaysLimit);
}

bool dns_settings::assign(const serializable_object* other) {
  const auto* from = dynamic_cast<const dns_settings*>(other);
  if (!from) return false;
  // Stops before the exclusion list would be assigned from itself.
  if (from == this) return true;
  CheckExpire = from->CheckExpire;
  CheckCount = from->CheckCount;
  Enabled = from->Enabled;
  MaxRecordsCount = from->MaxRecordsCount;
  ExpireDays = from->ExpireDays;
  BlockInvalidDns = from->BlockInvalidDns;
  NotifyInvalidDns = from->NotifyInvalidDns;
  DnsExclusion.assign(&from->DnsExclusion);
  SortColumn = from->SortColumn;
  return false;
}

// An object of another kind gives 0, the same answer as equal settings. dns_data, dns_level and
// dns_length take no part, just as assign does not copy them. The lists are compared only when the
// plain values agree.
int dns_settings::differs(const serializable_object* other) const {
  const auto* from = dynamic_cast<const dns_settings*>(other);
  if (!from) return 0;
  const bool scalars_differ = CheckExpire != from->CheckExpire || CheckCount != from->CheckCount ||
                              Enabled != from->Enabled || MaxRecordsCount != from->MaxRecordsCount ||
                              ExpireDays != from->ExpireDays || BlockInvalidDns != from->BlockInvalidDns ||
                              NotifyInvalidDns != from->NotifyInvalidDns || SortColumn != from->SortColumn;
  return scalars_differ || DnsExclusion.differs(&from->DnsExclusion) != 0 ? 1 : 0;
}

// The reset comes first, so a missing storage or section leaves the defaults and not the previous
// settings.
bool dns_settings::load(rule_storage* storage, rule_storage::section parent) {
  reset_defaults();
  if (!storage) return false;
  rule_storage::section section = nullptr;
  if (!storage->open_section(kSection, parent, &section, storage_flag::read_value, nullptr)) {
    trace_store_error(1);
    return false;
  }
  for (const stored_value& v : kValues)
    storage->get_value(v.name, section, v.field(*this), v.size, nullptr, storage_flag::read_value, nullptr);
  // The loop wrote straight into the fields, so the limits are brought into range before anyone
  // uses them.
  clamp_limits();
  DnsExclusion.load(storage, section);
  // The storage can hold entries that the .ini form cannot, so the list is filtered after loading
  // to keep both forms alike.
  drop_unfit_exclusions(DnsExclusion);
  storage->close_section(section);
  return true;
}

bool dns_settings::store(rule_storage* storage, rule_storage::section parent) const {
  if (!storage) return false;
  rule_storage::section section = nullptr;
  if (!storage->open_section(kSection, parent, &section, storage_flag::open_for_writing, nullptr)) {
    trace_store_error(1);
    return false;
  }
  // Emptied before writing, so that entries of an earlier, longer exclusion list do not survive
  // beside the new ones. From here on each way out has to close the section.
  if (!storage->delete_section(section, storage_delete::everything)) {
    trace_store_error(2);
    storage->close_section(section);
    return false;
  }
  // The accessors need a non-const object; the addresses serve only as the source of the values
  // written.
  auto& self = const_cast<dns_settings&>(*this);  // the table serves both directions
  for (const stored_value& v : kValues)
    storage->set_value(v.name, section, v.field(self), v.size, storage_flag::write_value);
  DnsExclusion.store(storage, section);
  storage->close_section(section);
  return true;
}
