// The window-information channel: a requester names a browser's DDE
// service in the section "nsp_shared_mem" and sends 1056 to the transfer
// window; the client asks that browser for the address of its active
// window and writes the answer back, then sends 1057 to the requester.
// Owned by transfer_wnd.
#pragma once

#include <windows.h>

#include "base/module.h"
#include "dde_client.h"

inline constexpr const char* window_info_section_name = "nsp_shared_mem";
inline constexpr UINT window_info_request = WM_USER + 32;  // to the transfer window
inline constexpr UINT window_info_answer = WM_USER + 33;   // to the requester
inline constexpr const char* window_info_topic = "WWW_GetWindowInfo";
inline constexpr const char* window_info_item = "0xFFFFFFFF";

class browser_info_client : public dde_client {
 public:
  explicit browser_info_client(const char* section_name = window_info_section_name);
  ~browser_info_client() override;

  // Message 1056: the record names the service; lParam the record's tag
  // (0 for an untagged requester). False when the record is another
  // writer's: the requester writes and sends again.
  bool on_request(LPARAM lparam);
  void on_transaction_complete(HSZ topic, HSZ item, HDDEDATA data) override;

 private:
  shared_section section_;
  HWND requester_ = nullptr;
};

// The browser's answer as it is handed back: a quoted first field followed
// by a comma is cut to the bare field; anything else stays as it is.
void bare_first_field(char* text);
