// ads_int and ads_int2: how other modules of the host process (the browser
// plug-in manager first) read and change the banner blocker's settings.
// Fetched from the host with get_plugin(bannerguard_plugin_id, one of the
// two identifiers below); both give the same object, which lives as long as
// the plug-in object and is not reference counted. Text arguments are
// NUL-terminated; the service copies what it keeps.
#pragma once

#include <cstdint>

#include <windows.h>

inline constexpr IID IID_ads_int = {
    0x6c2d91a4, 0x0b7e, 0x4f13, {0x8a, 0x55, 0x19, 0xd3, 0x62, 0x4e, 0xa0, 0x7c}};
inline constexpr IID IID_ads_int2 = {
    0x6c2d91a5, 0x0b7e, 0x4f13, {0x8a, 0x55, 0x19, 0xd3, 0x62, 0x4e, 0xa0, 0x7c}};

// Slots 1-7 and 15 change the settings in memory only: nothing reaches the
// host's rules or its storage before commit or a dialog ended with OK.
class ads_int {
 public:
  // Slot 0: no keywords, sizes or trusted servers, every switch on, the
  // next settings file load skipped once, the replacement image deleted;
  // non-zero when the image was deleted. The replacement kind stays.
  virtual int reset_to_defaults() = 0;
  // Slot 1: appends a keyword of 1-999 bytes (duplicates allowed); the
  // number of keywords, unchanged for another keyword.
  virtual int add_keyword(const char* keyword) = 0;
  // Slot 2: appends a size whose width and height are at most 65535; the
  // number of sizes, unchanged for another size.
  virtual int add_size(uint32_t width, uint32_t height) = 0;
  // Slot 3: 1 when the server was added in lower case, 0 when it is listed
  // in any case or cannot stand as a line of the settings file.
  virtual int add_trusted_server(const char* server) = 0;
  // Slot 4: listed, compared whole without regard to case.
  virtual bool is_trusted_server(const char* server) = 0;
  // Slots 5-7: keyword blocking, size blocking and the master switch on
  // (non-zero) or off; the new value.
  virtual int set_string_block(int on) = 0;
  virtual int set_size_block(int on) = 0;
  virtual int set_ad_block(int on) = 0;
  // Slots 8-10: the same switches.
  virtual int get_string_block() = 0;
  virtual int get_size_block() = 0;
  virtual int get_ad_block() = 0;

 protected:
  ~ads_int() = default;
};

class ads_int2 : public ads_int {
 public:
  // Slots 11-13 show nothing and answer 0 while the host does not let the
  // user change settings; OK makes the changes effective and stored (1),
  // Cancel leaves the settings (0). Slot 11: the settings sheet on its
  // keywords, slot 12 on its sizes; slot 13: the trusted sites dialog.
  virtual int open_dialog(HWND parent) = 0;
  virtual int open_sizes_dialog(HWND parent) = 0;
  virtual int open_trusted_sites_dialog(HWND parent) = 0;
  // Slot 14: stores the settings in the host's storage, withdraws the
  // plug-in's rules and pushes them again; the push's result (0 before the
  // host's rule service is known).
  virtual int commit() = 0;
  // Slot 15: whether the host's storage load (code 96) reads the settings.
  virtual void set_storage_load(int on) = 0;

 protected:
  ~ads_int2() = default;
};
