// The parts the database object is made of, seen through small faces: the
// log cleaner, the cross-process log access and the repair progress dialog,
// which the database builds itself, and the open record sets it keeps.
// Tests put fakes in their places; a face's defaults do nothing.
#pragma once

#include <cstdint>
#include <map>

#include <windows.h>

class raw_table_info;
class database;
class harbelt_log2;

class db_cleaner_link {
 public:
  virtual ~db_cleaner_link() = default;
  virtual bool is_enabled() { return false; }
  virtual void restart() {}
  virtual void stop() {}
  virtual void stop_info_thread() {}
  // A table that the engine cached after the connection opened.
  virtual void add_table(raw_table_info* table) {}
  // A record set added a record of size bytes.
  virtual void on_records_added(harbelt_log2* record_set, uint32_t size) {}
  virtual void register_report(bool enabled) {}
  virtual void set_database(database* owner) {}
};

class log_access_link {
 public:
  virtual ~log_access_link() = default;
  // Starts serving other processes (host side started); stops at detach.
  virtual bool start() { return false; }
  virtual void stop() {}
  virtual void stop_server() {}
  // Whether a viewer in another process watches the table.
  virtual bool watches_table(const char* table) { return false; }
  // Changes whenever a listener comes or goes, so that a writer asks
  // watches_table again only then; 0: ask every time.
  virtual uint32_t listeners_version() const { return 0; }
  // kind: a change_kind of the log-access protocol.
  virtual void notify_table_change(const char* table, uint32_t key, int kind) {}
};

// An open query as the database reports it.
class open_query_view {
 public:
  virtual ~open_query_view() = default;
  virtual bool is_record_set_open() const = 0;
  virtual const char* statement() const = 0;
  // The database goes away first: the query closes and lets go of it.
  virtual void forget_database() {}
  // The connection closes and its statements go with it: the query lets go
  // of its statement first, so that it never uses a freed handle.
  virtual void forget_statement() {}
};
// Open queries by their number, walked in key order.
using open_query_map = std::map<uint32_t, open_query_view*>;

class repair_dialogs_link {
 public:
  virtual ~repair_dialogs_link() = default;
  // The repair progress dialog, modal and without owner.
  virtual void run_repair_progress(int operation, int repair_flag) {}
};
