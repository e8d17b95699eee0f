// Fuzz target: the grid's composed statement and its split for live rows,
// as the grid calls them: the node's statement composed with a filter
// condition and a sort column, then the request for one record built from
// it. The input is NUL-separated: statement, condition, sort column, key
// column. The split's parts come from the statement in order: the head is
// where it begins, the order part where it ends.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "grid/live_rows.h"
#include "grid/query_text.h"
#include "util/log_util.h"

namespace {

void check_split(const std::string& sql) {
  _string head, where, order;
  if (!split_sql(sql.c_str(), head, where, order)) return;
  const std::string h = head.c_str(), w = where.c_str(), o = order.c_str();
  HB_FUZZ_CHECK(sql.starts_with(h));
  HB_FUZZ_CHECK(sql.ends_with(o));
  HB_FUZZ_CHECK(h.size() + w.size() + o.size() <= sql.size());
  if (!w.empty()) HB_FUZZ_CHECK(sql.find(w, h.size()) != std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  hbfuzz::input in(data, size);
  const std::string sql(in.part()), condition(in.part()), sort(in.part()), key(in.part());
  is_plain_query(sql.c_str());
  check_split(sql);
  std::string composed;
  if (!grid_sql::compose(sql, {condition}, sort, true, composed)) return 0;
  HB_FUZZ_CHECK(composed.size() <= grid_sql::max_statement);
  check_split(composed);
  std::string request;
  if (!build_record_request(composed, key, 7, request)) return 0;
  _string head, where, order;
  HB_FUZZ_CHECK(split_sql(composed.c_str(), head, where, order));
  HB_FUZZ_CHECK(request.starts_with(std::string(head.c_str()) + " where "));
  HB_FUZZ_CHECK(request.ends_with("=7) "));
  return 0;
}
