// The code table of the host's web events: counted items and questions.
#include "content_events.h"

content_event classify_content_event(uint8_t code, bool second_empty) {
  auto counted = [](int item) { return content_event{content_event::counted, item}; };
  switch (code) {
    case 1: return counted(12);
    case 2:
    case 6: return counted(1);
    case 3: return counted(8);
    case 4: return counted(9);
    case 5: return counted(2);
    case 7: return counted(4);
    case 9:
    case 30: return counted(0);
    case 12:
    case 13:
    case 14:
    case 31:
    case 32:
    case 33: return second_empty ? counted(7) : content_event{};
    case 35: return counted(5);
    case 36: return counted(6);
    case 40: return counted(3);
    case 24: return {content_event::host_question, -1};
    case 25:
    case 41:
    case 42: return {content_event::item_question, -1};
    default:
      if (code >= 16 && code <= 23) return {content_event::item_question, -1};
      return {};
  }
}
