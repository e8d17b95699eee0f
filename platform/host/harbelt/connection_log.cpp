// The host's connection log: its table, its preset view and the writer of synthetic records.
#include "connection_log.h"

#include <cstdio>
#include <string>

#include <windows.h>

#include "interfaces/engine_records.h"
#include "interfaces/field_types.h"

namespace {

// Field ids of the host's columns (ids are unique across the system's
// tables) with the engine's type codes.
namespace field {
// The ids also appear as plain digits in the DefaultOrder text of write_connection_preset(), so a
// change here must be made there too. The key, 1901, is left out of that order.
constexpr uint32_t key = 1901, time = 1902, process = 1903, local_address = 1904, remote_address = 1905,
                   local_port = 1906, remote_port = 1907, protocol = 1908, direction = 1909, bytes = 1910;
}

// One row of the table's design; ensure_connection_table() turns each into a descriptor, in the
// order listed.
struct column {
  const char* caption;
  uint32_t field_id;
  uint32_t type_code;
  uint32_t flags;
};
constexpr column columns[] = {
    {"Key", field::key, field_type::key, 0},
    {"Time", field::time, field_type::date_time, column_flag::age_column | column_flag::indexed},
    {"Process", field::process, field_type::string, 0},
    {"Local Address", field::local_address, field_type::ip_address, 0},
    {"Remote Address", field::remote_address, field_type::ip_address, 0},
    {"Local Port", field::local_port, field_type::dword, 0},
    {"Remote Port", field::remote_port, field_type::dword, 0},
    {"Protocol", field::protocol, field_type::byte, 0},
    {"Direction", field::direction, field_type::byte, 0},
    {"Bytes", field::bytes, field_type::dword, 0},
};

// The local time in whole seconds as the database's date number, made as
// the platform makes it, so it equals the value of the same date literal.
double now_as_date() {
  // The date number counts days from 30 December 1899 with the time of day as the fraction, so
  // 06:00 adds 0.25.
  SYSTEMTIME now{};
  GetLocalTime(&now);
  now.wMilliseconds = 0;
  double date = 0;
  // A failed conversion gives 0, which as a date is that first day at midnight.
  if (!SystemTimeToVariantTime(&now, &date)) return 0;
  return date;
}

const char* processes[] = {"C:\\Program Files\\Browser\\browser.exe", "C:\\Windows\\System32\\svchost.exe",
                           "C:\\Program Files\\Mail\\mail.exe", "C:\\Tools\\updater.exe"};

}  // namespace

// The file name is appended directly to folder, which must therefore end with a separator.
void write_connection_preset(const std::string& folder) {
  const std::string path = folder + "presets.ini";
  char value[64] = {};
  GetPrivateProfileStringA("HarbeltConnections", "DataTable", "", value, sizeof value, path.c_str());
  // Any DataTable value counts as a section already there. Nothing is then written, so changes
  // made to the view by hand survive.
  if (value[0]) return;
  WritePrivateProfileStringA("HarbeltConnections", "DisplayName", "Connections", path.c_str());
  WritePrivateProfileStringA("HarbeltConnections", "DataTable", connection_table, path.c_str());
  WritePrivateProfileStringA("HarbeltConnections", "CanClearLog", "yes", path.c_str());
  WritePrivateProfileStringA("HarbeltConnections", "DefaultOrder",
                             "1902,1903,1909,1908,1904,1906,1905,1907,1910", path.c_str());
}

bool ensure_connection_table(harbelt_data2* data) {
  // Here 0 means the table exists, as 0 from create_table() below means success.
  if (data->table_exists(connection_table) == 0) return true;
  // The table descriptor only points at this array, so it has to live until create_table()
  // returns.
  column_descriptor descriptors[std::size(columns)];
  for (size_t i = 0; i < std::size(columns); ++i) {
    descriptors[i].caption = const_cast<char*>(columns[i].caption);
    descriptors[i].field_id = static_cast<int32_t>(columns[i].field_id);
    descriptors[i].type_code = columns[i].type_code;
    descriptors[i].flags = columns[i].flags;
  }
  table_descriptor table;
  // The flags correspond to the groups of fields filled in below: the name, the columns and the
  // limit.
  table.flags = table_flag::name | table_flag::columns | table_flag::limits;
  table.name = const_cast<char*>(connection_table);
  table.column_count = std::size(columns);
  table.columns = descriptors;
  // A limit marks the table as one the cleaner keeps within its limits.
  table.first_limit = 1;
  return data->create_table(&table, nullptr) == 0;
}

// Calling it again while open keeps the present record set. After a failure records stays null, so
// write() refuses and a later open() can try again.
bool connection_log_writer::open() {
  if (records) return true;
  char statement[128];
  // The condition is never true, so the set comes back without rows however large the log is; it
  // serves only for adding records.
  std::snprintf(statement, sizeof statement, "select * from %s where 1 = 0", connection_table);
  harbelt_log2* set = nullptr;
  if (data->open_query(statement, 0, &set) != 0 || !set) return false;
  // Viewers of other processes hear of every record.
  set->set_notify(1);
  records = set;
  return true;
}

// Clearing the pointer makes repeated calls harmless, which the destructor relies on after an
// explicit close.
void connection_log_writer::close() {
  if (!records) return;
  records->Release();
  records = nullptr;
}

// Everything but the time is worked out from n, so the same n gives the same connection again.
bool connection_log_writer::write(uint32_t n) {
  if (!records) return false;
  const double time = now_as_date();
  const std::string process = processes[n % std::size(processes)];
  const uint32_t local_address = 0xC0A80100u | (n % 200 + 2);      // 192.168.1.x
  // The multiplier scatters neighbouring records over 250 addresses: n = 1 gives 7919 % 250 = 169,
  // so 93.184.216.169. The product may wrap, which is well defined for unsigned numbers.
  const uint32_t remote_address = 0x5DB8D800u + (n * 7919u) % 250;  // 93.184.216.x
  // Runs from 49152 to 65151, so it stays within the range of a port.
  const uint32_t local_port = 49152 + n % 16000;
  // The port and the protocol below use the same test and must keep doing so: n = 3 gives port 53
  // with UDP, n = 4 port 443 with TCP.
  const uint32_t remote_port = (n % 3 == 0) ? 53 : 443;
  const uint8_t protocol = (n % 3 == 0) ? 17 : 6;  // UDP for names, TCP otherwise
  const uint8_t direction = (n % 5 == 0) ? 1 : 2;  // 1 in, 2 out
  // Between 200 and 64199; n = 1 gives 200 + 1237 = 1437.
  const uint32_t bytes = 200 + (n * 1237u) % 64000;
  // A record is begun, filled and then stored by update(). The key column is not set here.
  if (records->add_new() != 0) return false;
  records->set_field(field::time, &time, sizeof time);
  // The size of a text includes its ending zero.
  records->set_field(field::process, process.c_str(), static_cast<uint32_t>(process.size() + 1));
  records->set_field(field::local_address, &local_address, sizeof local_address);
  records->set_field(field::remote_address, &remote_address, sizeof remote_address);
  records->set_field(field::local_port, &local_port, sizeof local_port);
  records->set_field(field::remote_port, &remote_port, sizeof remote_port);
  records->set_field(field::protocol, &protocol, sizeof protocol);
  records->set_field(field::direction, &direction, sizeof direction);
  records->set_field(field::bytes, &bytes, sizeof bytes);
  // The single field results are not looked at; update() decides whether the record counts as
  // written.
  return records->update(nullptr) == 0;
}
