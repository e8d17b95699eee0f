// The identifier field: the registry text form, and a like pattern as its operand.
#include <cstring>

#include "fields/cell_text.h"
#include "fields/scalar_fields.h"
#include "module/log_module.h"

// Shows a 16-byte identifier as 38 characters in braces, or builds a like or not like operand from
// it. Both start from one pattern; display overwrites its positions 0 and 37 with the braces,
// while operands use it untouched.
bool guid_field::format_value(field_value_request* request) {
  if (!is_request_valid(request) || request->value_length != 16) return false;
  GUID id;
  std::memcpy(&id, request->value, 16);
  char pattern[40];
  guid_to_pattern(id, pattern);
  if (is_display_mode(request->mode)) {
    pattern[0] = '{';
    pattern[37] = '}';
    return put_text(request, pattern, 38);
  }
  if (!is_operand_mode(request->mode)) return false;
  if (is_equality(request->mode)) return put_format(request, " like '%s'", pattern);
  if (is_inequality(request->mode)) return put_format(request, " not like '%s'", pattern);
  return false;
}
