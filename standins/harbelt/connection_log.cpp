// The host's connection log: its table and lookup tables, its preset view and the writer of synthetic records.
#include "connection_log.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <windows.h>

#include "interfaces/engine_records.h"
#include "interfaces/field_types.h"
#include "interfaces/harbelt_ids.h"
#include "interfaces/lookup_tables.h"

namespace {

// Field ids of the host's columns (ids are unique across the system's
// tables) with the engine's type codes.
namespace field {
constexpr uint32_t key = 1901, time = 1902, program = 1903, local_address = 1904, remote_address = 1905,
                   local_port = 1906, remote_port = 1907, protocol = 1908, direction = 1909, bytes = 1910,
                   process = 1911, reason = 1912;
}

struct column {
  const char* caption;
  uint32_t field_id;
  uint32_t type_code;
  uint32_t flags;
  // The view's column definition: flags, width, display kind, filter kind.
  const char* definition;
};
constexpr column columns[] = {
    {"Key", field::key, field_type::key, 0, "INVISIBLE|FORMAT_RIGHT, 60, TEXT_KEY, RULE_NUMBER"},
    {"Time", field::time, field_type::date_time, column_flag::age_column | column_flag::indexed,
     "VISIBLE|FORMAT_LEFT, 130, TEXT_DATETIME, RULE_DATETIME"},
    {"Process", field::program, field_type::string, 0, "INVISIBLE|FORMAT_LEFT, 200, TEXT_FILENAME, RULE_FILENAME"},
    {"Local Address", field::local_address, field_type::ip_address, 0,
     "VISIBLE|FORMAT_LEFT, 110, TEXT_IPADDR, RULE_IPADDR"},
    {"Remote Address", field::remote_address, field_type::ip_address, 0,
     "VISIBLE|FORMAT_LEFT, 110, TEXT_IPADDR, RULE_IPADDR"},
    {"Local Port", field::local_port, field_type::dword, 0, "VISIBLE|FORMAT_RIGHT, 70, TEXT_PORT, RULE_PORT"},
    {"Remote Port", field::remote_port, field_type::dword, 0, "VISIBLE|FORMAT_RIGHT, 70, TEXT_PORT, RULE_PORT"},
    {"Protocol", field::protocol, field_type::byte, 0, "VISIBLE|FORMAT_LEFT, 70, TEXT_PROTOCOL, RULE_PROTOCOL"},
    {"Direction", field::direction, field_type::byte, 0, "VISIBLE|FORMAT_LEFT, 70, TEXT_DIRECTION, RULE_DIRECTION"},
    {"Bytes", field::bytes, field_type::dword, 0, "VISIBLE|FORMAT_RIGHT, 80, TEXT_DATASIZE, RULE_DATASIZE"},
    {"Application", field::process, field_type::guid, 0, "VISIBLE|FORMAT_LEFT, 140, TEXT_PROCESS, RULE_PROCESS"},
    {"Reason", field::reason, field_type::dword, 0, "VISIBLE|FORMAT_LEFT, 180, TEXT_REASON, RULE_REASON"},
};

// The local time in whole seconds as the database's date number, made as
// the platform makes it, so it equals the value of the same date literal.
double now_as_date() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  now.wMilliseconds = 0;
  double date = 0;
  if (!SystemTimeToVariantTime(&now, &date)) return 0;
  return date;
}

struct program {
  const char* path;
  GUID id;
};
const program programs[] = {
    {"C:\\Program Files\\Browser\\browser.exe", {0x7a5e0c01, 0x2f41, 0x4d7e, {0x9b, 0x10, 0x3c, 0x55, 0x6e, 0x01, 0xa0, 0x01}}},
    {"C:\\Windows\\System32\\svchost.exe", {0x7a5e0c02, 0x2f41, 0x4d7e, {0x9b, 0x10, 0x3c, 0x55, 0x6e, 0x01, 0xa0, 0x02}}},
    {"C:\\Program Files\\Mail\\mail.exe", {0x7a5e0c03, 0x2f41, 0x4d7e, {0x9b, 0x10, 0x3c, 0x55, 0x6e, 0x01, 0xa0, 0x03}}},
    {"C:\\Tools\\updater.exe", {0x7a5e0c04, 0x2f41, 0x4d7e, {0x9b, 0x10, 0x3c, 0x55, 0x6e, 0x01, 0xa0, 0x04}}},
};

