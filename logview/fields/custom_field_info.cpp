// The typed field's base: the request check and the selection condition.
#include "fields/custom_field_info.h"

#include <cstring>

#include "base/string.h"
#include "columns/field_info.h"

// Checks that a request can be worked on, and wraps the operand that format_value leaves in its
// text into a whole SQL condition.
bool custom_field_info::is_request_valid(const field_value_request* request) {
  return owner && request && request->value && request->value_length && request->text;
}

bool custom_field_info::build_condition(field_value_request* request) {
  if (!format_value(request)) return false;
  // Built apart because request->text is both the source and the destination. If the result is too
  // long, the bare operand stays there.
  char condition[4096];
  int n = snprintf_z(condition, sizeof condition, "( %s%s )", owner->get_alias().c_str(),
                     request->text);
  if (n < 0 || static_cast<size_t>(n) >= sizeof condition) return false;
  if (static_cast<uint32_t>(n) + 1 > request->text_size) return false;
  std::memcpy(request->text, condition, static_cast<size_t>(n) + 1);
  return true;
}
