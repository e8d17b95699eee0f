// The engine's one Internet session: opening it (the connection check, with
// dialling), the proxy settings applied to it, and requests sent with
// server or proxy authorisation. Used by the transfers and the wizard pages.
#pragma once

#include <windows.h>
#include <wininet.h>

// The session of the process; null until open_internet succeeds.
HINTERNET internet_session();

// The proxy the system's configuration names for the download protocol,
// as open_internet found it.
struct detected_proxy {
  bool found = false;
  char host[260] = {};
  int port = 8080;
};
const detected_proxy& system_proxy_found();

// Opens the session once; true when it is usable.
bool open_internet();
// The configured proxy (or direct access) on the session; always true.
bool apply_proxy_settings();
// Sends the request, answering 407 with the proxy's credentials and asking
// window (message 1034) when they are rejected; true for a 2xx answer.
bool send_request(HINTERNET request, HWND window);

// The host of the proxy list's entry for a protocol ("http", "ftp",
// "https"), or the whole list when it has no entries; port stays as given
// when none follows the host. False when no host remains.
bool proxy_entry(const char* list, const char* protocol, char* host, size_t host_size, int* port);

// The session's status callback: connection steps as reports to the window
// of the transfer_context given as the handle's context.
void CALLBACK transfer_status_callback(HINTERNET handle, DWORD_PTR context, DWORD status,
                                       LPVOID information, DWORD information_length);
