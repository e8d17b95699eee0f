// Records of the side bar control (panebar.dll) that its clients fill: the
// pane and button descriptions. Used by the side bar and the browser bar.
#pragma once

#include <cstddef>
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

// Messages of the side bar window ("quellor_xppane"); a different window's
// numbers than the browser transfer protocol's.
constexpr unsigned PANEBAR_REMOVE_ALL_PANES = 1026, PANEBAR_INSERT_PANE = 1027,
                   PANEBAR_REMOVE_PANE = 1028, PANEBAR_GET_PANE_COUNT = 1029,
                   PANEBAR_GET_FIRST_PANE = 1030, PANEBAR_GET_NEXT_PANE = 1031,
                   PANEBAR_GET_PANE_INFO = 1032, PANEBAR_SET_PANE_INFO = 1033,
                   PANEBAR_SET_IMAGE_LIST = 1034, PANEBAR_GET_IMAGE_LIST = 1035,
                   PANEBAR_SET_PANE_DATA = 1036, PANEBAR_GET_PANE_DATA = 1037,
                   PANEBAR_ADD_BUTTON = 1038, PANEBAR_REMOVE_LAST_BUTTON = 1039,
                   PANEBAR_GET_BUTTON_COUNT = 1040, PANEBAR_GET_FIRST_BUTTON = 1041,
                   PANEBAR_GET_NEXT_BUTTON = 1042, PANEBAR_GET_BUTTON_INFO = 1043,
                   PANEBAR_SET_BUTTON_INFO = 1044, PANEBAR_REMOVE_ALL_BUTTONS = 1045,
                   PANEBAR_SET_STATUS_TEXT = 1046, PANEBAR_SET_PANE_WINDOW = 1047,
                   PANEBAR_GET_PANE_WINDOW = 1048, PANEBAR_SET_STYLE_BITS = 1049,
                   PANEBAR_GET_STYLE_BITS = 1050, PANEBAR_SET_PANE_WINDOW_OPTION = 1051,
                   PANEBAR_GET_METRICS = 1052, PANEBAR_SET_METRICS = 1053;

// Style bits of 1049: bodies filled bottom-up; the built-in look.
constexpr int32_t PANEBAR_STYLE_BOTTOM_UP = 1, PANEBAR_STYLE_BUILTIN = 2;

// An image list as a client hands it over: count images of width x height
// 32-bit pixels (blue, green, red, alpha). The side bar copies the pixels.
struct panebar_image_list {
  int32_t width;
  int32_t height;
  int32_t count;
  int32_t growth_step;
  int32_t capacity;
  const unsigned char* pixels;
};

// Pane data of a toolbar pane (1036, 1037).
struct panebar_pane_data {
  uint32_t mask;                   // PANE_DATA_IMAGES
  panebar_image_list* image_list;  // set: the list to copy; get: the pane's copy or null
  uintptr_t next_pane;             // get: the following pane or 0
};

constexpr uint32_t PANE_DATA_IMAGES = 0x04;

// The caption font as the side bar gives it (LOGFONTA's layout).
struct panebar_logfont {
  int32_t height, width, escapement, orientation, weight;
  uint8_t italic, underline, strike_out, char_set, out_precision, clip_precision, quality,
      pitch_and_family;
  char face_name[32];
};

// Metrics (1052, 1053), 80 bytes.
struct panebar_metrics {
  uint32_t mask;  // METRICS_*
  panebar_logfont font;
  uint32_t link_colour;
  uint32_t grey_colour;
  uint32_t body_colour;
  int32_t width;
};

constexpr uint32_t METRICS_WIDTH = 0x01, METRICS_FONT = 0x02, METRICS_LINK = 0x04,
                   METRICS_GREY = 0x08, METRICS_BODY = 0x10;

static_assert(sizeof(panebar_logfont) == 60 && sizeof(panebar_metrics) == 80 &&
                  offsetof(panebar_metrics, font) == 4 && offsetof(panebar_metrics, link_colour) == 64 &&
                  offsetof(panebar_metrics, body_colour) == 72 && offsetof(panebar_metrics, width) == 76,
              "the metrics record crosses modules");
