// The typed field of a log column: the base of the 26 classes that turn a
// column's stored value into a cell text, a cell icon or the right-hand
// side of an SQL comparison, and the mode tests they share.
#pragma once

#include <cstdint>

#include "interfaces/field_request.h"

class field_info;

class custom_field_info {
 public:
  custom_field_info() = default;
  custom_field_info(const custom_field_info&) = delete;
  custom_field_info& operator=(const custom_field_info&) = delete;
  virtual ~custom_field_info() = default;

  // Reads the class's display options from "Settings" of hb_log.ini.
  virtual void load_options() {}
  virtual bool shows_text() { return show_text; }
  virtual bool shows_icon() { return show_icon; }
  // Writes what the request's mode asks for; false when it cannot.
  virtual bool format_value(field_value_request* request) = 0;
  // An owner, a request, a value, a value length and a text buffer.
  virtual bool is_request_valid(const field_value_request* request);
  virtual bool allows_selection_filter() { return selection_filter; }
  // "( <column><operand> )" from the operand the mode asks for.
  virtual bool build_condition(field_value_request* request);

  void set_owner(field_info* column) { owner = column; }
  field_info* get_owner() const { return owner; }
  bool get_show_icon() const { return show_icon; }
  bool is_path_text() const { return path_text; }

  // Each test looks at its own group of four bits.
  static bool is_display_mode(uint32_t mode) { return (mode & 0xF) == 1; }
  static bool is_operand_mode(uint32_t mode) { return (mode & 0xF) == 2; }
  static bool wants_icon(uint32_t mode) { return ((mode >> 4) & 0xF) == 1; }
  static bool is_equality(uint32_t mode) { return ((mode >> 8) & 0xF) == 0; }
  static bool is_inequality(uint32_t mode) { return ((mode >> 8) & 0xF) == 1; }
  static bool is_value_supplied(uint32_t mode) { return ((mode >> 12) & 0xF) == 1; }

 protected:
  field_info* owner = nullptr;
  bool show_text = true;
  bool show_icon = false;
  bool path_text = false;
  bool selection_filter = true;
};
