// A column's cells: their texts and icons, and the selection conditions of
// a row.
#include <cstdio>
#include <cstring>

#include "columns/field_info.h"
#include "fields/cell_text.h"

namespace {

// The value of the selected row; one buffer for the module, used on the
// window thread only.
constexpr uint32_t selection_value_size = 4096;
uint8_t selection_value[selection_value_size];

}  // namespace

bool field_info::get_text(field_value_request* request) {
  if (!request || !request->text) return false;
  if (has_converter() && request->record) {
    if (request->text_size == 0) return false;
    const int32_t result = get_field_text_fn_(request->record, field_id, request->text,
                                              static_cast<int32_t>(request->text_size), flags);
    // A module's text is ended within the buffer whatever the module did.
    request->text[request->text_size - 1] = '\0';
    return result == 0;
  }
  if (!typed_field) return false;
  if (request->record && !custom_field_info::is_value_supplied(request->mode) &&
      request->record->get_field_by_index(column_index, request->value, &request->value_length) !=
          0)
    return false;
  return typed_field->format_value(request);
}

bool field_info::build_selection_condition(field_value_request* request) {
  if (!request || !request->record || !request->text || alias.empty()) return false;
  request->value = selection_value;
  request->value_length = selection_value_size;
  if (request->record->get_field_by_index(column_index, request->value, &request->value_length) !=
      0)
    return false;
  if (has_converter()) {
    if (request->value_length < 1 || request->value_length > 8) return false;
    const auto number =
        static_cast<long long>(zero_extended(request->value, request->value_length));
    const char* format =
        custom_field_info::is_equality(request->mode) ? "( %s=%lld )" : "( %s<>%lld )";
    const int n = std::snprintf(nullptr, 0, format, alias.c_str(), number);
    if (n < 0 || static_cast<uint32_t>(n) + 1 > request->text_size) return false;
    std::snprintf(request->text, request->text_size, format, alias.c_str(), number);
    return true;
  }
  return typed_field && typed_field->build_condition(request);
}
