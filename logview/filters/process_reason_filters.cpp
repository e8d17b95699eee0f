// The process and reason filters: names to sub-selects, special processes and built-in reasons.
#include <cstdio>
#include <string>

#include "caches/lookup_base.h"
#include "caches/special_processes.h"
#include "filters/list_filters.h"
#include "filters/sql_text.h"
#include "interfaces/harbelt_ids.h"
#include "module/log_module.h"

namespace {

// "(c in ( select <key> from <table> where <text> like 'a' or ...))".
void append_sub_select(std::string& out, const char* column, const char* key, const char* table,
                       const char* text_column, const std::vector<std::string>& patterns) {
  // For the patterns a and b this gives "(c in ( select k from t where x like 'a' or x like
  // 'b'))". At least one pattern is required, since an empty list would leave "where" without a
  // condition; both callers check that first.
  out.append("(").append(column).append(" in ( select ").append(key).append(" from ");
  out.append(table).append(" where ");
  for (size_t i = 0; i < patterns.size(); ++i) {
    if (i) out += " or ";
    out.append(text_column).append(" like ");
    append_sql_literal(out, patterns[i]);
  }
  out += "))";
}

// The identifier of the special process of that name (any case); null when
// no special process has it.
const GUID* special_process_named(const char* name) {
  for (const GUID* id : {&netbios_process_id, &system_process_id}) {
    const special_process* p = find_special_process(*id);
    // An identifier without a table entry is skipped. The returned pointer refers to the shared
    // constant, not to a local copy, so build_sql can keep it in its list.
    if (p && _stricmp(p->name, name) == 0) return id;
  }
  return nullptr;
}

// The code of the first built-in reason whose text is the value (any
// case); false when none is.
bool builtin_reason_code(const char* value, int32_t* code) {
  size_t count = 0;
  const predefined_reason* rows = predefined_reasons(&count);
  for (size_t i = 0; i < count; ++i) {
    // The comparison uses the text loaded from the string resources, so a value matches only in
    // the wording those resources hold.
    if (_stricmp(load_string_resource(rows[i].string_id).c_str(), value) == 0) {
      *code = rows[i].code;
      return true;
    }
  }
  return false;
}

}  // namespace

bool process_filter::save_values(property_bag& bag) {
  return bag.put_list("Values", patterns_for_saving(values));
}

_string process_filter::build_sql() {
  const char* column = column_name();
  std::vector<std::string> names;
  std::vector<const GUID*> ids;
  for (const _string& value : values) {
    // The whole name must match, so a value with a wildcard, such as "sys%", goes to the
    // sub-select instead of becoming an identifier.
    if (const GUID* id = special_process_named(value.c_str()))
      ids.push_back(id);
    else
      names.emplace_back(value.c_str());
  }
  std::string out;
  if (!names.empty())
    append_sub_select(out, column, "fld_30047_12", "process", "fld_30043_9", names);
  if (!ids.empty()) {
    // The two parts are alternatives, and "or" is written only when a sub-select precedes it. One
    // name and one identifier give "(c in ( select ...)) or ( c like '<id>')".
    if (!out.empty()) out += " or ";
    out += "(";
    for (size_t i = 0; i < ids.size(); ++i) {
      if (i) out += " or ";
      out.append(" ").append(column).append(" like '").append(guid_to_string(*ids[i]).c_str());
      out += "'";
    }
    out += ")";
  }
  return _string(out.c_str());
}

bool reason_filter::save_values(property_bag& bag) {
  return bag.put_list("Values", patterns_for_saving(values));
}

_string reason_filter::build_sql() {
  const char* column = column_name();
  std::vector<std::string> texts;
  std::vector<int32_t> codes;
  for (const _string& value : values) {
    int32_t code = 0;
    // Built-in reasons are compared by code in the column itself; other texts have to be found
    // through the context_reason table.
    if (builtin_reason_code(value.c_str(), &code))
      codes.push_back(code);
    else
      texts.emplace_back(value.c_str());
  }
  std::string out;
  if (!texts.empty())
    append_sub_select(out, column, "fld_30057_6", "context_reason", "fld_30058_9", texts);
  if (!codes.empty()) {
    if (!out.empty()) out += " or ";
    out += "(";
    for (size_t i = 0; i < codes.size(); ++i) {
      if (i) out += " or ";
      // Codes 3 and 4 give "(c=3 or c=4)", placed after the sub-select when there is one.
      out.append(column).append("=").append(std::to_string(codes[i]));
    }
    out += ")";
  }
  return _string(out.c_str());
}
