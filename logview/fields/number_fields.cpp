// The numeric scalar fields: long, key, byte, word, short, dword, integer and double.
#include <cstring>

#include "fields/cell_text.h"
#include "fields/scalar_fields.h"

namespace {

// "=%d" or "<>%d" as the mode asks; false for neither comparison.
bool put_int_operand(field_value_request* request, long long value) {
  // The operator stands directly before the number, so 5 gives "=5" or "<>5".
  if (custom_field_info::is_equality(request->mode)) return put_format(request, "=%lld", value);
  if (custom_field_info::is_inequality(request->mode)) return put_format(request, "<>%lld", value);
  return false;
}

// The display "%d" or the operand of a signed number.
bool put_int(field_value_request* request, long long value) {
  // The display test comes first. A mode that is neither display nor operand gives false and
  // writes nothing.
  if (custom_field_info::is_display_mode(request->mode)) return put_format(request, "%lld", value);
  if (custom_field_info::is_operand_mode(request->mode)) return put_int_operand(request, value);
  return false;
}

}  // namespace

// The value must be exactly 4 bytes. The cast to int32_t restores the sign before widening, so the
// bytes FF FF FF FF read -1 and not 4294967295.
bool long_field::format_value(field_value_request* request) {
  if (!is_request_valid(request) || request->value_length != 4) return false;
  return put_int(request, static_cast<int32_t>(read_u32(request->value)));
}

// A single byte read unsigned: FF gives 255 in both modes.
bool byte_field::format_value(field_value_request* request) {
  if (!is_request_valid(request) || request->value_length != 1) return false;
  return put_int(request, request->value[0]);
}

bool word_field::format_value(field_value_request* request) {
  if (!is_request_valid(request) || request->value_length != 2) return false;
  return put_int(request, static_cast<long long>(zero_extended(request->value, 2)));
}

bool dword_field::format_value(field_value_request* request) {
  if (!is_request_valid(request) || request->value_length != 4) return false;
  const uint32_t bits = read_u32(request->value);
  // The two modes differ on purpose of type: the display is unsigned hexadecimal without prefix or
  // leading zeros, while the operand is signed decimal. FFFFFFFF is shown as "FFFFFFFF" but
  // compared as "=-1".
  if (is_display_mode(request->mode)) return put_format(request, "%X", bits);
  if (is_operand_mode(request->mode)) return put_int_operand(request, static_cast<int32_t>(bits));
  return false;
}

bool integer_field::format_value(field_value_request* request) {
  if (!is_request_valid(request) || request->value_length > 8) return false;
  // Shorter values stay non-negative because they are zero-extended: four bytes of FF give
  // 4294967295. With all eight bytes set the cast turns the result into -1.
  return put_int(request,
                 static_cast<long long>(zero_extended(request->value, request->value_length)));
}

bool double_field::format_value(field_value_request* request) {
  if (!is_request_valid(request) || request->value_length != 8) return false;
  double value;
  // Copied bytewise, because the value is a plain byte pointer with no promise of a double's
  // alignment.
  std::memcpy(&value, request->value, 8);
  // "%f" gives six decimals: 1.5 reads 1.500000.
  if (is_display_mode(request->mode)) return put_format(request, "%f", value);
  if (!is_operand_mode(request->mode)) return false;
  if (is_equality(request->mode)) return put_format(request, "=%f", value);
  if (is_inequality(request->mode)) return put_format(request, "<>%f", value);
  return false;
}
