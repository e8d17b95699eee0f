// The mail the host scans: header lines, attachment starts and ends, and
// connection ends turned into the connection states, the event record, the
// counters, the log row and the report.
#include <cstring>
#include <string>

#include "base/module.h"
#include "base/trace_log.h"
#include "file_protect.h"
#include "interfaces/engine_runtime.h"
#include "mail_decode.h"
#include "plugin_fw/mfc/event_container.h"
#include "plugin_fw/util/host_runtime.h"

namespace {

// Host events are split by category in process_event: connection ends drop the state kept for an
// id, and mail events build it up. The order of events carries the logic: a header line stores the
// decoded sender or the raw quoted name, an attachment start raises a pending flag, and the
// attachment end consumes flag and name, picks a rule and publishes the result. Two maps keyed by
// connection id, connections and names, hold what passes between these calls.
constexpr char kTraceFile[] = "attachguard.log";
constexpr uint8_t kConnectionCategory = 3;
constexpr uint8_t kMailCategory = 12;
constexpr uint8_t kHeaderLine = 1;
constexpr uint8_t kAttachmentStart = 2;
constexpr uint8_t kAttachmentEnd = 3;
constexpr size_t kConnectionIdAt = 32;
constexpr size_t kHostNameLimit = 519;
constexpr uint8_t kRenamed = 1;
constexpr uint8_t kReported = 2;

uint32_t u32_at(const host_event_record* event, size_t offset) {
  uint32_t value = 0;
  std::memcpy(&value, reinterpret_cast<const char*>(event) + offset, sizeof value);
  return value;
}

// Every byte decodes into at most three, and the NUL: a decoded text is
// never cut for room.
std::string decoded(const char* raw) {
  std::string out(std::strlen(raw) * 3 + 1, '\0');
  decode_mail_string(raw, out.data(), out.size());
  // The buffer was sized for the worst case (5 raw bytes give 16), so the NUL padding is dropped
  // here; otherwise empty() would be false for an empty text.
  out.resize(std::strlen(out.c_str()));
  return out;
}

// The name of a quoted name (or filename) parameter, as received.
bool quoted_name(const char* value, std::string& name) {
  std::string lower(value);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  // The search runs on a lower-cased copy, but the offsets serve the original, as folding A-Z
  // keeps the length. In filename="a.txt" the match is at 4, so the name begins at 10.
  const size_t at = lower.find("name=\"");
  if (at == std::string::npos) return false;
  const size_t begin = at + 6;
  const size_t end = lower.find('"', begin);
  if (end == std::string::npos) return false;
  name.assign(value + begin, end - begin);
  return true;
}

}  // namespace

// Creates the state on first use, so an id not met before still gets an entry; it stays until
// forget_connection.
message_data* CFileProtect::get_message_data(uint32_t connection_id) {
  if (auto* found = connections.find(connection_id)) return found->value;
  trace_log::write(kTraceFile, "[attachguard] %x: NEW CONNECTION", connection_id);
  return connections.insert(new message_data(connection_id), connection_id)->value;
}

void CFileProtect::forget_connection(uint32_t connection_id) {
  connections.remove(connection_id);
}

void CFileProtect::process_event(host_event_record* event) {
  if (!event) return;
  AFX_MANAGE_STATE(module_state);
  if (event->category == kConnectionCategory) {
    // Only these three codes drop the state. The id is read from byte 32 of the record here, not
    // from request_id. Clearing both maps keeps an unused name from passing to a later connection
    // with the same id.
    if (event->code != 7 && event->code != 9 && event->code != 12) return;
    const uint32_t id = u32_at(event, kConnectionIdAt);
    names.remove(id);
    forget_connection(id);
    return;
  }
  if (event->category != kMailCategory) return;
  switch (event->code) {
    case kHeaderLine: on_header_line(event); break;
    case kAttachmentStart: get_message_data(event->request_id)->attachment_pending = 1; break;
    case kAttachmentEnd: on_attachment_end(event); break;
    default: break;
  }
}

