// The setup side of the driver: data sources, and the file keywords
// CREATE_DB, COMPACT_DB and REPAIR_DB that make, compact and repair a file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "driver.h"

namespace hb::odbc {
namespace {

using attribute_list = std::vector<std::pair<std::string, std::string>>;

std::string trim(const std::string& s, const char* set = " \t") {
  size_t a = s.find_first_not_of(set);
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(set) - a + 1);
}

std::string upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// "key=value\0key=value\0\0"; the engine leaves a blank after each NUL, and
// may quote the keyword itself.
attribute_list parse_attributes(const char* list) {
  // An empty entry ends the list, and one without =, such as a lone blank after the last NUL, is
  // skipped. Keys come out in upper case, which the comparisons with DSN or CREATE_DB below rely
  // on; values keep their quotes because words() needs them.
  attribute_list out;
  for (const char* p = list; p && *p; p += std::strlen(p) + 1) {
    std::string entry = p;
    size_t eq = entry.find('=');
    if (eq == std::string::npos) continue;
    out.emplace_back(upper(trim(entry.substr(0, eq), " \t\"")), trim(entry.substr(eq + 1)));
  }
  return out;
}

// The file keywords take quoted or bare words: "path" "path" General.
std::vector<std::string> words(const std::string& value) {
  // Quotes hold a path with blanks together: "/data/a b.db" General gives two words, while the
  // same value without quotes would give three.
  std::vector<std::string> out;
  size_t i = 0;
  while (i < value.size()) {
    if (value[i] == ' ') { ++i; continue; }
    if (value[i] == '"') {
      size_t end = value.find('"', i + 1);
      if (end == std::string::npos) end = value.size();
      out.push_back(value.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      size_t end = value.find(' ', i);
      if (end == std::string::npos) end = value.size();
      out.push_back(value.substr(i, end - i));
      i = end;
    }
  }
  return out;
}

bool fail(DWORD code, const std::string& message) {
  SQLPostInstallerError(code, message.c_str());
  return false;
}

bool exists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0;
}

// SQLite finds these files by name alone, so a -wal or -journal left by an earlier database of the
// same path could be applied to a new file. A missing one is no error here, and the result of
// unlink is ignored.
void remove_side_files(const std::string& path) {
  for (const char* suffix : {"-wal", "-shm", "-journal"}) ::unlink((path + suffix).c_str());
}

// Creates an empty file private to the user; false when it exists.
bool create_private(const std::string& path) {
  // O_EXCL makes the check and the creation one step, so a file that appears after exists() was
  // asked is not overwritten. The mode is given here because SQLite would otherwise create the
  // file with its own default permissions.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

std::string error_text(const std::string& what, int rc, const std::string& detail) {
  return what + ": " + (detail.empty() ? sqlite3_errstr(rc) : detail);
}

// The existence test comes before the side files are removed, since those of a live database may
// hold committed changes. Once create_private has succeeded the file is this function's own, so a
// later failure may delete it.
bool create_db(const std::string& path) {
  if (path.empty()) return fail(ODBC_ERROR_INVALID_KEYWORD_VALUE, "CREATE_DB needs a file name");
  if (exists(path)) return fail(ODBC_ERROR_CREATE_DSN_FAILED, "Database '" + path + "' already exists");
  remove_side_files(path);
  if (!create_private(path))
    return fail(ODBC_ERROR_CREATE_DSN_FAILED, "Cannot create file '" + path + "': " + std::strerror(errno));
  sqlite3* db = nullptr;
  // Without SQLITE_OPEN_CREATE, SQLite has to use the private file just made. WAL mode is stored
  // in the file, so later connections find it set.
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc == SQLITE_OK) {
    harden_connection(db);
    rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  }
  std::string detail = db ? sqlite3_errmsg(db) : "";
  sqlite3_close(db);
  if (rc != SQLITE_OK) {
    ::unlink(path.c_str());
    remove_side_files(path);
    return fail(ODBC_ERROR_CREATE_DSN_FAILED, error_text("Cannot create database", rc, detail));
  }
  return true;
}

// Opens an existing file as a database; a foreign or damaged one fails here.
int open_existing(const std::string& path, sqlite3** db, std::string& error) {
  open_options opt;
  return open_database(path, opt, db, &error);
}

// VACUUM INTO writes a packed copy and leaves the source as it was. Its target must be missing or
// empty, which lets create_private make the file first with private permissions. Naming the source
// as its own target is refused by the exists() test.
bool compact_db(const std::string& source, const std::string& target) {
  if (source.empty() || target.empty())
    return fail(ODBC_ERROR_INVALID_KEYWORD_VALUE, "COMPACT_DB needs a source and a target file");
  if (exists(target)) return fail(ODBC_ERROR_CREATE_DSN_FAILED, "Database '" + target + "' already exists");
  sqlite3* db = nullptr;
  std::string error;
  int rc = open_existing(source, &db, error);
  if (rc != SQLITE_OK) return fail(ODBC_ERROR_CREATE_DSN_FAILED, error_text("Cannot open '" + source + "'", rc, error));
  remove_side_files(target);
  if (!create_private(target)) {
    sqlite3_close(db);
    return fail(ODBC_ERROR_CREATE_DSN_FAILED, "Cannot create file '" + target + "'");
  }
  sqlite3_stmt* st = nullptr;
  rc = sqlite3_prepare_v2(db, "VACUUM INTO ?1", -1, &st, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_bind_text(st, 1, target.c_str(), -1, SQLITE_TRANSIENT);
    rc = sqlite3_step(st);
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  error = sqlite3_errmsg(db);
  sqlite3_finalize(st);
  sqlite3_close(db);
  if (rc != SQLITE_OK) {
    ::unlink(target.c_str());
    return fail(ODBC_ERROR_CREATE_DSN_FAILED, error_text("Cannot compact '" + source + "'", rc, error));
  }
  return true;
}

// integrity_check(1) stops at the first problem and gives a single row reading ok when there is
// none. A check that cannot be prepared or stepped counts as failed.
bool integrity_ok(sqlite3* db) {
  sqlite3_stmt* st = nullptr;
  bool ok = sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW &&
            std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok") == 0;
  sqlite3_finalize(st);
  return ok;
}

// Copies the schema and every row that can still be read into a fresh file.
bool rebuild(sqlite3* src, const std::string& target, std::string& error) {
  sqlite3* dst = nullptr;
  if (sqlite3_open_v2(target.c_str(), &dst, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    error = "cannot open the rebuilt file";
    sqlite3_close(dst);
    return false;
  }
  harden_connection(dst);
  // The rebuilt indexes keep texts in the order the driver's connections
  // look them up in: the driver's case fold, not SQLite's ASCII one.
  register_functions(dst);
  sqlite3_exec(dst, "PRAGMA journal_mode=WAL; BEGIN", nullptr, nullptr, nullptr);
  std::vector<std::pair<std::string, std::string>> tables;  // name, sql
  std::vector<std::string> indexes;
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(src,
                              "SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL "
                              "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
                              -1, &st, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(st);
  for (; rc == SQLITE_ROW; rc = sqlite3_step(st)) {
    std::string type = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    std::string name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    std::string sql = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
    // Besides indexes, the second list takes views and triggers. They are made after the rows are
    // copied: a trigger already in place would fire on the inserts.
    if (type == "table") tables.emplace_back(name, sql);
    else indexes.push_back(sql);
  }
  sqlite3_finalize(st);
  // Anything but DONE means the schema itself could not be read to its end, and the rebuild is
  // given up. Closing dst rolls its open transaction back, and repair_db deletes the file.
  if (rc != SQLITE_DONE) {
    error = sqlite3_errmsg(src);
    sqlite3_close(dst);
    return false;
  }
  for (const auto& [name, sql] : tables) {
    if (sqlite3_exec(dst, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) continue;
    std::string quoted = "\"";
    for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    quoted += "\"";
    sqlite3_stmt* sel = nullptr;
    sqlite3_stmt* ins = nullptr;
    if (sqlite3_prepare_v2(src, ("SELECT rowid, * FROM " + quoted).c_str(), -1, &sel, nullptr) != SQLITE_OK) {
      sqlite3_finalize(sel);
      continue;
    }
    // The select gives rowid first and then the columns, so a table with columns a and b has n =
    // 3, marks ?,?,? and cols rowid,"a","b". Naming rowid keeps the row numbers in the copy.
    const int n = sqlite3_column_count(sel);
    std::string marks = "?";
    for (int i = 1; i < n; ++i) marks += ",?";
    std::string cols = "rowid";
    sqlite3_stmt* names = nullptr;
    sqlite3_prepare_v2(src, "SELECT name FROM pragma_table_info(?1) ORDER BY cid", -1, &names, nullptr);
    sqlite3_bind_text(names, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(names) == SQLITE_ROW) {
      cols += ",\"";
      for (const char* c = reinterpret_cast<const char*>(sqlite3_column_text(names, 0)); *c; ++c)
        cols += *c == '"' ? std::string("\"\"") : std::string(1, *c);
      cols += "\"";
    }
    sqlite3_finalize(names);
    sqlite3_prepare_v2(dst, ("INSERT INTO " + quoted + " (" + cols + ") VALUES (" + marks + ")").c_str(),
                       -1, &ins, nullptr);
    // Rows are copied until the first unreadable page of the table.
    while (ins && sqlite3_step(sel) == SQLITE_ROW) {
      for (int i = 0; i < n; ++i) sqlite3_bind_value(ins, i + 1, sqlite3_column_value(sel, i));
      sqlite3_step(ins);
      sqlite3_reset(ins);
    }
    sqlite3_finalize(sel);
    sqlite3_finalize(ins);
  }
  for (const auto& sql : indexes) sqlite3_exec(dst, sql.c_str(), nullptr, nullptr, nullptr);
  rc = sqlite3_exec(dst, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) error = sqlite3_errmsg(dst);
  // What is put in place of the damaged file passes the check that found it damaged.
  const bool sound = rc == SQLITE_OK && integrity_ok(dst);
  if (rc == SQLITE_OK && !sound) error = "the rebuilt file fails its integrity check";
  // Closing the last connection moves the WAL's content into the main file, so the rename in
  // repair_db, which moves that file alone, carries the whole database.
  sqlite3_close(dst);
  return sound;
}

bool repair_db(const std::string& path) {
  if (path.empty()) return fail(ODBC_ERROR_INVALID_KEYWORD_VALUE, "REPAIR_DB needs a file name");
  sqlite3* db = nullptr;
  std::string error;
  int rc = open_existing(path, &db, error);
  if (rc != SQLITE_OK) return fail(ODBC_ERROR_CREATE_DSN_FAILED, error_text("Cannot repair '" + path + "'", rc, error));
  if (integrity_ok(db)) {
    sqlite3_close(db);
    return true;
  }
  // The copy sits beside the damaged file because rename cannot cross file systems; within one it
  // replaces the old file in a single step. A leftover of an earlier repair has to go first, or
  // create_private would refuse the name.
  const std::string tmp = path + ".repair";
  ::unlink(tmp.c_str());
  remove_side_files(tmp);
  if (!create_private(tmp)) {
    sqlite3_close(db);
    return fail(ODBC_ERROR_CREATE_DSN_FAILED, "Cannot create file '" + tmp + "'");
  }
  bool ok = rebuild(db, tmp, error);
  sqlite3_close(db);
  if (ok) {
    // These belong to the damaged database, and a WAL of it next to the new file could be applied
    // to the wrong pages. They go only after db is closed, which may still need them.
    remove_side_files(path);
    ok = ::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) error = std::strerror(errno);
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    remove_side_files(tmp);
    return fail(ODBC_ERROR_CREATE_DSN_FAILED, "Cannot repair '" + path + "': " + error);
  }
  return true;
}

bool write_data_source(WORD request, const char* driver, const attribute_list& attrs) {
  std::string dsn;
  for (const auto& [k, v] : attrs)
    if (k == "DSN") dsn = v;
  if (dsn.empty()) return true;  // file keywords only
  if (!SQLValidDSN(dsn.c_str())) return fail(ODBC_ERROR_INVALID_DSN, "Invalid data source name '" + dsn + "'");
  // A line break in a value would write keys of its own into the ini file.
  for (const auto& [k, v] : attrs)
    if (k.find_first_of("\r\n[]=") != std::string::npos || v.find_first_of("\r\n") != std::string::npos)
      return fail(ODBC_ERROR_INVALID_KEYWORD_VALUE, "Invalid value for keyword '" + k + "'");
  // The values have all been checked by now, so a refused one leaves the ini file untouched. Only
  // an add registers the name with its driver; a change goes straight to the keys.
  if (request == ODBC_ADD_DSN && !SQLWriteDSNToIni(dsn.c_str(), driver))
    return fail(ODBC_ERROR_REQUEST_FAILED, "Cannot write data source '" + dsn + "'");
  for (const auto& [k, v] : attrs) {
    if (k == "DSN" || k == "DRIVER" || k == "CREATE_DB" || k == "COMPACT_DB" || k == "REPAIR_DB") continue;
    // parse_attributes put the keys in upper case; these two get their mixed-case spelling back,
    // and the others are written in capitals.
    std::string key = k == "DESCRIPTION" ? "Description" : k == "DEFAULTDIR" ? "DefaultDir" : k;
    if (!SQLWritePrivateProfileString(dsn.c_str(), key.c_str(), v.c_str(), "odbc.ini"))
      return fail(ODBC_ERROR_REQUEST_FAILED, "Cannot write data source '" + dsn + "'");
  }
  return true;
}

}  // namespace
}  // namespace hb::odbc

using namespace hb::odbc;

// File keywords run in the order given, before any data source is written. The first failure
// returns 0 at once, and files made by earlier keywords stay. Without a DSN among the attributes,
// write_data_source writes nothing and reports success.
BOOL INSTAPI ConfigDSN(HWND, WORD request, LPCSTR driver, LPCSTR attributes) {
  attribute_list attrs = parse_attributes(attributes);
  if (request == ODBC_REMOVE_DSN) {
    for (const auto& [k, v] : attrs)
      if (k == "DSN") return SQLRemoveDSNFromIni(v.c_str());
    return fail(ODBC_ERROR_INVALID_DSN, "No data source name given");
  }
  if (request != ODBC_ADD_DSN && request != ODBC_CONFIG_DSN)
    return fail(ODBC_ERROR_INVALID_REQUEST_TYPE, "Invalid request");
  // Attribute keys as the engine spells them, the blank after each NUL trimmed.
  for (auto& [k, v] : attrs) {
    if (k == "CREATE_DB") {
      // Words after the path, such as General, are ignored. An empty value reaches create_db as an
      // empty path, which it refuses with a message.
      auto w = words(v);
      if (!create_db(w.empty() ? "" : w[0])) return 0;
    } else if (k == "COMPACT_DB") {
      auto w = words(v);
      if (!compact_db(w.size() > 0 ? w[0] : "", w.size() > 1 ? w[1] : "")) return 0;
    } else if (k == "REPAIR_DB") {
      auto w = words(v);
      if (!repair_db(w.empty() ? "" : w[0])) return 0;
    }
  }
  return write_data_source(request, driver, attrs) ? 1 : 0;
}
