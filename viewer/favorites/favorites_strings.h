// The favorites' own strings from the program's resources. Used by the
// favorites model, control and dialogs.
#pragma once

#include <string>

namespace favorites_string_id {
constexpr unsigned root_description = 1002;  // "Favorites Folder"
constexpr unsigned root_caption = 1003;      // "Favorites"
constexpr unsigned empty_menu = 1004;        // "(Empty)"
constexpr unsigned new_folder = 1100;        // "New Folder"
}  // namespace favorites_string_id

std::string favorites_string(unsigned id);
