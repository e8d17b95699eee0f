// File extensions to the shell's description and small icon, read from the
// registry's file classes once per extension, and back from a display text
// to its extension.
#pragma once

#include <windows.h>

#include <array>

#include "base/compare.h"
#include "base/list.h"
#include "base/string.h"
#include "base/tree.h"

struct app_ext_item {
  app_ext_item() = default;
  app_ext_item(const app_ext_item&) = delete;
  app_ext_item& operator=(const app_ext_item&) = delete;
  virtual ~app_ext_item();

  _string extension;  // lower case, with its leading "."
  _string description;
  HICON icon = nullptr;  // owned
};
void app_ext_item_free_func(app_ext_item* item);

class app_ext_cache {
 public:
  // The display text of an extension (with or without its "."; any case):
  // the extension itself when "ShowRawAppExtesion" is true, else the
  // shell's description; icon (may be null) receives the cached icon. An
  // empty extension gives the empty text.
  _string get_text(const char* extension, HICON* icon);
  // The extension of the cached item whose display text under the current
  // setting equals text; empty when none does.
  _string find_key(const char* text, HICON* icon);
  void clear();
  int32_t count() const { return by_extension.count; }

 private:
  app_ext_item* load(const _string& extension);
  // "ShowRawAppExtesion", read again only when a profile was written or
  // hb_log.ini's path was made anew since it was last read.
  bool show_raw_extension();

  bool raw_setting = false;
  bool raw_setting_known = false;
  DWORD64 raw_setting_writes = 0;
  uint32_t raw_setting_ini = 0;

  _list_t<app_ext_item*, app_ext_item_free_func> items;
  _map_t<app_ext_item*, const char*, cmp_string> by_extension;
  _map_t<app_ext_item*, const char*, cmp_string> by_description;
  // Items last asked for, by a hash of their extension: a cell asks for
  // its extension at every paint, and a slot spares the tree's walk.
  std::array<app_ext_item*, 1024> recent_items{};
};
