// active_content_int and active_content_int2: how other modules of the host
// process (the browser plug-in manager first) read and change the
// active-content plug-in's per-site settings. Fetched from the host with
// get_plugin(contentguard_plugin_id, one of the two identifiers below); both
// give the same object, which lives as long as the plug-in object and is not
// reference counted. Positions are opaque handles of site entries: a stale
// or foreign one gives false, 0 or null, never a fault.
#pragma once

#include <windows.h>

inline constexpr IID IID_active_content_int = {
    0x3f0b7c10, 0x5a2e, 0x4d8b, {0x91, 0x6c, 0x2e, 0x4a, 0x77, 0x0d, 0x1b, 0x53}};
inline constexpr IID IID_active_content_int2 = {
    0x3f0b7c11, 0x5a2e, 0x4d8b, {0x91, 0x6c, 0x2e, 0x4a, 0x77, 0x0d, 0x1b, 0x53}};

// Items are numbered 0-12, states 0 (use the "*" configuration) to 4. A
// null position stands for the "*" configuration where a slot says so.
// Changes through set_flag, set_legacy_states, remove_host and
// set_item_state take effect at commit.
class active_content_int {
 public:
  // Slot 0: no site entries, "*" and "@mail" at their defaults, and the
  // next settings file load is skipped once.
  virtual void reset_to_defaults() = 0;
  // Slot 1: web filtering on (non-zero) or off; the new value.
  virtual bool set_flag(int on) = 0;
  // Slot 2: six items of host ("*" exactly, "@mail" in any case, else a
  // site entry, made when missing) in the older coding, in the order
  // ActiveX, Cookies, JavaScript, Java Applets, Referrers, Pop-up windows:
  // 0 block, 1 permit, 2 prompt, anything else leaves the item.
  virtual void set_legacy_states(const char* host, const int values[6]) = 0;
  // Slot 3: web filtering on.
  virtual bool get_flag() = 0;
  // Slots 4 and 5: the site entries in name order; null after the last.
  virtual void* get_first_host() = 0;
  virtual void* get_next_host(void* position) = 0;
  // Slot 6: the entry's name cut to size - 1 characters and terminated;
  // size 0 copies nothing.
  virtual bool get_host_name(void* position, char* buffer, int size) = 0;
  // Slot 7: the entry of that name (without regard to case or a leading
  // "http://"); with create, a new entry using "*" for every item.
  virtual void* find_or_create_host_config(const char* host, bool create) = 0;
  // Slot 8: removes and frees the entry.
  virtual bool remove_host(void* position) = 0;
  // Slots 9 and 10: an item's state in the entry or, for null, in "*". A
  // state the item does not allow there is refused.
  virtual int get_item_state(void* position, int item) = 0;
  virtual bool set_item_state(void* position, int item, int state) = 0;

 protected:
  ~active_content_int() = default;
};

class active_content_int2 : public active_content_int {
 public:
  // Slots 11-13 show nothing and answer 0 while the host does not let the
  // user change settings. Slot 11: the settings sheet on its first page;
  // 1 whatever the user did. Slot 13: the same on the site list.
  virtual bool open_properties(HWND parent) = 0;
  // Slot 12: the site dialog on a copy of the entry; OK writes it back and
  // commits (1), Cancel gives 0.
  virtual bool open_site_dialog(HWND parent, void* position) = 0;
  virtual bool open_host_list(HWND parent) = 0;
  // Slot 14: stores the settings in the host's storage, withdraws the
  // plug-in's rules and pushes them again; the push's result.
  virtual int commit() = 0;
  // Slot 15: whether the host's storage load (code 96) reads the settings.
  virtual void set_storage_load(int on) = 0;

 protected:
  ~active_content_int2() = default;
};
