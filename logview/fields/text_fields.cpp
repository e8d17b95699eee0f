// The character, string and raw-data fields.
#include "fields/cell_text.h"
#include "fields/scalar_fields.h"

bool _char_field::format_value(field_value_request* request) {
  if (!is_request_valid(request) || request->value_length != 1) return false;
  const char c = static_cast<char>(request->value[0]);
  if (is_display_mode(request->mode)) return put_format(request, "%c", c);
  // The length 1 is passed along because c is a lone character with no NUL behind it.
  if (is_operand_mode(request->mode)) return put_quoted_operand(request, &c, 1);
  return false;
}

bool string_field::format_value(field_value_request* request) {
  // The buffer must be longer than the value to leave room for the NUL: 10 characters need a
  // text_size of at least 11. The test holds for both modes.
  if (!is_request_valid(request) || request->text_size <= request->value_length) return false;
  const char* text = reinterpret_cast<const char*>(request->value);
  if (is_display_mode(request->mode)) return put_text(request, text, request->value_length);
  if (is_operand_mode(request->mode))
    return put_quoted_operand(request, text, request->value_length);
  return false;
}

bool rawdata_field::format_value(field_value_request* request) {
  if (!is_request_valid(request)) return false;
  // Two digits a byte and the NUL: 3 bytes need 7. The product is taken in 64 bits, since a length
  // of 0x80000000 doubled in 32 bits would wrap to 0 and pass.
  if (static_cast<uint64_t>(request->value_length) * 2 + 1 > request->text_size) return false;
  if (!is_display_mode(request->mode)) return false;
  static constexpr char hex[] = "0123456789ABCDEF";
  char* out = request->text;
  // The high half of each byte goes first, so 0x3F becomes "3F". No bound is checked here; the
  // size test above covers the whole loop.
  for (uint32_t i = 0; i < request->value_length; ++i) {
    *out++ = hex[request->value[i] >> 4];
    *out++ = hex[request->value[i] & 0xF];
  }
  *out = '\0';
  return true;
}
