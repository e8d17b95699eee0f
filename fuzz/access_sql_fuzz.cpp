// Fuzz target: the driver's rewriter of Access SQL into SQLite over any
// text, its readers of the rewritten statements' shapes and its text rules'
// rewrite; the same text as a like pattern and as texts compared and
// mapped by their case.
#include <string>
#include <vector>

#include "access_dialect.h"
#include "access_like.h"
#include "fuzz_support.h"
#include "select_shape.h"
#include "text_compare.h"
#include "unicode_case.h"

namespace {

// Any name is a text column of a table made before, or a number.
hb::odbc::column_text any_column(const std::string&, const std::string& column) {
  return column.size() % 2 ? hb::odbc::column_text::binary : hb::odbc::column_text::other;
}

void text_rules(const std::string& text) {
  if (const auto pattern = hb::odbc::like_pattern::compile(text)) {
    pattern->matches(text);
    pattern->matches(hb::odbc::upper_text(text));
  }
  const std::string upper = hb::odbc::upper_text(text), lower = hb::odbc::lower_text(text);
  HB_FUZZ_CHECK(hb::odbc::compare_folded(text, text) == 0);
  const int a = hb::odbc::compare_folded(upper, lower), b = hb::odbc::compare_folded(lower, upper);
  HB_FUZZ_CHECK((a < 0) == (b > 0) && (a == 0) == (b == 0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string access(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> statements;
  std::string error;
  if (hb::odbc::rewrite_access_sql(access, statements, error)) {
    for (const std::string& s : statements) {
      std::vector<hb::odbc::token> t = hb::odbc::tokens_of(s);
      hb::odbc::single_table_select(t);
      hb::odbc::min_max_columns(t);
      hb::odbc::fold_text_comparisons(t, any_column);
    }
  } else {
    HB_FUZZ_CHECK(!error.empty());
  }
  text_rules(access);
  return 0;
}
