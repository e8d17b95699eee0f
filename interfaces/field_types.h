// Field type codes: one numbering shared by the log viewer's field classes
// and the engine's column names, which are formed by "fld_%u_%u" from the
// field id and the type code.
#pragma once

#include <cstdint>

namespace field_type {
constexpr uint32_t key = 1;
constexpr uint32_t byte = 2;
constexpr uint32_t character = 3;
constexpr uint32_t word = 4;
constexpr uint32_t short_int = 5;
constexpr uint32_t dword = 6;
constexpr uint32_t long_int = 7;
constexpr uint32_t ip_address = 8;
constexpr uint32_t string = 9;
constexpr uint32_t binary = 10;
constexpr uint32_t date_time = 11;
constexpr uint32_t guid = 12;
constexpr uint32_t record_size = 13;  // the engine's own "Record Size" column
constexpr uint32_t integer = 14;
constexpr uint32_t double_float = 15;
constexpr uint32_t process = 16;
constexpr uint32_t direction = 17;
constexpr uint32_t state = 18;
constexpr uint32_t port = 19;
constexpr uint32_t protocol = 20;
constexpr uint32_t reason = 21;
constexpr uint32_t time_span = 22;
constexpr uint32_t data_size = 23;
constexpr uint32_t data_speed = 24;
constexpr uint32_t file_name = 25;
constexpr uint32_t raw_address = 26;
constexpr uint32_t app_extension = 27;
}  // namespace field_type

// The format of a column name from the field id and the type code.
inline constexpr const char* column_name_format = "fld_%u_%u";
