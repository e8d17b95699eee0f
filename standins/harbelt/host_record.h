// What the host's services were asked: one line each to "harbelt.log" in the
// machine root and to the standard output.
#pragma once

#include <string>

#include <windows.h>

namespace hb::host {

inline constexpr char harbelt_call_log[] = "harbelt.log";

void record_call(const std::string& line);
// A GUID as {xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}.
std::string guid_string(const GUID& id);

}  // namespace hb::host
