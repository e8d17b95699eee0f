// Where the firewall host keeps its binary configuration: beside its engine
// library. The engine settings open it for the corporate server.
#pragma once

#include <string>

// "machine.conf" in the folder of the Paths value "engine.dll", else of the
// running program; worked out once per process.
const char* machine_conf_path();
// file_path with its file part replaced by "machine.conf".
std::string machine_conf_beside(const std::string& file_path);
