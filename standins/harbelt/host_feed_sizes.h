// The feed line of a banner the host's filter blocked by its size:
//
//   web-size <request> <code> <width> <height> <address>
//
// a web event (category 6) of code 15, 34, 37 or 38 with the picture's
// size and address, delivered to every loaded plug-in as code 20.
#pragma once

#include <string>
#include <vector>

#include "plugin_host.h"

// True when the line was a web-size line and ran; false when it is not one
// (or its numbers do not fit), for the feed to report.
bool run_web_size_line(const std::string& line, std::vector<hosted_plugin>& plugins);
