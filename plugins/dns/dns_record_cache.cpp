// The record list: command 39's messages, the limits and the removals.
#include "dns_record_cache.h"

#include <cstdio>
#include <cstring>

#include "base/trace_log.h"

namespace {

// A big-endian u16 of the message data; the caller checked the length.
uint16_t big_endian_u16(const unsigned char* at) { return static_cast<uint16_t>(at[0] << 8 | at[1]); }

// The value is copied in the machine's own byte order, unlike big_endian_u16, and at may be
// unaligned.
uint32_t read_u32(const unsigned char* at) {
  uint32_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// Whether a new record's raw record is an address record (kept in the
// name form); a raw record too short to hold its type is not.
bool raw_is_address_record(const dns_cache_message& message) {
  // Both bytes of the type must lie within the length before they are read.
  size_t at = dns_message_data::raw + dns_message_data::raw_type;
  return message.length >= at + 2 && big_endian_u16(message.data + at) == dns_message_data::address_record;
}

// The host name inside the raw record, read only within the data.
std::string raw_host_name(const dns_cache_message& message) {
  size_t at = dns_message_data::raw + dns_message_data::raw_name;
  if (message.length <= at) return {};
  const char* name = reinterpret_cast<const char*>(message.data + at);
  return std::string(name, strnlen(name, message.length - at));
}

// The entry for a believable parsed record.
dns_cache_entry* make_entry(const dns_parsed_record& parsed, bool name_form) {
  // The caller owns the new entry. Names and addresses are copied out of the parsed record, so the
  // entry does not depend on the message afterwards. The record must have passed dns_parsed_texts
  // first, because nothing is checked here.
  auto* entry = new dns_cache_entry;
  entry->form = name_form ? dns_cache_entry::name_form : dns_cache_entry::address_form;
  if (name_form) {
    entry->host_name = parsed.host_name();
    entry->addresses.assign(parsed.addresses(), parsed.addresses() + parsed.count);
  } else {
    entry->address = parsed.address;
    const char* name = parsed.names();
    for (uint32_t i = 0; i < parsed.count; ++i) {
      entry->names.emplace_back(name);
      // The names lie one after another, each with its NUL; the added 1 steps over it.
      name += entry->names.back().size() + 1;
    }
  }
  return entry;
}

}  // namespace

dns_record_cache::dns_record_cache(dns_cache_settings& settings)
    : CTypedPtrList<CPtrList, dns_cache_entry*>(10), settings(settings), local_domain(machine_dns_domain()) {}

// Destruction only frees the entries. The driver is not told, in contrast to remove_at.
dns_record_cache::~dns_record_cache() { release_cache(); }

// The counter named in the header is raised before the type is looked at, so a message of an
// unknown type is counted too. The handlers rely on the header having been checked here.
void dns_record_cache::on_dns_message(const dns_cache_message* message) {
  if (!message || !message->header) return;
  count_event(message->header->counter, 1);
  switch (message->type) {
    case dns_message_type::cannot_cache: on_cannot_cache(*message); break;
    case dns_message_type::cache_hit: on_cache_hit(*message); break;
    case dns_message_type::new_record: on_new_record(*message); break;
    case dns_message_type::record_removed: on_record_removed(*message); break;
    default: break;
  }
}

void dns_record_cache::on_cannot_cache(const dns_cache_message& message) {
  // The length field belongs to new records: a host leaves it unset here.
  if (!message.data) return;
  uint32_t address = read_u32(message.data + dns_cannot_cache_data::address);
  if (address_excluded(__builtin_bswap32(address))) return;
  char ip[16];
  std::snprintf(ip, sizeof ip, "%d.%d.%d.%d", address & 0xFF, address >> 8 & 0xFF, address >> 16 & 0xFF, address >> 24);
  log_event(3, "---", ip, message.header->time_low, message.header->time_high);
}

void dns_record_cache::on_cache_hit(const dns_cache_message& message) {
  std::string host, ip;
  if (!message.parsed || !dns_parsed_texts(*message.parsed, message.address_form != 0, host, ip)) return;
  log_event(2, host, ip, message.header->time_low, message.header->time_high);
  for (POSITION p = GetHeadPosition(); p;) {
    // GetNext moves p on before the entry is examined, so the position to remove has to be saved
    // first.
    POSITION at = p;
    dns_cache_entry* entry = GetNext(p);
    if (entry->record_id != message.parsed->record_id) continue;
    // A hit moves the entry to the head without freeing it. The list thus stays ordered by last
    // use, and enforce_limits, which takes from the tail, drops the entry unused for longest.
    RemoveAt(at);
    AddHead(entry);
    break;
  }
}

void dns_record_cache::on_new_record(const dns_cache_message& message) {
  if (!message.data) {
    // Outside input must not stop the host's event thread with a box.
    trace_log::write(nullptr, "DNSCACHE_MESSAGE_NEW_RECORD_EX:pMsg->MessageData.NewRecord==0");
    return;
  }
  if (message.length < dns_message_data::raw) return;  // not even the data's header
  const bool restored = message.data[dns_message_data::restored] != 0;
  // The raw record's type, not the message's address_form flag, decides the form here, both for
  // the texts and for the stored entry.
  const bool name_form = raw_is_address_record(message);
  double time;
  if (restored) {
    // A restored record is not a new one: the -1 takes back the count that on_dns_message has just
    // made when the header names this counter.
    count_event(dns_counter::new_records, -1);
    // A restored record gets its saved time when one is given, so that its age goes on counting
    // from then.
    time = restoring_time ? *restoring_time : now();
  } else {
    time = now();
  }
  std::string host, ip;
  // A missing parsed record is allowed here and still logged below; one that is present but fails
  // the limits ends the handling, with neither event nor entry.
  if (message.parsed && !dns_parsed_texts(*message.parsed, !name_form, host, ip)) return;  // not believable
  if (!restored) {
    // Without a parsed record the name comes from the raw bytes and the address stays empty.
    if (!message.parsed) host = raw_host_name(message);
    log_event(0, host, ip, message.header->time_low, message.header->time_high);
  }
  // An entry needs both the parsed record and at least one raw byte; otherwise the event remains
  // the only trace.
  if (!message.parsed || message.length <= dns_message_data::raw) return;
  dns_cache_entry* entry = make_entry(*message.parsed, name_form);
  entry->time = time;
  entry->record_id = read_u32(message.data + dns_message_data::record_id);
  // Everything from the raw offset to the end of the message is copied, so the entry keeps its own
  // raw record.
  entry->raw.assign(message.data + dns_message_data::raw, message.data + message.length);
  if (restored) {
    // The file holds the list head first: restoring at the tail keeps it.
    AddTail(entry);
    return;
  }
  // A new record goes in at the head before the limits are applied, so older entries at the tail
  // are the first to go.
  AddHead(entry);
  enforce_limits();
}

void dns_record_cache::on_record_removed(const dns_cache_message& message) {
  std::string host, ip;
  if (!message.parsed || !dns_parsed_texts(*message.parsed, message.address_form != 0, host, ip)) return;
  log_event(1, host, ip, message.header->time_low, message.header->time_high);
  for (POSITION p = GetHeadPosition(); p;) {
    POSITION at = p;
    dns_cache_entry* entry = GetNext(p);
    // The scan goes on after a match, so every entry with this id is removed. They are deleted
    // directly, without remove_from_driver, since the message itself announces the removal.
    if (entry->record_id != message.parsed->record_id) continue;
    RemoveAt(at);
    delete entry;
  }
}

void dns_record_cache::enforce_limits() {
  // Entries go from the tail until the count fits: with a limit of 100 and 101 entries, one is
  // removed. The test for a nonzero count keeps the loop from asking an empty list for its tail.
  if (settings.CheckCount) {
    while (GetCount() > settings.MaxRecordsCount && GetCount() > 0) remove_at(GetTailPosition());
  }
  if (settings.CheckExpire) {
    // Dates count in days, so with ExpireDays at 7 an entry of 45000.5 is dropped from 45007.5 on.
    // Only the tail is examined, and the loop stops at the first one young enough.
    const double current = now();
    while (!IsEmpty() && current - GetTail()->time >= settings.ExpireDays) remove_at(GetTailPosition());
  }
  records_changed();
}

// The entry is fetched before its position becomes invalid and freed last, because the driver's
// request is built from its name or address.
void dns_record_cache::remove_at(POSITION position) {
  dns_cache_entry* entry = GetAt(position);
  RemoveAt(position);
  remove_from_driver(entry);
  delete entry;
}

std::string dns_record_cache::driver_name(const dns_cache_entry& entry) {
  char name[260];
  if (entry.form == dns_cache_entry::address_form) {
    const uint32_t a = entry.address;
    std::snprintf(name, sizeof name, "%d.%d.%d.%d.IN-ADDR.ARPA", a >> 24, a >> 16 & 0xFF, a >> 8 & 0xFF, a & 0xFF);
  } else {
    // A host name is cut to 259 characters if longer, then upper-cased in place; the length given
    // to CharUpperBuffA leaves out the NUL.
    std::snprintf(name, sizeof name, "%s", entry.host_name.c_str());
    CharUpperBuffA(name, static_cast<DWORD>(std::strlen(name)));
  }
  return name;
}

void dns_record_cache::remove_from_driver(const dns_cache_entry* entry) {
  std::string name = driver_name(*entry);
  // The size sent includes the terminating NUL.
  send(dns_request::remove_record, name.c_str(), static_cast<uint32_t>(name.size() + 1));
}

void dns_record_cache::release_cache() {
  while (!IsEmpty()) delete RemoveHead();
}

// The date is local time in days with the time of day as the fraction, so 0.25 is six hours. Entry
// times and the expiry test both use it and can be subtracted directly. If the conversion fails,
// the result stays 0.
double dns_record_cache::now() {
  SYSTEMTIME local;
  GetLocalTime(&local);
  double date = 0;
  SystemTimeToVariantTime(&local, &date);
  return date;
}
