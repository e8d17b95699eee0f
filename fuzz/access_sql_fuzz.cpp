// Fuzz target: the driver's rewriter of Access SQL into SQLite over any
// text, and its readers of the rewritten statements' shapes.
#include <string>
#include <vector>

#include "access_dialect.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string access(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> statements;
  std::string error;
  if (hb::odbc::rewrite_access_sql(access, statements, error)) {
    for (const std::string& s : statements) {
      hb::odbc::single_table_select(s);
      hb::odbc::min_max_columns(s);
    }
  } else {
    HB_FUZZ_CHECK(!error.empty());
  }
  return 0;
}
