// hb_log_impl: the log writer every plug-in with an event log embeds. It
// opens (creating or updating it first) the plug-in's table in the logging
// engine and keeps a record set on it for the plug-in's writers, and it
// registers the log as a node of the log viewer in "hb_log.ini". The plug-in
// supplies its table, columns, engine and string module through the four
// pure operations. Used by the plug-in classes.
#pragma once

#include <cstdint>

#include <windows.h>

#include "interfaces/engine_records.h"
#include "interfaces/harbelt_data.h"
#include "interfaces/harbelt_log.h"

// Display flags of a viewer column: the low nibble says whether it shows,
// the high nibble how its text is aligned.
namespace log_column_display {
constexpr uint32_t visible = 1;
constexpr uint32_t invisible = 2;  // listed, not shown
constexpr uint32_t hidden = 0;     // any other low nibble
constexpr uint32_t centred = 0x10;
constexpr uint32_t right_aligned = 0x20;
}  // namespace log_column_display

// One column of the viewer, in display order (32 bytes on the original
// platform; pointer-sized texts here).
struct log_column_info {
  uint32_t size = sizeof(log_column_info);
  uint32_t field_id = 0;
  uint32_t caption_id = 0;     // string of the resource instance; 0 for none
  uint32_t display_flags = 0;  // log_column_display
  uint32_t width = 0;          // pixels
  int32_t sort_position = -1;  // place in the default order; -1 not sorted
  const char* renderer = "";   // a TEXT_ token or "<module>"; empty: by the field's type
  const char* rule = "";       // the filter rule token; may be empty
};

// The log's node in the viewer's tree.
struct log_node_info {
  uint32_t size = sizeof(log_node_info);
  const char* section = nullptr;  // the node's section name
  uint32_t display_name_id = 0;   // string of the resource instance
  const char* icon_module = nullptr;  // null: no "Icon" key
  uint32_t icon_index = 0;
  const char* open_icon_module = nullptr;  // null: no "OpenIcon" key
  uint32_t open_icon_index = 0;
  const char* parent = nullptr;  // not read: the writer's own parent node counts
  uint32_t can_add_filter = 0;
  uint32_t reserved = 0;
};

class hb_log_impl {
 public:
  hb_log_impl() = default;
  hb_log_impl(const hb_log_impl&) = delete;
  hb_log_impl& operator=(const hb_log_impl&) = delete;
  virtual ~hb_log_impl();

  // A record set ready on the plug-in's table; true when it is (or already
  // was) open. After a failure every call fails at once until close.
  virtual bool open();
  // Lets the record set and the engine go; the next open starts afresh.
  virtual void close();
  // Writes the log's node and its "Fields" lines into the viewer's
  // "hb_log.ini"; once per object (a second call answers false).
  virtual bool register_in_viewer();
  // One line of the "Fields" section.
  virtual bool write_field_line(const log_column_info* column, unsigned type_code, const char* ini_path);

  // Either pointer may be null.
  virtual void get_log_descriptors(table_descriptor** table, log_node_info** node) = 0;
  // Each pointer may be null.
  virtual void get_log_columns(column_descriptor** fields, unsigned* field_count, log_column_info** columns,
                               unsigned* column_count) = 0;
  // The engine, without a reference of the writer's own.
  virtual harbelt_data2* get_log_service() = 0;
  // The module whose string table holds the captions and display names.
  virtual HINSTANCE get_resource_instance() = 0;
  // "hb_log.ini" in the folder of the hosting executable; false when that
  // path does not fit.
  virtual bool get_viewer_ini_path(char* buffer, int size);

  // The open record set, or null.
  harbelt_log2* record_set() const { return records; }

 protected:
  harbelt_data2* log_service = nullptr;
  harbelt_log2* records = nullptr;
  bool registered = false;
  bool open_failed = false;
  char parent_node[100] = "Plugins";
  int live_update = -1;  // -1 until read, then 0 or 1

 private:
  bool open_table();
  // Creates the table, or brings it up to date; the table's descriptor, or
  // null when the engine is not open or refused.
  table_descriptor* make_table(harbelt_data2* service);
  // The host's "General"/"LogLiveUpdate" as this object first saw it,
  // written back in the spelling the file holds.
  bool read_live_update();
  void ask_for_notices();
  // The parent node: listed under "Main" (unless it is "Main") with the
  // shared folder icon.
  void write_parent(const char* ini);
  void write_node(const log_node_info& node, const table_descriptor& table, const log_column_info* columns,
                  unsigned column_count, const char* ini);
};
