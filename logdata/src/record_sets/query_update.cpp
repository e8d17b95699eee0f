// Adding, changing and deleting records by bookmark through bulk
// operations, and telling watching viewers about the change.
#include "base/profiler.h"
#include "connection/database.h"
#include "connection/odbc_libs.h"
#include "interfaces/log_access_protocol.h"
#include "record_sets/query.h"

// Writes records in steps: add_new or edit clears the fields and sets the mode, the caller sets
// values, and update binds the modified fields plus the bookmark column and runs one bulk
// operation. Deleting needs no mode and works from a bookmark alone. The member bookmark is the
// buffer the driver fills on an add and reads on a change or delete. Bindings stay on the
// statement after a successful add so that the next one can reuse them; other uses release them
// first. Viewers are told once the driver has succeeded.
int32_t query::add_new() {
  reset_fields();
  mode = qmAppend;
  return 0;
}

int32_t query::edit(uint32_t mark) {
  reset_fields();
  int32_t result = go_to_bookmark(mark);
  if (result == 0) {
    // Set after the move, because go_to_bookmark passes guard, which puts the mode back to qmNone.
    mode = qmEdit;
    return 0;
  }
  failure_line("[%08x]Edit query failed. Can't perform navigate operation. Description:");
  return result;
}

int32_t query::cancel_update() {
  if (mode == qmNone) return 0;
  mode = qmNone;
  reset_fields();
  uint32_t mark = 0;
  if (!read_current_bookmark(&mark)) {
    failure_line("[%08x]Cancel query failed. Can't get bookmark. Description:");
    return 1;
  }
  // Going to the record's own bookmark fetches it again, so the fields can be read afresh after
  // the abandoned values.
  return go_to_bookmark(mark);
}

namespace {

// What an add or update binds for a field: its value and length, or nothing
// (a null) when the value is empty or shorter than its fixed size. False
// for a field of no known type.
bool bound_input(const query_field* field, const void** target, SQLLEN* length) {
  bool fixed = false;
  uint32_t fixed_size = 0;
  if (field->type_code == 0 || !field->binding(&fixed, &fixed_size)) return false;
  const auto size = static_cast<uint32_t>(field->value.size());
  // With a fixed size of 8, a value of 4 bytes is bound as null; for a type without a fixed size
  // the same 4 bytes are bound with length 4.
  const bool null = size == 0 || (fixed && size < fixed_size);
  *target = null ? nullptr : field->value.data();
  *length = null ? 0 : size;
  return true;
}

}  // namespace

void query::release_bindings() {
  // Buffers bound by an earlier add or edit may have been freed or hold
  // another record's values since: the driver must never read them again.
  // Only this file binds the statement's columns, and every bind notes it:
  // a statement with nothing bound is not asked again.
  append_bindings.clear();
  if (!bindings_left) return;
  if (auto free_stmt = ODBC_ENTRY(SQLFreeStmt)) {
    free_stmt(stmt, SQL_UNBIND);
    // Cleared only once the driver was called; if the entry is missing, the next release tries
    // again.
    bindings_left = false;
  }
}

bool query::bind_modified_fields() {
  auto bind = ODBC_ENTRY(SQLBindCol);
  if (!bind) return false;
  // Set before the first bind, so that a failure halfway through still leaves release_bindings
  // something to undo.
  bindings_left = true;
  for (auto* n = fields.first; n; n = n->next) {
    query_field* field = n->data;
    // Columns the caller did not set stay unbound, so the bulk operation ignores them: a changed
    // record keeps its old values there.
    if (!field->modified) continue;
    const void* target = nullptr;
    SQLLEN length = 0;
    if (!bound_input(field, &target, &length)) return false;
    // The driver reads the indicator during the bulk operation, not now, so it lives in the field
    // rather than in a local.
    field->bind_indicator = length;
    field->bind_result = bind(stmt, static_cast<SQLUSMALLINT>(field->column), SQL_C_BINARY,
                              const_cast<void*>(target), target ? length : 0xFFFFFFFF, &field->bind_indicator);
    if (!sql_succeeded(field->bind_result)) return false;
  }
  return true;
}

bool query::kept_bindings_serve(const query_field* key_out) {
  if (append_bindings.empty()) return false;
  size_t i = 0;
  for (auto* n = fields.first; n; n = n->next) {
    query_field* field = n->data;
    if (!field->modified) continue;
    const void* target = nullptr;
    SQLLEN length = 0;
    // The last kept entry belongs to the key column, so a field may match only the entries before
    // it. Comparing buffer addresses catches a value that was reallocated or turned null since the
    // last add.
    if (!bound_input(field, &target, &length) || i + 1 >= append_bindings.size() ||
        append_bindings[i].column != field->column || append_bindings[i].target != target)
      return false;
    // The driver reads an added value's length from its indicator.
    field->bind_indicator = length;
    ++i;
  }
  // Two kept fields make three entries: with both modified again, i ends at 2 and 2 + 1 matches;
  // with just one, 1 + 1 does not and the columns are bound anew.
  return i + 1 == append_bindings.size() && append_bindings[i].column == (key_out ? key_out->column : -1);
}

