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

// Each table of the file with its record count, read without writing.
void show_tables(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    std::printf("  tables:         cannot open the file: %s\n", db ? sqlite3_errmsg(db) : "no memory");
    sqlite3_close(db);
    return;
  }
  sqlite3_busy_timeout(db, 2000);
  std::vector<std::string> tables;
  sqlite3_stmt* list = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name",
                         -1, &list, nullptr) == SQLITE_OK)
    while (sqlite3_step(list) == SQLITE_ROW)
      tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
  sqlite3_finalize(list);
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
