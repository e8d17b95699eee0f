// Port lists as people type them ("80, 8080-8090, smtp") and as the
// tokenizers write them back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "token_table.h"

namespace hb::host {

constexpr uint32_t kFirstPort = 1;
constexpr uint32_t kLastPort = 65535;

// The ranges a list names, each as make_port_range gives it: items
// separated by commas, each a number (1 to 65535), a name of the table in
// any case, or "a-b" of two such with a <= b; blanks are ignored. Nothing
// for an empty or invalid text.
std::optional<std::vector<uint32_t>> parse_port_list(const std::string& text,
                                                     const token_table& table);

// One number or name; -1 when it is neither.
int64_t port_value(const std::string& item, const token_table& table);

// The text of ranges with the table's names where it has them ("http,
// 1000-2000"), items separated by ", ".
std::string format_port_list(const std::vector<uint32_t>& ranges, const token_table& table);

}  // namespace hb::host
