// The records through which one raw column value goes to hb_log's columns:
// field_value_request, with which the log grid asks a column for a cell's
// text and icon or for an SQL operand, and format_value_record, with which
// the filter value dialogs ask a column filter for a value's display text.
// Both cross only function calls: pointer-sized fields in the order of the
// original 32-bit records (40 and 24 bytes there).
#pragma once

#include <cstdint>

#include <commctrl.h>
#include <windows.h>

#include "interfaces/harbelt_log.h"

// The mode word of a field_value_request: each group of four bits is tested
// on its own.
namespace value_mode {
constexpr uint32_t display = 0x1;      // bits 0-3 = 1: the cell text
constexpr uint32_t operand = 0x2;      // bits 0-3 = 2: an SQL operand
constexpr uint32_t with_icon = 0x10;   // bits 4-7 = 1: also the cell's icon
constexpr uint32_t not_equal = 0x100;  // bits 8-11 = 1: the inequality operand (0: equality)
constexpr uint32_t value_supplied =
    0x1000;  // bits 12-15 = 1: value and value_length hold the value
// What the grid asks with.
constexpr uint32_t cell = display | with_icon;     // 17
constexpr uint32_t include = operand;              // 2: "Include Selection"
constexpr uint32_t exclude = operand | not_equal;  // 258: "Exclude Selection"
}  // namespace value_mode

struct field_value_request {
  uint32_t size = sizeof(field_value_request);  // set by every caller, read by none
  uint32_t reserved = 0;
  uint8_t* value = nullptr;       // the stored value as the record set delivers it
  uint32_t value_length = 0;      // in: the value buffer's capacity; out: the value's length
  char* text = nullptr;           // the cell text or the operand
  uint32_t text_size = 0;         // the text buffer's size in bytes
  uint32_t mode = 0;              // value_mode
  harbelt_log* record = nullptr;  // the record set on the row; may be null with value_supplied
  HIMAGELIST images = nullptr;    // the grid's 16x16 image list for cell icons
  int32_t image_index = -1;       // out: the cell's icon in images, -1 for none
};

struct format_value_record {
  uint32_t size = sizeof(format_value_record);
  uint32_t reserved = 0;
  const uint8_t* value = nullptr;
  uint32_t value_length = 0;
  char* text = nullptr;  // receives the display text, NUL-terminated
  uint32_t text_size = 0;
};
