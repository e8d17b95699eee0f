// Statements of the resource script: each resource statement becomes one or
// more resources in their binary forms.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "area.h"
#include "tokens.h"

namespace hb::rc {

// Finds a file that a resource statement names (icons, bitmaps, raw data);
// returns its contents or throws.
using file_loader =
    std::function<std::vector<uint8_t>(const std::string& name, const location& where)>;

std::vector<resource> parse_script(const token_list& tokens, const file_loader& load_file);

}  // namespace hb::rc
