// What the host's services were asked: one line each to "harbelt.log" in the
// machine root, and to the standard output as well when verbose.
#pragma once

#include <string>

#include <windows.h>

namespace hb::host {

inline constexpr char harbelt_call_log[] = "harbelt.log";

void record_call(const std::string& line);
// Whether the journal's lines are printed too (harbelt --verbose).
void set_verbose(bool on);
bool verbose();
// A GUID as {xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}.
std::string guid_string(const GUID& id);

}  // namespace hb::host
