// The engine tables that name what the logs store as numbers and
// identifiers: "process" (program paths by process identifier),
// "dns_entries" (host names by IPv4 address) and "context_reason" (rule
// names by reason code). The host writes them; hb_log's lookup caches and
// filters read them. Their columns are named "fld_%u_%u" from these field
// ids and type codes (field_types.h).
#pragma once

#include <cstdint>

#include "interfaces/field_types.h"
#include "interfaces/harbelt_ids.h"

namespace process_table {
inline constexpr char name[] = "process";
constexpr uint32_t path_field = 30043;  // the program's path (fld_30043_9)
constexpr uint32_t path_type = field_type::string;
constexpr uint32_t id_field = 30047;  // the process identifier (fld_30047_12)
constexpr uint32_t id_type = field_type::guid;
}  // namespace process_table

namespace dns_table {
inline constexpr char name[] = "dns_entries";
constexpr uint32_t address_field = 30052;  // the IPv4 address (fld_30052_8)
constexpr uint32_t address_type = field_type::ip_address;
constexpr uint32_t host_field = 30053;  // the host name from a DNS answer (fld_30053_9)
constexpr uint32_t host_type = field_type::string;
}  // namespace dns_table

namespace reason_table {
inline constexpr char name[] = "context_reason";
constexpr uint32_t rule_field = 30054;  // the rule's identifier (fld_30054_12)
constexpr uint32_t rule_type = field_type::guid;
constexpr uint32_t code_field = 30057;  // the reason code the logs store (fld_30057_6)
constexpr uint32_t code_type = field_type::dword;
constexpr uint32_t text_field = 30058;  // the rule's name (fld_30058_9)
constexpr uint32_t text_type = field_type::string;
}  // namespace reason_table