void query::keep_append_bindings(const query_field* key_out) {
  append_bindings.clear();
  for (auto* n = fields.first; n; n = n->next) {
    const query_field* field = n->data;
    const void* target = nullptr;
    SQLLEN length = 0;
    if (field->modified && bound_input(field, &target, &length)) append_bindings.push_back({field->column, target});
  }
  // Pushed even without a key column, so a non-empty list means that bindings are kept.
  append_bindings.push_back({key_out ? key_out->column : -1, &given_key});
}

bool query::bind_bookmark() {
  auto bind = ODBC_ENTRY(SQLBindCol);
  if (!bind) return false;
  bindings_left = true;
  // Column 0 is the bookmark. Its buffer is a member because the binding outlives this call.
  return sql_succeeded(bind(stmt, 0, SQL_C_BOOKMARK, &bookmark, 4, &bookmark_indicator));
}

uint32_t query::record_size() {
  // The size field is skipped below, and these 4 bytes stand for it. With one fixed field of 4
  // bytes and a variable string value of 10, the result is 4 + 4 + 20 = 28.
  uint32_t size = 4;
  for (auto* n = fields.first; n; n = n->next) {
    query_field* field = n->data;
    if (field == record_size_field) continue;
    bool fixed = false;
    uint32_t fixed_size = 0;
    if (field->binding(&fixed, &fixed_size) && fixed) {
      size += fixed_size;
    } else {
      const uint32_t length = static_cast<uint32_t>(field->value.size());
      size += field->type_code == field_type::string ? 2 * length : length;
    }
  }
  return size;
}

int32_t query::update_append(uint32_t* bookmark_out) {
  PROFILE_SCOPE("query::update::qmAppend");
  bool any = false;
  for (auto* n = fields.first; n && !any; n = n->next) any = n->data->modified;
  // Tested before the record size is stored, so that value alone cannot make a record.
  if (!any) return 1;
  if (!record_size_field) record_size_field = field_by_id(0);
  uint32_t size = 0;
  if (record_size_field) {
    size = record_size();
    store_value(record_size_field, &size, 4);
  }
  query_field* key = watched_key_field();
  // A watching viewer is told the new record's own key: the driver gives
  // the counter it was bound to leave out, so the writer need not read the
  // record back (a driver that does not leaves 0, and it is read).
  auto bind = ODBC_ENTRY(SQLBindCol);
  // A key the caller set itself is already bound as an input and must not be bound a second time.
  const query_field* key_out = key && !key->modified && bind ? key : nullptr;
  // Reset for every add, also when the bindings are kept: 0 must mean that the driver gave no key
  // this time, and the indicator must again tell it to leave the column out.
  given_key = 0;
  given_indicator = SQL_COLUMN_IGNORE;
  if (!kept_bindings_serve(key_out)) {
    release_bindings();
    if (!bind_modified_fields()) {
      // The line is written before the release, since a further call on the statement would
      // replace the diagnostics.
      failure_line("[%08x]Update query failed(Append). Can't bind columns. Description:");
      release_bindings();
      return 1;
    }
    if (!bind_bookmark()) {
      failure_line("[%08x]Update query failed(Append). Can't bind bookmark. Description:");
      release_bindings();
      return 1;
    }
    if (key_out)
      bind(stmt, static_cast<SQLUSMALLINT>(key_out->column), SQL_C_BINARY, &given_key, sizeof given_key,
           &given_indicator);
    keep_append_bindings(key_out);
  }
  auto bulk = ODBC_ENTRY(SQLBulkOperations);
  SQLRETURN rc = bulk ? bulk(stmt, SQL_ADD) : SQL_ERROR;
  const bool added = sql_succeeded(rc);
  if (!added) {
    failure_line("[%08x]Update query failed(Append). Can't add record. Description:");
    release_bindings();
  }
  if (bookmark_out) *bookmark_out = bookmark;
  if (!added) return 1;
  if (empty) {
    // An empty set had no current record, so the cursor moves to the new one. This fetch releases
    // the bindings, and the next add binds again.
    go_to_bookmark(bookmark);
    empty = false;
    if (key) notify_change(key, key_of_current(key), change_kind::added);
  } else if (key) {
    // A given key of 57 is announced without any fetch, which also keeps the bindings for the next
    // add. At 0 the cursor travels to the new record and back, and the bindings are lost.
    notify_change(key, given_key != 0 ? given_key : key_at_bookmark(key, bookmark), change_kind::added);
  }
  if (db) db->get_cleaner()->on_records_added(this, size);
  return 0;
}