// Why a connection was let through or stopped: the rule and its name.
namespace reason {
constexpr uint32_t allowed = 1, blocked_netbios = 2, name_lookup = 3, system = 4;
}
struct reason_row {
  uint32_t code;
  GUID rule;
  const char* text;
};
const reason_row reasons[] = {
    {reason::allowed, {0x7a5e0d01, 0x2f41, 0x4d7e, {0x9b, 0x10, 0x3c, 0x55, 0x6e, 0x01, 0xb0, 0x01}},
     "Allowed by rule \"Web and mail\""},
    {reason::blocked_netbios, {0x7a5e0d02, 0x2f41, 0x4d7e, {0x9b, 0x10, 0x3c, 0x55, 0x6e, 0x01, 0xb0, 0x02}},
     "Blocked by rule \"Incoming NetBIOS\""},
    {reason::name_lookup, {0x7a5e0d03, 0x2f41, 0x4d7e, {0x9b, 0x10, 0x3c, 0x55, 0x6e, 0x01, 0xb0, 0x03}},
     "Allowed by rule \"Name resolution\""},
    {reason::system, {0x7a5e0d04, 0x2f41, 0x4d7e, {0x9b, 0x10, 0x3c, 0x55, 0x6e, 0x01, 0xb0, 0x04}},
     "Allowed by rule \"System services\""},
};

// Remote hosts: 93.184.216.0 to .249, each with a name.
constexpr uint32_t kRemoteBase = 0x5DB8D800u;
constexpr uint32_t kRemoteCount = 250;

// Addresses are stored in network order.
uint32_t stored_address(uint32_t host_order) { return htonl(host_order); }

// A table from its columns; no limit: the cleaner leaves it alone.
bool update_table(harbelt_data2* data, const char* name, std::vector<column_descriptor>& descriptors, int32_t limit) {
  table_descriptor table;
  table.flags = table_flag::name | table_flag::columns | table_flag::limits;
  table.name = const_cast<char*>(name);
  table.column_count = static_cast<uint32_t>(descriptors.size());
  table.columns = descriptors.data();
  table.first_limit = limit;
  // Missing columns are added to a table of an earlier run.
  return data->update_table(&table, nullptr, 2) == 0;
}

column_descriptor descriptor(const char* caption, uint32_t field_id, uint32_t type_code, uint32_t flags = 0) {
  column_descriptor d;
  d.caption = const_cast<char*>(caption);
  d.field_id = static_cast<int32_t>(field_id);
  d.type_code = type_code;
  d.flags = flags;
  return d;
}

// Empties a lookup table and writes its rows through one record set.
template <class Fill>
bool refill(harbelt_data2* data, const char* table, Fill fill) {
  char statement[128];
  std::snprintf(statement, sizeof statement, "delete from %s", table);
  // An empty table deletes nothing, which the engine answers as a failure.
  data->execute_sql(statement, 0);
  std::snprintf(statement, sizeof statement, "select * from %s where 1 = 0", table);
  harbelt_log2* set = nullptr;
  if (data->open_query(statement, 0, &set) != 0 || !set) return false;
  const bool ok = fill(set);
  set->Release();
  return ok;
}

