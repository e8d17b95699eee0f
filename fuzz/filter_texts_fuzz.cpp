// Fuzz target: the saved texts of the column filters (property bags kept in
// "hb_log.ini", which the user or another program may edit) and the SQL
// conditions built from them. The input's first byte picks the filter's
// class, the rest is the saved text. A condition leaves no literal open
// and stays one statement inside the grid's select; a loaded filter saves
// a text that loads to the same filter.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "access_dialect.h"
#include "filters/base_filter.h"
#include "filters/filter_field_info.h"
#include "filters/property_bag.h"
#include "fuzz_support.h"

namespace {

const char* const kKinds[] = {"RULE_NUMBER",    "RULE_STRING",   "RULE_IPADDR",   "RULE_DATETIME",
                              "RULE_PROCESS",   "RULE_DIRECTION", "RULE_STATE",   "RULE_PORT",
                              "RULE_PROTOCOL",  "RULE_REASON",   "RULE_TIMESPAN", "RULE_DATASIZE",
                              "RULE_DATASPEED", "RULE_FILENAME", "RULE_APP_EXT"};

std::unique_ptr<filter_field_info> column_of(const char* kind) {
  auto field = std::make_unique<filter_field_info>();
  field->set_column("Col");
  field->set_alias("Col");
  field->set_caption("Column");
  field->set_rule_kind(kind);
  field->set_field_id(7);
  HB_FUZZ_CHECK(field->create_filter(nullptr));
  return field;
}

std::string saved(base_filter& filter) {
  std::vector<char> buffer(filter_field_info::max_filter_text, '\0');
  if (!filter.save_text(buffer.data(), static_cast<int>(buffer.size()))) return "<refused>";
  return buffer.data();
}

void check_condition(const std::string& condition) {
  if (condition.empty()) return;
  HB_FUZZ_CHECK(std::count(condition.begin(), condition.end(), '\'') % 2 == 0);
  std::vector<std::string> statements;
  std::string error;
  if (hb::odbc::rewrite_access_sql("select * from T where ( " + condition + " )", statements, error))
    HB_FUZZ_CHECK(statements.size() == 1);
}

// Every read the property bag offers, over the names the filters use and
// one the input gives.
void read_bag(const std::string& text, const char* name) {
  property_bag bag;
  bag.set_text(text.c_str());
  std::vector<_string> values;
  for (const char* n : {"Enable", "Value", "List", name}) {
    bag.get_string(n, "");
    bag.get_int(n, 0);
    bag.get_real(n, 0);
    bag.get_bool(n, false);
    bag.get_list(n, values);
  }
  property_bag copy;
  for (const _string& v : values) copy.put_string(name, v.c_str());
  copy.put_list(name, values);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  hbfuzz::use_private_root();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  hbfuzz::input in(data, size);
  const char* kind = kKinds[in.byte() % std::size(kKinds)];
  const std::string text(in.part());
  const std::string name(in.part());
  read_bag(text, name.c_str());

  auto field = column_of(kind);
  base_filter& filter = *field->get_filter();
  filter.load_text(text.c_str());
  filter.get_description(0);
  std::vector<char> buffer(filter_field_info::max_filter_text, '\0');
  if (filter.get_sql("Col", buffer.data(), static_cast<int>(buffer.size()))) check_condition(buffer.data());
  const std::string first = saved(filter);
  if (first == "<refused>") return 0;
  // A saved text lives on one line of the settings file: a value holding
  // a line break is left out when saved, so the text loads back without it.
  if (text.find_first_of("\r\n") != std::string::npos) return 0;

  // The format has no escaping: a value holding "{name:=" shadows a later
  // item of that name, so such a text is not expected to load back alike.
  for (size_t at = first.find('{', 1); at != std::string::npos; at = first.find('{', at + 1))
    if (first[at - 1] != '}') return 0;
  auto again = column_of(kind);
  again->get_filter()->load_text(first.c_str());
  HB_FUZZ_CHECK(saved(*again->get_filter()) == first);
  return 0;
}
