// The comma lists of children in "hb_log.ini" as the grid's preset
// commands read and rewrite them. Used by the grid and its tests.
#pragma once

#include <string>
#include <vector>

namespace grid_presets {
// A key's whole value, however long, from "hb_log.ini" or another file.
std::string read_whole(const char* section, const char* key, const char* file = nullptr);
// The pieces between commas, trimmed; empty pieces kept.
std::vector<std::string> split_names(const std::string& list);
// The list without child (compared without case): each remaining name is
// followed by "," when the old list went on after it.
std::string without_child(const std::string& list, const std::string& child);
}  // namespace grid_presets
