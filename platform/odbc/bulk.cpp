// SQLBulkOperations on a keyset: add from the bound columns, update and
// delete by 4-byte bookmark (the rowid).
#include <cstring>

#include "driver.h"

using namespace hbaccess;

namespace {

std::string quote_name(const std::string& name) {
  std::string s = "\"";
  for (char c : name) {
    if (c == '"') s += '"';
    s += c;
  }
  return s + "\"";
}

// The value a bound buffer holds, for a column of type t.
bool input_value(Stmt* s, const Binding& b, AccessType t, Value& out) {
  SQLLEN len = b.indicator ? *b.indicator : (b.c_type == SQL_C_CHAR ? SQL_NTS : b.length);
  out = Value{};
  if (len == SQL_NULL_DATA) return true;
  const void* p = b.target;
  auto bad_length = [&] {
    s->diag.add("HY090", 0, "Invalid string or buffer length");
    return false;
  };
  switch (b.c_type) {
    case SQL_C_DEFAULT:
    case SQL_C_BINARY: {
      if (len < 0) return bad_length();
      auto v = value_from_raw(t, p, static_cast<size_t>(len));
      if (!v) return bad_length();
      out = *v;
      return true;
    }
    case SQL_C_CHAR: {
      if (len == SQL_NTS) len = static_cast<SQLLEN>(std::strlen(static_cast<const char*>(p)));
      if (len < 0) return bad_length();
      out.type = SQLITE_TEXT;
      out.bytes.assign(static_cast<const char*>(p), static_cast<size_t>(len));
      return true;
    }
    case SQL_C_LONG:
    case SQL_C_SLONG: { int32_t v; std::memcpy(&v, p, 4); out.type = SQLITE_INTEGER; out.i = v; return true; }
    case SQL_C_ULONG: { uint32_t v; std::memcpy(&v, p, 4); out.type = SQLITE_INTEGER; out.i = v; return true; }
    case SQL_C_SHORT:
    case SQL_C_SSHORT: { int16_t v; std::memcpy(&v, p, 2); out.type = SQLITE_INTEGER; out.i = v; return true; }
    case SQL_C_USHORT: { uint16_t v; std::memcpy(&v, p, 2); out.type = SQLITE_INTEGER; out.i = v; return true; }
    case SQL_C_UTINYINT: { uint8_t v; std::memcpy(&v, p, 1); out.type = SQLITE_INTEGER; out.i = v; return true; }
    case SQL_C_TINYINT:
    case SQL_C_STINYINT: { int8_t v; std::memcpy(&v, p, 1); out.type = SQLITE_INTEGER; out.i = v; return true; }
    case SQL_C_SBIGINT:
    case SQL_C_UBIGINT: { int64_t v; std::memcpy(&v, p, 8); out.type = SQLITE_INTEGER; out.i = v; return true; }
    case SQL_C_DOUBLE: { std::memcpy(&out.d, p, 8); out.type = SQLITE_FLOAT; return true; }
    default:
      s->diag.add("HY003", 0, "Program type out of range");
      return false;
  }
}

// The bound data columns that take part (not ignored, base column known).
bool bound_columns(Stmt* s, std::vector<int>& cols) {
  for (auto& [col, b] : s->bindings) {
    if (col == 0) continue;
    if (b.indicator && *b.indicator == SQL_COLUMN_IGNORE) continue;
    if (static_cast<size_t>(col) > s->columns.size() || s->columns[col - 1].base_column.empty()) {
      s->diag.add("HY000", 0, "Column " + std::to_string(col) + " cannot be updated");
      return false;
    }
    cols.push_back(col);
  }
  return true;
}

// Prepares (or reuses) the statement for this operation and column set.
sqlite3_stmt* bulk_statement(Stmt* s, char op, const std::vector<int>& cols) {
  std::string key(1, op);
  for (int c : cols) key += "," + std::to_string(c);
  if (s->bulk_stmt && s->bulk_key == key) {
    sqlite3_reset(s->bulk_stmt);
    sqlite3_clear_bindings(s->bulk_stmt);
    return s->bulk_stmt;
  }
  sqlite3_finalize(s->bulk_stmt);
  s->bulk_stmt = nullptr;
  std::string sql;
  const std::string table = quote_name(s->table);
  if (op == 'A') {
    if (cols.empty()) {
      sql = "INSERT INTO " + table + " DEFAULT VALUES";
    } else {
      std::string names, marks;
      for (int c : cols) {
        names += (names.empty() ? "" : ",") + quote_name(s->columns[c - 1].base_column);
        marks += marks.empty() ? "?" : ",?";
      }
      sql = "INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")";
    }
  } else if (op == 'U') {
    std::string sets;
    for (int c : cols) sets += (sets.empty() ? "" : ",") + quote_name(s->columns[c - 1].base_column) + "=?";
    sql = "UPDATE " + table + " SET " + sets + " WHERE rowid=?";
  } else {
    sql = "DELETE FROM " + table + " WHERE rowid=?";
  }
  if (sqlite3_prepare_v2(s->dbc->db, sql.c_str(), -1, &s->bulk_stmt, nullptr) != SQLITE_OK) {
    sqlite_error(s->diag, s->dbc->db, sqlite3_errcode(s->dbc->db));
    sqlite3_finalize(s->bulk_stmt);
    s->bulk_stmt = nullptr;
    return nullptr;
  }
  s->bulk_key = key;
  return s->bulk_stmt;
}

