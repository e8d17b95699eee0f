// Parts of the database object that later pieces of the engine fill in:
// the log cleaner, the cross-process log access, the open record sets and
// the repair dialogs. Each comes with a do-nothing default.
#pragma once

#include <cstdint>
#include <map>

#include <windows.h>

class raw_table_info;

class db_cleaner_link {
 public:
  virtual ~db_cleaner_link() = default;
  virtual bool is_enabled() { return false; }
  virtual void restart() {}
  virtual void stop() {}
  virtual void stop_info_thread() {}
  // A table that the engine cached after the connection opened.
  virtual void add_table(raw_table_info* table) {}
};

class log_access_link {
 public:
  virtual ~log_access_link() = default;
  virtual void stop_server() {}
};

// An open query as the database reports it.
class open_query_view {
 public:
  virtual ~open_query_view() = default;
  virtual bool is_record_set_open() const = 0;
  virtual const char* statement() const = 0;
};
// Open queries by their number, walked in key order.
using open_query_map = std::map<uint32_t, open_query_view*>;

class repair_dialogs_link {
 public:
  virtual ~repair_dialogs_link() = default;
  // The repair progress dialog, modal and without owner.
  virtual void run_repair_progress(int operation, int repair_flag) {}
};
