// Connecting by connection string (SQLDriverConnect): the keys a client
// passes, completed from the data source it names, and never a prompt.
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <map>

#include "driver.h"

namespace hb::odbc {
namespace {

// Opens a database from a connection string. The text is split into a map whose keys ignore case,
// with the data source name kept apart; a setting is then looked up in that map first and in
// odbc.ini second. SQLDriverConnect checks handle and arguments before it parses, opens the file,
// fills in the handle's state, and last hands the settings in force back as a new connection
// string.
struct case_insensitive {
  bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};
using key_map = std::map<std::string, std::string, case_insensitive>;

// "key=value;key={value;with;semicolons};" as the reference gives it; a
// braced value ends at a lone "}" ("}}" stands for one brace).
bool parse_connection_string(const std::string& text, key_map& keys, std::string& order_dsn) {
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ';' || text[i] == ' ')) ++i;
    // Trailing separators end the loop here, so "DBQ=a;; " yields one pair and an empty string
    // yields none, both with success.
    if (i >= text.size()) break;
    const size_t eq = text.find('=', i);
    if (eq == std::string::npos) return false;
    std::string key = text.substr(i, eq - i);
    while (!key.empty() && key.back() == ' ') key.pop_back();
    std::string value;
    i = eq + 1;
    if (i < text.size() && text[i] == '{') {
      ++i;
      for (;; ++i) {
        // A brace that is never closed fails the whole string rather than taking the rest of it as
        // the value.
        if (i >= text.size()) return false;
        if (text[i] == '}') {
          // The pair must be tested before the lone brace: "{a}}b}" reads as a}b, since the first
          // "}" has another behind it and the last has not.
          if (i + 1 < text.size() && text[i + 1] == '}') {
            value += '}';
            ++i;
            continue;
          }
          ++i;
          break;
        }
        value += text[i];
      }
      while (i < text.size() && text[i] != ';') ++i;
    } else {
      const size_t end = text.find(';', i);
      value = text.substr(i, end == std::string::npos ? std::string::npos : end - i);
      i = end == std::string::npos ? text.size() : end;
    }
    // The first of a repeated key counts.
    if (strcasecmp(key.c_str(), "DSN") == 0 && order_dsn.empty()) order_dsn = value;
    // emplace leaves an existing entry alone, so "DBQ=a;dbq=b" keeps a.
    keys.emplace(key, value);
  }
  return true;
}

std::string dsn_value(const std::string& dsn, const char* key) {
  if (dsn.empty()) return {};
  char buf[1024] = {0};
  // The value is cut to what fits the buffer with its ending zero, 1023 characters.
  SQLGetPrivateProfileString(dsn.c_str(), key, "", buf, sizeof buf, "odbc.ini");
  return buf;
}

// A key of the string, else of the data source.
std::string setting(const key_map& keys, const std::string& dsn, const char* key) {
  // A key that is present but empty still wins: "DBQ=;DSN=x" does not fall back to the path in x.
  auto f = keys.find(key);
  return f != keys.end() ? f->second : dsn_value(dsn, key);
}

bool flag(const std::string& v) {
  // "1", "-1", "yes" and "TRUE" are on; an empty or unset value, "0" and "on" are off.
  return std::atoi(v.c_str()) != 0 || strcasecmp(v.c_str(), "yes") == 0 || strcasecmp(v.c_str(), "true") == 0;
}

std::string braced(const std::string& v) {
  // The reverse of the parser's brace rule: a}b goes out as {a}}b}. An inner "{" is not doubled
  // because the parser reads it as a plain character.
  if (v.find_first_of(";{}= ") == std::string::npos) return v;
  std::string out = "{";
  for (char c : v) {
    out += c;
    if (c == '}') out += '}';
  }
  return out + "}";
}

}  // namespace
}  // namespace hb::odbc

using namespace hb::odbc;

SQLRETURN SQL_API SQLDriverConnect(SQLHDBC h, SQLHWND, SQLCHAR* in, SQLSMALLINT in_len, SQLCHAR* out,
                                   SQLSMALLINT out_size, SQLSMALLINT* out_len, SQLUSMALLINT completion) {
  auto* dbc = static_cast<dbc_handle*>(static_cast<handle_base*>(h));
  if (!dbc || dbc->kind != handle_kind::dbc) return SQL_INVALID_HANDLE;
  dbc->diag.clear();
  // A non-null db marks the handle as connected, so a second connect is refused before its state
  // is touched.
  if (dbc->db) return dbc->diag.add("08002", 0, "Connection name in use");
  if (!in) return dbc->diag.add("HY009", 0, "Invalid use of null pointer");
  if (in_len != SQL_NTS && in_len < 0) return dbc->diag.add("HY090", 0, "Invalid string or buffer length");
  if (completion != SQL_DRIVER_NOPROMPT && completion != SQL_DRIVER_COMPLETE &&
      completion != SQL_DRIVER_COMPLETE_REQUIRED && completion != SQL_DRIVER_PROMPT)
    return dbc->diag.add("HY110", 0, "Invalid driver completion");
  key_map keys;
  std::string dsn;
  if (!parse_connection_string(arg_string(in, in_len), keys, dsn))
    return dbc->diag.add("08001", 0, "Invalid connection string attribute");
  if (dsn.size() > SQL_MAX_DSN_LENGTH) return dbc->diag.add("IM010", 0, "Data source name too long");
  // There is no dialog on this platform: what is missing stays missing.
  const std::string path = setting(keys, dsn, "DBQ");
  if (path.empty()) return dbc->diag.add("IM007", 0, "No data source or driver specified; dialog prohibited");
  open_options opt;
  opt.safe_transactions = flag(setting(keys, dsn, "SafeTransactions"));
  // atoi gives 0 when the setting is missing or does not start with a number.
  opt.max_buffer_kb = std::atoi(setting(keys, dsn, "MaxBufferSize").c_str());
  opt.exclusive = flag(setting(keys, dsn, "Exclusive"));
  opt.read_only = flag(setting(keys, dsn, "ReadOnly"));
  std::string error;
  if (int rc = open_database(path, opt, &dbc->db, &error); rc != SQLITE_OK)
    return sqlite_error_text(dbc->diag, rc, error, true);
  if (opt.read_only) sqlite3_exec(dbc->db, "PRAGMA query_only=1", nullptr, nullptr, nullptr);
  sqlite3_set_authorizer(dbc->db, authorize_dialect, nullptr);
  dbc->dsn = dsn;
  dbc->path = path;
  dbc->options = opt;
  dbc->group_open = false;
  dbc->manual_changes = false;
  start_committer(dbc);

  std::string completed;
  if (!dsn.empty()) completed += "DSN=" + braced(dsn) + ";";
  if (auto f = keys.find("Driver"); f != keys.end()) completed += "Driver={" + f->second + "};";
  completed += "DBQ=" + braced(path) + ";";
  // The flags go out as 1 or 0 whatever spelling came in, which flag() reads back the same.
  completed += std::string("ReadOnly=") + (opt.read_only ? "1" : "0") + ";Exclusive=" + (opt.exclusive ? "1" : "0") +
               ";SafeTransactions=" + (opt.safe_transactions ? "1" : "0") + ";";
  // UID and PWD play no part here (the file has no users), so no password goes back out.
  return put_string(dbc->diag, completed, out, out_size, out_len);
}