void CFileProtect::on_header_line(const host_event_record* event) {
  const uint32_t id = event->request_id;
  message_data* data = get_message_data(id);
  const char* payload = event->payload();
  // The payload's second byte is the header name's length without its NUL; the cast keeps lengths
  // above 127 from turning negative. For FROM the length is 4, so the name is at payload + 2 and
  // the value at payload + 7.
  const auto length = static_cast<uint8_t>(payload[1]);
  const char* header = payload + 2;
  const char* value = header + length + 1;
  if (lstrcmpiA(header, "FROM") == 0) {
    data->sender = decoded(value);
    return;
  }
  if (lstrcmpiA(header, "CONTENT-TYPE") != 0 && lstrcmpiA(header, "CONTENT-DISPOSITION") != 0) return;
  std::string name;
  if (!quoted_name(value, name)) return;
  // The name stays undecoded until the attachment ends, as a heap copy because the local string
  // dies with this call.
  char* kept = strdup(name.c_str());
  if (!kept) return;
  names.insert(kept, id);
  trace_log::write(kTraceFile, "[attachguard] %x: %s: %s", id, header, kept);
}

// Walks the whole list without stopping, so the last usable rule for a type wins. The result
// points into settings, and make_report uses that address as the report's cookie, which
// answer_report looks up in the same list.
const rule_file* CFileProtect::find_rule(const std::string& extension) const {
  const rule_file* found = nullptr;
  for (auto* n = settings.rules->first; n; n = n->next)
    if (n->data->is_usable() && lstrcmpiA(n->data->file_type, extension.c_str()) == 0) found = n->data;
  return found;
}

void CFileProtect::on_attachment_end(const host_event_record* event) {
  const uint32_t id = event->request_id;
  message_data* data = get_message_data(id);
  // An end counts only after a start; clearing the flag at once keeps a repeated end from being
  // counted or reported again.
  if (!data->attachment_pending) return;
  data->attachment_pending = 0;
  std::string name;
  if (auto* raw = names.find(id)) {
    name = decoded(raw->value);
    trace_log::write(kTraceFile, "[attachguard] %x: decode: '%s' -> '%s' ", id, raw->value, name.c_str());
    // A name serves one attachment: the next one without a name parameter
    // takes the host's.
    names.remove(id);
  } else {
    trace_log::write(kTraceFile, "[attachguard] %x: error: skip decode", id);
  }
  // With no name parameter, or one that decodes to nothing, the name comes from the event, read
  // for at most 519 bytes in case no NUL comes sooner.
  if (name.empty()) name.assign(event->payload(), strnlen(event->payload(), kHostNameLimit));
  const std::optional<std::string> extension = mail_extension(name.c_str());
  // Without an extension, a match or the enabled switch the rule is null; the event is still sent
  // and logged, but no action bit, counter or report follows.
  const rule_file* rule = extension && settings.enabled ? find_rule(*extension) : nullptr;
  CMailEventInfo info(get_module()->resource_instance);
  if (engine_service* rules_service = get_engine_service())
    info.time = rules_service->time_to_date(event->time_low, event->time_high);
  // direction is a bit mask, so both blocks may run: 1 marks a rename, 2 a report and 3 both, each
  // with its own counter.
  if (rule && rule->direction & kRenamed) {
    info.actions |= kRenamed;
    pane.increment_counter(1, 1);
  }
  if (rule && rule->direction & kReported) {
    info.actions |= kReported;
    pane.increment_counter(2, 1);
  }
  info.file_name = name;
  info.sender = data->sender;
  if (engine_runtime* runtime = get_host_runtime()) {
    CEventContainer container(&info);
    runtime->command(runtime_command::add_event, &container);
  }
  log_event(info);
  if (rule && rule->direction & kReported) make_report(*rule, info);
}
