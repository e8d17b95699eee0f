// Records of the side bar control (panebar.dll) that its clients fill: the
// pane and button descriptions. Used by the side bar and the browser bar.
#pragma once

#include <cstdint>

// Pane description / information (mask bits PANE_INFO_*).
struct panebar_pane_info {
  uint32_t mask;
  int32_t type;       // 0 plain, 1 toolbar, 2 status, 3 window
  char* text;         // set: the caption; get: a buffer
  int32_t text_size;  // get: the buffer's size; receives the caption's length
  int32_t image;      // index in the caption image list
  int32_t state;      // set: 0 expand, 2 collapse, 1 the client's flag; get: 2 collapsed, 1 flag
  int32_t expanded_height;
};

constexpr uint32_t PANE_INFO_TYPE = 0x01, PANE_INFO_TEXT = 0x02, PANE_INFO_IMAGE = 0x04,
                   PANE_INFO_STATE = 0x08, PANE_INFO_HEIGHT = 0x10;

// Button description / information (mask bits BUTTON_INFO_*).
struct panebar_button_info {
  uint32_t mask;
  int32_t command_id;
  int32_t user_value;
  int32_t state;  // bit 0 enabled, bit 1 checked
  int32_t image;  // index in the toolbar pane's image list
  char* text;
  int32_t text_size;
  char* second_text;
  int32_t second_text_size;  // get: set to 0 when the button has no second text
  int32_t style;             // bits 0-1: 0 plain, 1 check look, 2 or 3 radio look
  int32_t indent;            // pixels the text and icon move right
};

constexpr uint32_t BUTTON_INFO_ID = 0x01, BUTTON_INFO_USER = 0x02, BUTTON_INFO_STATE = 0x04,
                   BUTTON_INFO_IMAGE = 0x08, BUTTON_INFO_TEXT = 0x10,
                   BUTTON_INFO_SECOND_TEXT = 0x20, BUTTON_INFO_STYLE = 0x40,
                   BUTTON_INFO_INDENT = 0x80;
