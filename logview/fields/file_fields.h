// The fields of a record's program and files: the process (its path and
// the file's icon), file names with their icons, and application
// extensions with the shell's descriptions and icons.
#pragma once

#include <windows.h>

#include "base/compare.h"
#include "base/string.h"
#include "fields/custom_field_info.h"
#include "fields/icon_index_map.h"

// The process's path, "ShowShortFileName" cutting it to the file name; its
// icon whenever the grid asks for one.
class process_field : public custom_field_info {
 public:
  void load_options() override;
  bool format_value(field_value_request* request) override;

 protected:
  // The image of a process: a copy of a special process's icon, the small
  // icon of the file its path names, else hb_log's file icon.
  int32_t image_of(const GUID& id, const char* path, HIMAGELIST images);

  bool show_short_file_name = false;
  icon_index_map<GUID, cmp_guid> icon_indexes;
};

// A file's path with the file's icon ("ShowIconForFile").
class filename_field : public custom_field_info {
 public:
  void load_options() override;
  bool format_value(field_value_request* request) override;

 protected:
  bool show_short_file_name = false;
  icon_index_map<_string, _cmp_string> icon_indexes;
};

// An application extension as the shell describes it, with its icon.
class app_ext_field : public custom_field_info {
 public:
  void load_options() override;
  bool format_value(field_value_request* request) override;

 protected:
  icon_index_map<_string, _cmp_string> icon_indexes;
};

// The part of a path after its last backslash, in place.
void cut_to_file_name(char* text);
