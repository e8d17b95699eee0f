// The engine's state of a machine root: data source, database, tables, host.
#include "engine_state.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <windows.h>

namespace {

// The data source the engine registers for its database, and the window
// its host owns while it runs.
const char kDataSource[] = "Harbelt Database";
const char kNotifyWindow[] = "Harbelt Notify Window";

// The database file the data source names, from the root's odbc.ini.
std::string database_path() {
  const char* odbc_ini = std::getenv("ODBCINI");
  char path[MAX_PATH] = {};
  if (odbc_ini) GetPrivateProfileStringA(kDataSource, "DBQ", "", path, sizeof path, odbc_ini);
  return path;
}

// An identifier as SQL quotes it, so that a table's name cannot change the
// statement that counts it.
std::string quoted(const std::string& name) {
  std::string out = "\"";
  for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// The database read without writing; null (with the reason printed) when
// it cannot be opened.
sqlite3* open_read_only(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    std::printf("  tables:         cannot open the file: %s\n", db ? sqlite3_errmsg(db) : "no memory");
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, 2000);
  return db;
}

// The names the statement's first column gives, in order.
std::vector<std::string> names_of(sqlite3* db, const std::string& sql, int column = 0) {
  std::vector<std::string> names;
  sqlite3_stmt* list = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &list, nullptr) == SQLITE_OK)
    while (sqlite3_step(list) == SQLITE_ROW)
      if (const unsigned char* text = sqlite3_column_text(list, column))
        names.emplace_back(reinterpret_cast<const char*>(text));
  sqlite3_finalize(list);
  return names;
}

std::vector<std::string> tables_of(sqlite3* db) {
  return names_of(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name");
}

// Each table of the file with its record count.
void show_tables(const std::string& path) {
  sqlite3* db = open_read_only(path);
  if (!db) return;
  const std::vector<std::string> tables = tables_of(db);
  if (tables.empty()) std::printf("  tables:         none\n");
  for (const std::string& table : tables) {
    sqlite3_stmt* count = nullptr;
    const std::string sql = "SELECT count(*) FROM " + quoted(table);
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &count, nullptr) == SQLITE_OK && sqlite3_step(count) == SQLITE_ROW)
      std::printf("  table:          %s, %lld records\n", table.c_str(),
                  static_cast<long long>(sqlite3_column_int64(count, 0)));
    else
      std::printf("  table:          %s, not counted: %s\n", table.c_str(), sqlite3_errmsg(db));
    sqlite3_finalize(count);
  }
  sqlite3_close(db);
}

}  // namespace

void show_engine_state() {
  std::printf("Logging engine\n");
  const std::string path = database_path();
  struct stat st {};
  if (path.empty()) {
    std::printf("  data source:    \"%s\" not registered yet (the engine makes it at its first start)\n", kDataSource);
  } else if (::stat(path.c_str(), &st) != 0) {
    std::printf("  data source:    \"%s\"\n  database:       %s (missing)\n", kDataSource, path.c_str());
  } else {
    std::printf("  data source:    \"%s\"\n  database:       %s, %lld bytes\n", kDataSource, path.c_str(),
                static_cast<long long>(st.st_size));
    show_tables(path);
  }
  DWORD host = 0;
  if (HWND notify = FindWindowA(nullptr, kNotifyWindow)) GetWindowThreadProcessId(notify, &host);
  if (host)
    std::printf("  host:           runs (process %lu owns the \"%s\")\n", static_cast<unsigned long>(host), kNotifyWindow);
  else
    std::printf("  host:           none runs\n");
}

bool show_columns() {
  const std::string path = database_path();
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) {
    std::printf("No log database yet: the engine makes it when a host (harbelt) first opens its log.\n");
    return false;
  }
  sqlite3* db = open_read_only(path);
  if (!db) return false;
  // The engine keeps each column's caption in its settings beside the database.
  const std::string ini = path.substr(0, path.find_last_of('/') + 1) + "hb_data.ini";
  std::printf("Columns of %s (captions from %s)\n", path.c_str(), ini.c_str());
  for (const std::string& table : tables_of(db)) {
    std::printf("  %s\n", table.c_str());
    for (const std::string& column : names_of(db, "PRAGMA table_info(" + quoted(table) + ")", 1)) {
      char value[256] = {};
      GetPrivateProfileStringA("ColumnInfo", column.c_str(), "", value, sizeof value, ini.c_str());
      std::string caption = value;
      caption = caption.substr(0, caption.find(','));
      std::printf("    %-14s %s\n", column.c_str(), caption.empty() ? "-" : caption.c_str());
    }
  }
  sqlite3_close(db);
  return true;
}
