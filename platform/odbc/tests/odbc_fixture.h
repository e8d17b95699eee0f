// A test's own machine root with the real unixODBC driver manager and our
// driver registered in it, plus small helpers around the ODBC calls.
#pragma once

#include <sql.h>
#include <sqlext.h>
#include <odbcinst.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace odbctest {

// The engine's data source name and driver.
inline constexpr const char* kDsn = "Harbelt Database";
inline constexpr const char* kDriver = "Microsoft Access Driver (*.mdb)";

// The installer's first error text (empty when none).
std::string installer_error();
// CREATE_DB / COMPACT_DB / REPAIR_DB with the attribute texts the engine builds.
bool create_db(const std::string& path);
bool compact_db(const std::string& path, const std::string& target);
bool repair_db(const std::string& path);
// The data source as the engine adds it (blank after each NUL), with
// SafeTransactions=0 unless safe_transactions.
bool add_data_source(const std::string& path, bool safe_transactions = false);
// "state(native) message" of the handle's first record.
std::string diag(SQLSMALLINT type, SQLHANDLE h, SQLINTEGER* native = nullptr,
                 std::string* state = nullptr);
// Every row a statement run on h gives (columns joined by ";", rows by "|",
// a NULL as "null"), or the state of its error in brackets, whether it came
// with rc or at a fetch; the error's message goes to message when given.
// Frees h.
std::string rows_or_state(SQLHSTMT h, SQLRETURN rc, std::string* message = nullptr);

// While one lives, every SQLite connection opened in this process (the
// driver's too: the process has one SQLite) has an abs() of its own, which
// a statement calls as the dialect's Abs and which gives the absolute value
// and tells wait() that a statement calling it is stepping, so a test can
// act while a long statement runs.
class StepSignal {
 public:
  StepSignal();
  ~StepSignal();
  StepSignal(const StepSignal&) = delete;
  StepSignal& operator=(const StepSignal&) = delete;
  // False when no statement called it within a minute.
  bool wait();
};

class Odbc : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Creates the file, adds the data source and connects.
  void open_new_database();
  SQLRETURN connect();
  // Another connection to the same data source, disconnected and freed by TearDown.
  SQLHDBC connect_another();
  SQLHSTMT new_stmt();
  // Runs a statement on a fresh handle; the handle is freed.
  SQLRETURN exec(const std::string& sql);
  // Runs statements on the file itself, past the driver (as a program made
  // before would have written it), after committing what dbc holds back.
  bool exec_on_file(const std::string& sql);
  // The error of the last exec() that failed.
  std::string last_state;
  SQLINTEGER last_native = 0;
  std::string last_message;

  std::string path;
  SQLHENV env = nullptr;
  SQLHDBC dbc = nullptr;
  bool connected = false;
  std::vector<SQLHDBC> others;
};

}  // namespace odbctest