int32_t query::update_edit(uint32_t* bookmark_out) {
  PROFILE_SCOPE("query::update::qmEdit");
  bool any = false;
  for (auto* n = fields.first; n && !any; n = n->next) any = n->data->modified;
  if (!any) return 1;
  // The record under the cursor is the one changed: its bookmark goes into the member that
  // bind_bookmark hands to the driver.
  if (!read_current_bookmark(&bookmark)) {
    failure_line("[%08x]Update query failed(Edit). Can't get bookmark. Description:");
    return 1;
  }
  if (bookmark_out) *bookmark_out = bookmark;
  release_bindings();
  if (!bind_bookmark()) {
    failure_line("[%08x]Update query failed(Edit). Can't bind bookmark. Description:");
    release_bindings();
    return 1;
  }
  if (!bind_modified_fields()) {
    failure_line("[%08x]Update query failed(Edit). Can't bind columns. Description:");
    release_bindings();
    return 1;
  }
  auto bulk = ODBC_ENTRY(SQLBulkOperations);
  SQLRETURN rc = bulk ? bulk(stmt, SQL_UPDATE_BY_BOOKMARK) : SQL_ERROR;
  release_bindings();
  if (!sql_succeeded(rc)) {
    failure_line("[%08x]Update query failed(Edit). Can't update by bookmark. Description:");
    return 1;
  }
  if (query_field* key = watched_key_field()) notify_change(key, key_of_current(key), change_kind::changed);
  return 0;
}

int32_t query::update(uint32_t* bookmark_out) {
  PROFILE_SCOPE("query::update");
  if (!opened) return 1;
  const edit_mode was = mode;
  // Cleared before the work, so a failed update also ends the add or edit. Calling update again
  // then returns 0 and writes nothing until add_new or edit is called.
  mode = qmNone;
  if (was == qmAppend) return update_append(bookmark_out);
  if (was == qmEdit) return update_edit(bookmark_out);
  return 0;
}

int32_t query::delete_record(uint32_t mark) {
  if (!opened) return 1;
  // A mark of 0 stands for the current record.
  if (mark == 0 && !read_current_bookmark(&mark)) {
    failure_line("[%08x]Remove record failed. Can't get bookmark.Description:");
    return 1;
  }
  // The key of the record that goes, read while it is still there.
  query_field* key = watched_key_field();
  uint32_t key_value = 0xFFFFFFFF;
  if (key) key_value = key_at_bookmark(key, mark);
  // The driver takes the record to delete from this member, so it must be set before the bulk
  // operation runs.
  bookmark = mark;
  release_bindings();
  SQLRETURN rc = SQL_ERROR;
  if (bind_bookmark()) {
    auto bulk = ODBC_ENTRY(SQLBulkOperations);
    rc = bulk ? bulk(stmt, SQL_DELETE_BY_BOOKMARK) : SQL_ERROR;
  }
  release_bindings();
  const bool deleted = sql_succeeded(rc);
  if (!deleted) failure_line("[%08x]Remove record failed. Can't perform server operation. Description:");
  // A pending add or edit is dropped even when the deletion failed.
  mode = qmNone;
  reset_fields();
  if (!deleted) return 1;
  if (key) notify_change(key, key_value, change_kind::deleted);
  return 0;
}

query_field* query::watched_key_field() {
  if (!notify || !db) return nullptr;
  query_field* key = nullptr;
  for (auto* n = fields.first; n && !key; n = n->next)
    if (n->data->type_code == field_type::key) key = n->data;
  if (!key) return nullptr;
  log_access_link* channel = db->log_access();
  if (!channel) return nullptr;
  // Listeners come and go seldom: the answer is asked again only then.
  const uint32_t version = channel->listeners_version();
  // While the version stays at 7, one answer serves every write on the same key field; at 8 the
  // channel is asked again. With version 0 the answer is not reused.
  if (version == 0 || version != watch.version || key != watch.key) {
    watch.watched = channel->watches_table(key->table);
    watch.version = version;
    watch.key = key;
  }
  return watch.watched ? key : nullptr;
}

uint32_t query::key_of_current(query_field* key) {
  uint32_t value = 0xFFFFFFFF;
  uint32_t size = sizeof value;
  return read_value(key, &value, &size) == 0 ? value : 0xFFFFFFFF;
}

uint32_t query::key_at_bookmark(query_field* key, uint32_t mark) {
  uint32_t here = 0;
  // No way back is needed when the cursor already stands on the record, or possible when its own
  // bookmark is unreadable or 0.
  const bool came_from = read_current_bookmark(&here) && here != 0 && here != mark;
  // The move resets the mode and the fields, so callers must be done with the values they set.
  uint32_t value = go_to_bookmark(mark) == 0 ? key_of_current(key) : 0xFFFFFFFF;
  // The cursor goes back to the record the caller stood on.
  if (came_from) go_to_bookmark(here);
  return value;
}

void query::notify_change(query_field* key, uint32_t key_value, int kind) {
  PROFILE_SCOPE("query::notify_change");
  // 0xFFFFFFFF marks a key that could not be read; the change itself stands, but viewers are not
  // told.
  if (key_value == 0xFFFFFFFF || !db) return;
  if (log_access_link* channel = db->log_access()) channel->notify_table_change(key->table, key_value, kind);
}
