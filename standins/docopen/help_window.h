// The help program's window: it shows the last topic address asked for, and
// a request message makes it read the launcher's request.
#pragma once

#include <functional>
#include <string>

#include <windows.h>

namespace hb::host {

// Creates the shown window; on_request runs on its thread for each request
// message.
HWND create_help_window(UINT request_message, std::function<void()> on_request);
// Shows an address: in the title ("Harbelt Help - <address>") and the page.
void show_help_address(HWND window, const std::string& address);

}  // namespace hb::host
