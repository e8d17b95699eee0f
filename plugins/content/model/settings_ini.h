// The .ini forms of the active-content settings: section "host_list" (a
// key per site with its state code, and the five reserved keys beginning
// with '_'), and the older layout (sections "Web" and "Web\Sites" with
// quoted per-site lines) that is read once and converted.
#pragma once

#include "site_rules.h"

// Faults of an older per-site line (0: read to its end).
namespace legacy_fault {
constexpr int no_opening_quote = 1;
constexpr int no_closing_quote = 2;
constexpr int no_number = 5;
constexpr int bad_number = 7;
constexpr int unknown_keyword = 8;
}  // namespace legacy_fault

// Deletes "host_list" and writes it anew: the sites in name order, then
// "_default", "_mailnews" and the three flags ("yes"/"no"). 1.
int store_settings_ini(const site_settings& settings, const char* path);
// Reads the file into the settings; converted tells whether the older
// layout was found (then read, and removed from the file). A missing file
// gives the defaults.
void load_settings_ini(site_settings& settings, const char* path, bool& converted);
// One older line: "name" followed by keyword=number settings, applied to
// "*", "@mail" or a site entry (created when missing). The fault number,
// traced, or 0.
int parse_legacy_line(site_settings& settings, const char* line);
