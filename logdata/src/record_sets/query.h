// The engine's record set: one statement on the database's connection with
// a keyset-driven, scrollable cursor with bookmarks; fields found by id,
// column number and label; values read and written as raw bytes; records
// added, changed and deleted through bulk operations.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "base/com_unknown.h"
#include "base/compare.h"
#include "base/list.h"
#include "base/string.h"
#include "base/tree.h"
#include "connection/database_parts.h"
#include "connection/odbc_defs.h"
#include "interfaces/harbelt_log.h"
#include "record_sets/query_field.h"

class database;

enum edit_mode : uint32_t { qmNone = 0, qmAppend = 1, qmEdit = 2 };

class query : public com_unknown, public harbelt_log2, public harbelt_log_damage, public open_query_view {
 public:
  query();
  ~query() override;
  COM_UNKNOWN_FORWARD
  IUnknown* find_interface(REFIID iid) override;

  // Gives the query its database, statement and open_query flags, and
  // enters it into the database's list of queries.
  void attach(database* owner, const char* statement, uint32_t flags);
  // 0, -1 without a connected database, or the driver's result.
  int32_t open();
  // A statement that came from another process: it runs in the driver's
  // restricted read mode with a time limit of this many seconds.
  void limit_outside_statement(uint32_t seconds) { outside_limit = seconds; }
  // Whether the last open ran out of its time limit, or was refused by the
  // restricted read mode.
  bool ran_out_of_time() const { return timed_out; }
  bool was_refused() const { return refused; }
  void close();
  uint32_t serial_number() const { return serial; }

  // open_query_view
  bool is_record_set_open() const override { return opened; }
  const char* statement() const override { return sql.c_str(); }
  void forget_database() override;
  void forget_statement() override;

  // harbelt_log
  int32_t is_open(int* out) override;
  int32_t add_new() override;
  int32_t edit(uint32_t bookmark) override;
  int32_t update(uint32_t* bookmark) override;
  int32_t cancel_update() override;
  int32_t set_field(uint32_t field_id, const void* data, uint32_t size) override;
  int32_t get_field(uint32_t field_id, void* buffer, uint32_t* size) override;
  int32_t delete_record(uint32_t bookmark) override;
  int32_t get_record_count(int* out) override;
  int32_t get_field_count(int* out) override;
  int32_t get_first_field(field_position* out) override;
  int32_t get_next_field(field_description* out, field_position* position) override;
  int32_t get_field_description(int index, field_description* out) override;
  int32_t move_next() override;
  int32_t move_prev() override;
  int32_t move_first() override;
  int32_t move_last() override;
  int32_t go_to_bookmark(uint32_t bookmark) override;
  int32_t get_bookmark(uint32_t* out) override;
  int32_t get_position(int* out) override;
  int32_t set_absolute_position(int row) override;
  int32_t move_relative(int rows) override;
  int32_t requery() override;
  int32_t set_open(int open) override;
  int32_t cancel() override;
  int32_t get_field_by_index(int index, void* buffer, uint32_t* size) override;
  int32_t get_field_by_name(const char* label, void* buffer, uint32_t* size) override;
  int32_t set_field_by_index(int index, const void* data, uint32_t size) override;

  // harbelt_log2
  int32_t move_first_quiet() override;
  int32_t move_next_quiet() override;
  int32_t get_position_quiet(int* out) override;
  int32_t set_absolute_position_quiet(int row) override;
  int32_t move_relative_quiet(int rows) override;
  int32_t reset_edit() override;
  int32_t get_column_names(uint32_t field_id, column_names* out) override;
  int32_t get_column_names_by_index(int index, column_names* out) override;
  int32_t set_notify(int on) override;
  int32_t get_notify(int* out) override;

  // harbelt_log_damage
  int32_t is_damaged(int* out) override;

 private:
  using field_list = _list_t<query_field*, delete_query_field>;
  using field_map = _list_map_t<query_field*, uint32_t, cmp_unsigned>;

  void reset_state();
  void reset_fields();
  int32_t describe_columns();
  query_field* field_by_id(uint32_t field_id) const;
  query_field* field_by_column(int column) const;
  // Guarded moves: 1 when not open; edit mode and fields reset first.
  bool guard();
  SQLRETURN fetch(SQLSMALLINT orientation, SQLLEN offset);
  // Notes whether the statement's last failure was a damaged database file.
  void note_damage();
  // A failure line and the statement's diagnostics, while under the limit.
  void failure_line(const char* text);
  int32_t read_value(query_field* field, void* buffer, uint32_t* size);
  int32_t store_value(query_field* field, const void* data, uint32_t size);
  // Releases every column binding, the bookmark's included. Every use of
  // the statement but an add calls it first: an add leaves its bindings.
  void release_bindings();
  bool bind_modified_fields();
  // Whether the bindings the last add left serve this one (the same
  // fields into the same buffers, the same key column receiving the new
  // key, key_out null for none); when they do, the fields' lengths are
  // set for it.
  bool kept_bindings_serve(const query_field* key_out);
  void keep_append_bindings(const query_field* key_out);
  bool bind_bookmark();
  bool read_current_bookmark(uint32_t* out);
  int32_t update_append(uint32_t* bookmark_out);
  int32_t update_edit(uint32_t* bookmark_out);
  uint32_t record_size();
  // The key field when notification is on and a viewer watches its
  // table; null otherwise.
  query_field* watched_key_field();
  // The current record's key; 0xFFFFFFFF when it cannot be read.
  uint32_t key_of_current(query_field* key);
  // The key of the record a bookmark names; the cursor stays where it was.
  uint32_t key_at_bookmark(query_field* key, uint32_t mark);
  void notify_change(query_field* key, uint32_t key_value, int kind);
  void describe(const query_field* field, field_description* out) const;
  void names_of(const query_field* field, column_names* out) const;

  database* db = nullptr;
  uint32_t open_flags = 0;
  _string sql;
  bool opened = false;
  SQLHSTMT stmt = nullptr;
  // Guards the statement handle's life against cancel, which another thread
  // calls while this one runs, opens or closes the statement.
  std::mutex stmt_lock;
  uint16_t bookmark_length = 0;
  edit_mode mode = qmNone;
  int32_t position = -1;
  field_list fields;
  bool notify = false;
  bool empty = false;
  query_field* record_size_field = nullptr;
  field_map fields_by_id;
  field_map fields_by_column;
  uint32_t failure_count = 0;
  uint32_t failure_limit = 10;
  uint32_t bookmark = 0xFFFFFFFF;
  SQLLEN bookmark_indicator = 0;
  bool bindings_left = false;  // columns may still be bound on stmt
  // The columns and buffers the last add left bound, in field order, and
  // last the column receiving the new key (-1: none); empty when none are
  // kept. Binding a dozen columns for every add took a tenth of a writer's time.
  struct kept_binding {
    int32_t column;
    const void* target;
  };
  std::vector<kept_binding> append_bindings;
  // The new record's key as the driver gives it during an add.
  uint32_t given_key = 0;
  SQLLEN given_indicator = SQL_COLUMN_IGNORE;
  // Whether a viewer watched the key field's table, as of a version of the
  // channel's listeners.
  struct watch_answer {
    const query_field* key = nullptr;
    uint32_t version = 0;
    bool watched = false;
  } watch;
  uint32_t serial = 0;
  uint32_t outside_limit = 0;
  bool timed_out = false;
  bool refused = false;
  bool damaged = false;
};

// The COM class factory's creator of "Harbelt.Query".
com_unknown* create_query_object();
