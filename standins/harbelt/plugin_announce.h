// The host tells its plug-ins of one another: code 7 to every other loaded
// plug-in after one is loaded, code 8 before one unloads, each with that
// plug-in's harbelt_plugin as data; and the feed's lines that load and
// unload a plug-in while the host runs.
#pragma once

#include <string>
#include <vector>

#include "host_services.h"
#include "plugin_host.h"

// Code 7 (loaded) or 8 (unloading) about `about` to every other plug-in
// that is loaded, each printed and journaled.
void announce_plugin(std::vector<hosted_plugin>& plugins, const hosted_plugin& about, int code);

// Feed lines "load <plugin>" (loads a plug-in unloaded before, with the
// start commands, then announces it) and "unload <plugin>" (announces it,
// then the end commands), verb one of the two; empty when done, else why
// not (loaded already, not loaded, its module would not load again).
std::string run_plugin_feed_line(host_services& host, std::vector<hosted_plugin>& plugins, const std::string& verb,
                                 hosted_plugin& hosted);
