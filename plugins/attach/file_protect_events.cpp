// The plug-in's handled attachments as rows of "email_log" and as the host's
// event-list columns.
#include <string>

#include "attachguard_ids.h"
#include "file_protect.h"
#include "interfaces/cols_description.h"

namespace {

struct event_column {
  UINT caption;
  int32_t width;
};
constexpr event_column kEventColumns[] = {{IDS_SENDER, 150}, {IDS_FILE_NAME, 300}, {IDS_ACTION, 200}};

int32_t set_text(harbelt_log2* records, uint32_t field, const std::string& text) {
  return records->set_field(field, text.data(), static_cast<uint32_t>(text.size()));
}

}  // namespace

bool CFileProtect::log_event(const CMailEventInfo& event) {
  if (!open()) return false;
  if (!event.sender) return false;
  const sender_parts sender = split_sender(event.sender->c_str());
  const char* file_name = event.file_name ? event.file_name->c_str() : nullptr;
  const std::optional<std::string> type = file_type_text(file_name);
  harbelt_log2* rows = record_set();
  if (rows->add_new() != 0) return false;
  rows->set_field(23002, &event.time, sizeof event.time);
  set_text(rows, 23003, sender.name);
  set_text(rows, 23004, sender.address);
  if (file_name) set_text(rows, 23005, *event.file_name);
  if (type) set_text(rows, 23006, *type);
  rows->set_field(23007, &event.actions, sizeof event.actions);
  return rows->update(nullptr) == 0;
}

// The adder's instance field is 32 bits wide and cannot hold the module's:
// the host takes the captions from the plug-in's module.
void CFileProtect::add_event_columns(IColsDescription* adder) {
  if (!adder) return;
  for (const event_column& c : kEventColumns) adder->add(static_cast<int32_t>(c.caption), 1, 0, 0, c.width);
}
