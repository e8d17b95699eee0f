// The plug-ins the host runs: loaded from their module files, attached,
// started and given their settings in the host's order, and taken down
// again in the reverse order at the end.
#pragma once

#include <string>

#include <windows.h>

#include "host_services.h"
#include "interfaces/harbelt_plugin.h"

struct hosted_plugin {
  std::string file;  // as the command line named it
  HMODULE module = nullptr;
  harbelt_plugin* plugin = nullptr;  // the host's reference
  GUID id{};
  std::string title;
  std::string short_name;
};

// The module file of a --plugin argument: a relative one is taken from the
// working folder.
std::string module_path(const std::string& file);
// Loads the module, creates the plug-in and runs its start commands (each
// printed and journaled): attach, 36, 37, start, then 96 from the host's
// saved configuration, or on a first run 16 and 97, then 5 and 18; false with the file and the reason when no plug-in could be
// made (missing, not a module, no plug-in entry).
bool load_plugin(const std::string& file, host_services& host, hosted_plugin& out,
                 std::string& error);
// One command of the plug-in command set, printed with its result (and
// the note after the code).
int send_command(hosted_plugin& hosted, int code, void* data, int kind,
                 const std::string& note = {});
// Runs the end commands (19, 97, 17, 6, 1), releases the plug-in and
// unloads its module.
void unload_plugin(hosted_plugin& hosted, host_services& host);
