// One handled attachment as an event: CMailEventInfo, the record the host's
// event list and the log table take, with the texts they show. Used by the
// plug-in object, its GetFieldText export and their tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <windows.h>

#include "interfaces/event_info.h"

// The string that names an action value (bit 0 renamed, bit 1 reported).
UINT action_text_id(uint8_t actions);

// A sender's display name and address, each cut at a character within 199
// bytes.
struct sender_parts {
  std::string name;
  std::string address;
};
sender_parts split_sender(const char* sender);

// What follows the name's last "." once trailing dots and blanks are
// gone; none without a ".".
std::optional<std::string> mail_extension(const char* name);
// That extension with its "." (the log's file type).
std::optional<std::string> file_type_text(const char* file_name);

class CMailEventInfo : public IEventInfo {
 public:
  // strings: the module whose string table holds the captions' texts.
  explicit CMailEventInfo(HINSTANCE strings) : strings(strings) {}
  virtual ~CMailEventInfo() = default;

  // 464 the time, 367 the sender, 368 the file name, 369 the action; the
  // text is valid until the next call on any record.
  const char* get_text(UINT column) override;

  uint8_t kind = 1;
  double time = 0;  // an OLE date
  uint8_t reserved = 0;
  std::optional<std::string> file_name;
  std::optional<std::string> sender;
  uint8_t actions = 0;

 private:
  HINSTANCE strings;
};