bool fill_lookup_tables(harbelt_data2* data) {
  const bool processes = refill(data, process_table::name, [](harbelt_log2* set) {
    for (const program& p : programs) {
      if (set->add_new() != 0) return false;
      set->set_field(process_table::id_field, &p.id, sizeof p.id);
      set->set_field(process_table::path_field, p.path, static_cast<uint32_t>(std::strlen(p.path)));
      if (set->update(nullptr) != 0) return false;
    }
    return true;
  });
  const bool names = refill(data, dns_table::name, [](harbelt_log2* set) {
    for (uint32_t i = 0; i < kRemoteCount; ++i) {
      const uint32_t address = stored_address(kRemoteBase + i);
      char host[64];
      std::snprintf(host, sizeof host, "host%u.example.net", i);
      if (set->add_new() != 0) return false;
      set->set_field(dns_table::address_field, &address, sizeof address);
      set->set_field(dns_table::host_field, host, static_cast<uint32_t>(std::strlen(host)));
      if (set->update(nullptr) != 0) return false;
    }
    return true;
  });
  const bool rules = refill(data, reason_table::name, [](harbelt_log2* set) {
    for (const reason_row& r : reasons) {
      if (set->add_new() != 0) return false;
      set->set_field(reason_table::rule_field, &r.rule, sizeof r.rule);
      set->set_field(reason_table::code_field, &r.code, sizeof r.code);
      set->set_field(reason_table::text_field, r.text, static_cast<uint32_t>(std::strlen(r.text)));
      if (set->update(nullptr) != 0) return false;
    }
    return true;
  });
  return processes && names && rules;
}

}  // namespace

void write_connection_preset(const std::string& folder) {
  const std::string path = folder + "presets.ini";
  const char* section = "HarbeltConnections";
  const struct {
    const char* key;
    const char* value;
  } keys[] = {
      {"_parent", "Main"},
      {"DisplayName", "Connections"},
      {"DataTable", connection_table},
      {"EnableDBNotify", "yes"},
      {"CanAddFilter", "yes"},
      {"CanClearLog", "yes"},
      {"ExportCopyHeader", "yes"},
      {"DefaultOrder", "1902,1911,1909,1908,1904,1906,1905,1907,1910,1912"},
  };
  for (const auto& k : keys) WritePrivateProfileStringA(section, k.key, k.value, path.c_str());
  for (const column& c : columns) {
    const std::string id = std::to_string(c.field_id);
    const std::string definition = std::string("\"") + c.caption + "\", " + c.definition;
    WritePrivateProfileStringA("Fields", id.c_str(), definition.c_str(), path.c_str());
  }
}

bool ensure_connection_tables(harbelt_data2* data) {
  std::vector<column_descriptor> log;
  for (const column& c : columns) log.push_back(descriptor(c.caption, c.field_id, c.type_code, c.flags));
  std::vector<column_descriptor> processes = {
      descriptor("Path", process_table::path_field, process_table::path_type),
      descriptor("Process", process_table::id_field, process_table::id_type, column_flag::indexed)};
  std::vector<column_descriptor> names = {
      descriptor("Address", dns_table::address_field, dns_table::address_type, column_flag::indexed),
      descriptor("Host", dns_table::host_field, dns_table::host_type)};
  std::vector<column_descriptor> rules = {
      descriptor("Rule", reason_table::rule_field, reason_table::rule_type),
      descriptor("Reason", reason_table::code_field, reason_table::code_type, column_flag::indexed),
      descriptor("Name", reason_table::text_field, reason_table::text_type)};
  // A limit marks the log as one the cleaner keeps within its limits.
  return update_table(data, connection_table, log, 1) && update_table(data, process_table::name, processes, 0) &&
         update_table(data, dns_table::name, names, 0) && update_table(data, reason_table::name, rules, 0) &&
         fill_lookup_tables(data);
}

bool connection_log_writer::open() {
  if (records) return true;
  char statement[128];
  std::snprintf(statement, sizeof statement, "select * from %s where 1 = 0", connection_table);
  harbelt_log2* set = nullptr;
  if (data->open_query(statement, 0, &set) != 0 || !set) return false;
  // Viewers of other processes hear of every record.
  set->set_notify(1);
  records = set;
  return true;
}

