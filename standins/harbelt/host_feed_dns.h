// The feed's DNS lines: the driver's DNS cache events (command 39 through
// the host's driver double), its malformed-request detection (command 20)
// and its start (command 5). Each line's outcome is journaled
// ("dns <operation> -> <result>").
//
//   dns new <name> [<addr>[,<addr>...]]     a new address record
//   dns new-ptr <addr> [<name>[,<name>...]] a new pointer record
//   dns hit <name or addr>                  a hit on a cached record
//   dns removed <name or addr>              the driver dropped a record
//   dns cannot <addr>                       a record that could not be cached
//   dns malformed <src>:<port> <dst>:<port> <code> [<byte 49>]
//                                           a malformed request (category 1,
//                                           code 3; byte 49 is 4 unless given)
//   driver-start                            command 5 to every plug-in
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "host_services.h"
#include "plugin_host.h"

// false when the line is none of these.
bool run_dns_line(host_services& host, std::vector<hosted_plugin>& plugins, const std::string& verb,
                  std::istringstream& words);
