// The channel between the browser bars and the browser plug-in manager:
// names, messages, the record in the shared section and the state block both
// sides mirror, with the bar's class id and toolbar button id. Used by
// iepanel, hb_hdlr and their tests.
#pragma once

#include <cstddef>
#include <cstdint>

#include <windows.h>

// Object names (ANSI, fixed).
inline constexpr const char* transfer_section_name = "iep_shared_mem";
inline constexpr const char* transfer_window_class = "transferwndclass";
inline constexpr const char* transfer_window_title = "transferwnd";
// The self-test's replacements of the three names above.
inline constexpr const char* test_transfer_section_name = "test_iep_shared_mem";
inline constexpr const char* test_transfer_window_class = "test_transferwndclass";
inline constexpr const char* test_transfer_window_title = "test_transferwnd";

// The banner blocker's message window that dialog requests raise first.
inline constexpr const char* trash_target_class = "defwindowclass";
inline constexpr const char* trash_target_title = "trashmessagetarget";

// The record that fills the section, little-endian and byte-packed.
inline constexpr DWORD transfer_payload_size = 260;
#pragma pack(push, 1)
struct transfer_record {
  // The writer's tag (see make_transfer_tag); the field once held the
  // writer's view address, on which no reader relies.
  uint32_t tag;
  uint32_t sender;  // a bar's pane dialog window; 0 from the server
  uint32_t length;  // payload bytes
  uint8_t payload[transfer_payload_size];
};
#pragma pack(pop)
static_assert(sizeof(transfer_record) == 272);
static_assert(offsetof(transfer_record, payload) == 12);
inline constexpr DWORD transfer_section_size = sizeof(transfer_record);

// Messages of the channel (WM_USER + n).
enum transfer_message : UINT {
  tm_connect = WM_USER + 1,             // bar: record, u32 site window
  tm_ad_block = WM_USER + 2,            // state index 0
  tm_string_block = WM_USER + 3,        // state index 3
  tm_size_block = WM_USER + 4,          // state index 2
  tm_add_to_except = WM_USER + 5,       // bar: record, host
  tm_ad_string_props = WM_USER + 6,     // bar: record, none
  tm_ad_size_props = WM_USER + 7,       // bar: record, none
  tm_ad_manage_excepts = WM_USER + 8,   // bar: record, none
  tm_ac_blocking = WM_USER + 9,         // state index 1
  tm_cookies = WM_USER + 10,            // state indexes 4-7: 1034-1037
  tm_ac_default_props = WM_USER + 14,   // bar: record, none
  tm_site_props = WM_USER + 15,         // bar: record, host
  tm_ac_manage_excepts = WM_USER + 16,  // bar: record, none
  tm_refresh_browser = WM_USER + 17,    // server: bare; the bar answers 1
  tm_refresh_client = WM_USER + 18,     // server: bare
  tm_active_host = WM_USER + 20,        // bar: record, host
  tm_disconnect = WM_USER + 21,         // bar: record, u32 sender window
  tm_update_other_clients = WM_USER + 22,
  tm_host_closing = WM_USER + 23,    // server: bare
  tm_activex = WM_USER + 24,         // state indexes 8-15: 1048-1055
  tm_ad_plugin_load = WM_USER + 34,  // server: bare, wParam 1 or 0
  tm_ac_plugin_load = WM_USER + 35,  // server: bare, wParam 1 or 0
  tm_host_launched = WM_USER + 36,   // bare: connect again
};
inline constexpr UINT transfer_first_message = tm_connect;
inline constexpr UINT transfer_last_message = tm_host_launched;

// The state block: 16 entries, on when nonzero.
inline constexpr int transfer_state_count = 16;
struct transfer_state_entry {
  UINT message;
  const char* trace_word;
};
inline constexpr transfer_state_entry transfer_states[transfer_state_count] = {
    {WM_USER + 2, "ad block"},     {WM_USER + 9, "ac blocking"}, {WM_USER + 4, "size block"},
    {WM_USER + 3, "string block"}, {WM_USER + 10, "cookies"},    {WM_USER + 11, "ext content"},
    {WM_USER + 12, "popups"},      {WM_USER + 13, "referrers"},  {WM_USER + 24, "activeX"},
    {WM_USER + 25, "japps"},       {WM_USER + 26, "flash"},      {WM_USER + 27, "hidden frames"},
    {WM_USER + 28, "active gif"},  {WM_USER + 29, "jscript"},    {WM_USER + 30, "vbscript"},
    {WM_USER + 31, "axscript"},
};

// The order in which the server pushes the states (indexes).
inline constexpr int transfer_push_order[transfer_state_count] = {0, 3, 2,  1,  4,  5,  6,  7,
                                                                  8, 9, 10, 11, 12, 13, 14, 15};

// The state index a message carries; -1 for a message that carries none.
constexpr int transfer_state_index(UINT message) {
  for (int i = 0; i < transfer_state_count; ++i)
    if (transfer_states[i].message == message) return i;
  return -1;
}

// The COM class of the bar and the toolbar button that shows it, in their
// registry form.
inline constexpr const char* browser_bar_class_id = "{5B3E7D21-8C4A-4F19-A6D2-93E15C0B7A44}";
inline constexpr GUID browser_bar_clsid = {
    0x5b3e7d21, 0x8c4a, 0x4f19, {0xa6, 0xd2, 0x93, 0xe1, 0x5c, 0x0b, 0x7a, 0x44}};
inline constexpr const char* browser_bar_button_id = "{5B3E7D22-8C4A-4F19-A6D2-93E15C0B7A44}";