void connection_log_writer::close() {
  if (!records) return;
  records->Release();
  records = nullptr;
}

bool connection_log_writer::settle() {
  // A read on the engine's connection commits the changes the driver still
  // holds back before it runs.
  char statement[128];
  std::snprintf(statement, sizeof statement, "select count(*) from %s", connection_table);
  harbelt_log2* set = nullptr;
  if (data->open_query(statement, query_flag::read_only, &set) != 0 || !set) return false;
  set->Release();
  return true;
}

bool connection_log_writer::write(uint32_t n) {
  if (!records) return false;
  const double time = first_time != 0 ? first_time + n / 86400.0 : now_as_date();
  // Every tenth connection is NetBIOS, every tenth another one the
  // system's own: both logged under the system's process identifiers.
  const bool netbios = n % 10 == 7, system = n % 10 == 9;
  const program& p = programs[n % std::size(programs)];
  const std::string path = netbios ? "NetBIOS" : system ? "System" : p.path;
  const GUID process = netbios ? netbios_process_id : system ? system_process_id : p.id;
  const uint32_t local_address = stored_address(0xC0A80100u | (n % 200 + 2));  // 192.168.1.x
  const uint32_t remote_address =
      netbios ? stored_address(0xC0A801FFu) : stored_address(kRemoteBase + (n * 7919u) % kRemoteCount);
  const uint32_t local_port = netbios ? 137 : 49152 + n % 16000;
  const uint32_t remote_port = netbios ? 137 : (n % 3 == 0) ? 53 : 443;
  const uint8_t protocol = (netbios || n % 3 == 0) ? 17 : 6;  // UDP for names, TCP otherwise
  const uint8_t direction = (netbios || n % 5 == 0) ? 1 : 2;  // 1 in, 2 out
  const uint32_t bytes = 200 + (n * 1237u) % 64000;
  const uint32_t why = netbios ? reason::blocked_netbios
                       : system ? reason::system
                       : remote_port == 53 ? reason::name_lookup
                                           : reason::allowed;
  if (records->add_new() != 0) return false;
  records->set_field(field::time, &time, sizeof time);
  records->set_field(field::program, path.c_str(), static_cast<uint32_t>(path.size()));
  records->set_field(field::local_address, &local_address, sizeof local_address);
  records->set_field(field::remote_address, &remote_address, sizeof remote_address);
  records->set_field(field::local_port, &local_port, sizeof local_port);
  records->set_field(field::remote_port, &remote_port, sizeof remote_port);
  records->set_field(field::protocol, &protocol, sizeof protocol);
  records->set_field(field::direction, &direction, sizeof direction);
  records->set_field(field::bytes, &bytes, sizeof bytes);
  records->set_field(field::process, &process, sizeof process);
  records->set_field(field::reason, &why, sizeof why);
  return records->update(nullptr) == 0;
}

bool connection_log_writer::change_earlier(uint32_t back) {
  if (!records) return false;
  char statement[256];
  std::snprintf(statement, sizeof statement,
                "select * from %s where fld_%u_%u = (select max(fld_%u_%u) from %s) - %u", connection_table,
                field::key, field_type::key, field::key, field_type::key, connection_table, back);
  harbelt_log2* set = nullptr;
  if (data->open_query(statement, 0, &set) != 0 || !set) return false;
  set->set_notify(1);
  uint32_t bookmark = 0, bytes = 0, size = sizeof bytes;
  // A connection goes on: the record's byte count grows (change kind 2).
  bool changed = set->move_first() == 0 && set->get_bookmark(&bookmark) == 0 &&
                 set->get_field(field::bytes, &bytes, &size) == 0 && set->edit(bookmark) == 0;
  if (changed) {
    bytes += 1000;
    changed = set->set_field(field::bytes, &bytes, sizeof bytes) == 0 && set->update(nullptr) == 0;
  }
  set->Release();
  return changed;
}