bool bind_columns(Stmt* s, sqlite3_stmt* st, const std::vector<int>& cols) {
  int index = 1;
  for (int c : cols) {
    Value v;
    if (!input_value(s, s->bindings[c], s->columns[c - 1].type, v)) return false;
    bind_value(st, index++, v);
  }
  return true;
}

bool bound_bookmark(Stmt* s, uint32_t& bm) {
  auto f = s->bindings.find(0);
  if (f == s->bindings.end() || !f->second.target) {
    s->diag.add("HY111", 0, "Invalid bookmark value");
    return false;
  }
  std::memcpy(&bm, f->second.target, 4);
  return true;
}

// Runs the change; result is the new rowid (add) or the rows changed. One
// row's change is never interrupted: it may share its transaction with
// earlier ones.
SQLRETURN step(Stmt* s, sqlite3_stmt* st, bool add, sqlite3_int64& result) {
  Dbc* dbc = s->dbc;
  std::lock_guard<std::mutex> guard(dbc->lock);
  bool interruptible = false;
  if (SQLRETURN r = begin_change_locked(dbc, s->diag, false, interruptible); r != SQL_SUCCESS) return r;
  s->executing = true;
  int rc = sqlite3_step(st);
  s->executing = false;
  if (rc == SQLITE_DONE) result = add ? sqlite3_last_insert_rowid(dbc->db) : sqlite3_changes(dbc->db);
  SQLRETURN r = rc == SQLITE_DONE ? SQL_SUCCESS : sqlite_error(s->diag, dbc->db, rc);
  sqlite3_reset(st);
  end_change_locked(dbc);
  return r;
}

SQLRETURN add_row(Stmt* s) {
  std::vector<int> cols;
  if (!bound_columns(s, cols)) return SQL_ERROR;
  sqlite3_stmt* st = bulk_statement(s, 'A', cols);
  if (!st || !bind_columns(s, st, cols)) return SQL_ERROR;
  sqlite3_int64 id = 0;
  if (SQLRETURN rc = step(s, st, true, id); rc != SQL_SUCCESS) return rc;
  if (id <= 0 || id > UINT32_MAX) return s->diag.add("HY000", 0, "Record number out of the bookmark range");
  if (!s->keys.empty() && s->keys.back() > id) s->keys_sorted = false;
  s->keys.push_back(id);
  s->deleted.push_back(0);
  if (!s->key_index.empty()) s->key_index.emplace(id, s->keys.size() - 1);
  s->row_count = 1;
  if (auto f = s->bindings.find(0); f != s->bindings.end() && f->second.target) {
    const uint32_t bm = static_cast<uint32_t>(id);
    std::memcpy(f->second.target, &bm, 4);
    if (f->second.indicator) *f->second.indicator = 4;
  }
  return SQL_SUCCESS;
}

SQLRETURN change_row(Stmt* s, bool remove) {
  uint32_t bm;
  if (!bound_bookmark(s, bm)) return SQL_ERROR;
  std::vector<int> cols;
  if (!remove && !bound_columns(s, cols)) return SQL_ERROR;
  if (!remove && cols.empty()) return SQL_SUCCESS;
  sqlite3_stmt* st = bulk_statement(s, remove ? 'D' : 'U', cols);
  if (!st || !bind_columns(s, st, cols)) return SQL_ERROR;
  sqlite3_bind_int64(st, static_cast<int>(cols.size()) + 1, bm);
  sqlite3_int64 changed = 0;
  if (SQLRETURN rc = step(s, st, false, changed); rc != SQL_SUCCESS) return rc;
  if (changed == 0)
    return s->diag.add("HY000", 0, "The record is deleted or its bookmark is not valid");
  s->row_count = 1;
  if (remove) {
    if (long at = bookmark_index(s, bm); at >= 0) s->deleted[at] = 1;
  }
  return SQL_SUCCESS;
}

}  // namespace

SQLRETURN SQL_API SQLBulkOperations(SQLHSTMT h, SQLSMALLINT op) {
  auto* handle = static_cast<Handle*>(h);
  if (!handle || handle->kind != HandleKind::stmt) return SQL_INVALID_HANDLE;
  auto* s = static_cast<Stmt*>(handle);
  s->diag.clear();
  if (s->cursor == CursorKind::none) return s->diag.add("24000", 0, "Invalid cursor state");
  if (s->cursor != CursorKind::keyset)
    return s->diag.add("HYC00", 0, "Bulk operations need a keyset cursor over one table");
  if (s->concurrency == SQL_CONCUR_READ_ONLY || s->conn != s->dbc->db)
    return s->diag.add("HY092", 0, "The cursor is read-only");
  switch (op) {
    case SQL_ADD: return add_row(s);
    case SQL_UPDATE_BY_BOOKMARK: return change_row(s, false);
    case SQL_DELETE_BY_BOOKMARK: return change_row(s, true);
    default: return s->diag.add("HYC00", 0, "Optional feature not implemented");
  }
}
