// The host's event list: the event record a plug-in hands over with the
// engine runtime's command 28, journaled as one row ("event <sender> |
// <file name> | <action> -> <the name the host gave the file>"), and the
// DNS cache's record of command 15 ("dns-event <domain name> | <event> |
// <IP>").
#pragma once

#include <windows.h>

#include "host_services.h"

// Binds the list of host to the engine library's runtime (null cuts it off).
void bind_event_list(HMODULE engine, host_services* host);
