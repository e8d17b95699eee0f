// The feed's "ads" lines: the banner blocker's service interface called as
// the browser plug-in manager calls it, each result journaled
// ("ads <operation> -> <result>").
//
//   ads string|size|block on|off   a switch set (slots 5-7)
//   ads keyword <text>             add_keyword
//   ads size <width> <height>      add_size
//   ads trust <server>             add_trusted_server
//   ads trusted <server>           is_trusted_server
//   ads reset                      reset_to_defaults
//   ads commit                     store, withdraw and push
//   ads open | open-sizes | open-trusted   the dialogs (slots 11-13)
#pragma once

#include <string>
#include <vector>

#include "host_services.h"
#include "plugin_host.h"

// false when the line is no "ads" line the host can run: no such operation,
// or (with why said) no plug-in answering the interface.
bool run_ads_line(host_services& host, std::vector<hosted_plugin>& plugins, const std::string& line,
                  std::string& why);
