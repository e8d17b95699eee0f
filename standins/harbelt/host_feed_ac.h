// The feed's "ac" lines: the active-content plug-in's service interface
// called as the browser plug-in manager calls it, each result journaled
// ("ac <operation> -> <result>").
//
//   ac flag on|off                  web filtering on or off
//   ac set-item <site|*> <item> <state>
//   ac remove <site>
//   ac reset                        no sites, defaults
//   ac commit                       store, withdraw and push
//   ac hosts                        the site entries in name order
//   ac open-props | open-list       the settings sheet (first or third page)
//   ac open-site <site>             the site dialog
#pragma once

#include <string>
#include <vector>

#include "host_services.h"
#include "plugin_host.h"

// false when the line is no "ac" line the host can run: no such operation,
// or (with why said) no plug-in answering the interface.
bool run_active_content_line(host_services& host, std::vector<hosted_plugin>& plugins, const std::string& line,
                             std::string& why);
