// What the plug-in makes of a web event of the host: the counted item of
// its code, or the assistant that asks about it. Used by the plug-in's
// event handling and its tests.
#pragma once

#include <cstdint>

// Fields of "web_log".
inline constexpr uint32_t kFieldKey = 25001;
inline constexpr uint32_t kFieldEventType = 25002;
inline constexpr uint32_t kFieldUrl = 25003;
inline constexpr uint32_t kFieldDetails = 25004;
inline constexpr uint32_t kFieldDateTime = 25005;

struct content_event {
  enum kind_t { ignored, counted, item_question, host_question };
  kind_t kind = ignored;
  int item = -1;  // the counted item
};

// second_empty: the record's second text is empty; the external-content
// codes with one belong to the banner blocker.
content_event classify_content_event(uint8_t code, bool second_empty);
