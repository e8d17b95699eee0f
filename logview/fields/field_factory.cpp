// The display type tokens and the typed field classes they create.
#include "fields/field_factory.h"

#include <iterator>

#include <windows.h>

#include "fields/file_fields.h"
#include "fields/network_fields.h"
#include "fields/scalar_fields.h"
#include "fields/unit_fields.h"
#include "interfaces/field_types.h"

namespace {

// Ties each display type token to a numeric code and to a function that creates the matching field
// object. The template below gives every row a plain function pointer, and both lookups hand out
// pointers into the one constant table. Those pointers stay valid for the life of the module and
// are not freed by callers, while an object made through a row's create function belongs to
// whoever receives the unique_ptr.
template <class T>
std::unique_ptr<custom_field_info> make() {
  return std::make_unique<T>();
}

// A new type needs just a row here, because the count is taken from the array itself. Tokens must
// differ in more than case, since a search stops at the first match.
const field_type_token tokens[] = {
    {"TEXT_KEY", field_type::key, make<key_field>},
    {"TEXT_BYTE", field_type::byte, make<byte_field>},
    {"TEXT_CHAR", field_type::character, make<_char_field>},
    {"TEXT_WORD", field_type::word, make<word_field>},
    {"TEXT_SHORT", field_type::short_int, make<short_field>},
    {"TEXT_DWORD", field_type::dword, make<dword_field>},
    {"TEXT_LONG", field_type::long_int, make<long_field>},
    {"TEXT_IPADDR", field_type::ip_address, make<ip_address_field>},
    {"TEXT_STRING", field_type::string, make<string_field>},
    {"TEXT_BINARY", field_type::binary, make<rawdata_field>},
    {"TEXT_DATETIME", field_type::date_time, make<datetime_field>},
    {"TEXT_GUID", field_type::guid, make<guid_field>},
    {"TEXT_INTEGER", field_type::integer, make<integer_field>},
    {"TEXT_DOUBLE", field_type::double_float, make<double_field>},
    {"TEXT_PROCESS", field_type::process, make<process_field>},
    {"TEXT_DIRECTION", field_type::direction, make<direction_field>},
    {"TEXT_STATE", field_type::state, make<state_field>},
    {"TEXT_PORT", field_type::port, make<port_field>},
    {"TEXT_PROTOCOL", field_type::protocol, make<protocol_field>},
    {"TEXT_REASON", field_type::reason, make<reason_field>},
    {"TEXT_TIMESPAN", field_type::time_span, make<timespan_field>},
    {"TEXT_DATASIZE", field_type::data_size, make<datasize_field>},
    {"TEXT_DATASPEED", field_type::data_speed, make<dataspeed_field>},
    {"TEXT_FILENAME", field_type::file_name, make<filename_field>},
    {"TEXT_IPADD_RAW", field_type::raw_address, make<addr_raw_field>},
    {"TEXT_APP_EXT", field_type::app_extension, make<app_ext_field>},
};

}  // namespace

const field_type_token* field_type_tokens(size_t* count) {
  if (count) *count = std::size(tokens);
  return tokens;
}

// A linear search from the top: "text_port" finds the TEXT_PORT row. Null is turned away first
// because _stricmp does not accept it.
const field_type_token* find_field_type_token(const char* token) {
  if (!token) return nullptr;
  for (const auto& entry : tokens)
    if (_stricmp(entry.token, token) == 0) return &entry;
  return nullptr;
}
