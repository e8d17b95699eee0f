// The feed's event lines (web, conn-end, mail), the host's site names and the person's dialog lines.
#include "event_feed.h"

#include <cstdlib>
#include <cstring>

#include "call_log.h"
#include "host_record.h"
#include "interfaces/host_event_record.h"

namespace {

constexpr uint8_t kWebCategory = 6;
constexpr uint8_t kConnectionCategory = 3;
constexpr uint8_t kMailCategory = 12;
constexpr uint8_t kHeaderLine = 1;
constexpr uint8_t kAttachmentStart = 2;
constexpr uint8_t kAttachmentEnd = 3;
constexpr size_t kConnectionIdAt = 32;

// A whole number of the line (decimal, or hex with 0x) up to max.
bool number_of(const std::string& word, unsigned long max, unsigned long& out) {
  if (word.empty() || word[0] == '-') return false;
  char* end = nullptr;
  out = std::strtoul(word.c_str(), &end, 0);
  return *end == '\0' && out <= max;
}

}  // namespace

event_feed::event_feed(host_services& host, std::vector<hosted_plugin>& plugins)
    : host(host), plugins(plugins), host_thread(GetCurrentThreadId()) {
  host.assistants.on_idle = [this] { wake_host(); };
}

void event_feed::prepare(const std::vector<std::string>& lines) {
  for (const std::string& line : lines)
    if (line.rfind("dialog ", 0) == 0 && !dialogs) {
      dialogs = std::make_unique<dialog_feed>();
      dialogs->on_left = [this] {
        dialog_left = true;
        wake_host();
      };
    }
}

void event_feed::wake_host() {
  PostThreadMessageA(host_thread, WM_NULL, 0, 0);
}

bool event_feed::run(const std::string& verb, std::istringstream& rest, bool& ran) {
  if (verb == "web")
    ran = run_web(rest);
  else if (verb == "conn-end")
    ran = run_connection_end(rest);
  else if (verb == "mail")
    ran = run_mail(rest);
  else if (verb == "dialog")
    ran = run_dialog(rest);
  else if (verb == "site-names")
    ran = run_site_names();
  else
    return false;
  return true;
}

bool event_feed::run_web(std::istringstream& rest) {
  std::string request, code, text, first, second;
  rest >> request >> code >> text >> first >> second;
  unsigned long id = 0, number = 0;
  if (!number_of(request, 0xFFFFFFFFul, id) || !number_of(code, 0xFF, number) || text.empty()) return false;
  host.requests.add(static_cast<uint32_t>(id), text);
  // The sites the host has seen are what "Add Site" offers.
  host.site_names.add(text);
  deliver(kWebCategory, static_cast<uint8_t>(number), static_cast<uint32_t>(id), first + '\0' + second + '\0');
  return true;
}

bool event_feed::run_connection_end(std::istringstream& rest) {
  std::string request, code;
  rest >> request >> code;
  unsigned long id = 0, number = 0;
  if (!number_of(request, 0xFFFFFFFFul, id) || !number_of(code, 0xFF, number)) return false;
  // The mail filter reads the connection's id at bytes 32-35 as well.
  std::string payload(kConnectionIdAt - sizeof(host_event_record), '\0');
  const auto connection = static_cast<uint32_t>(id);
  payload.append(reinterpret_cast<const char*>(&connection), sizeof connection);
  deliver(kConnectionCategory, static_cast<uint8_t>(number), connection, payload);
  return true;
}

// "header <Name>: <value>": byte 16 zero, byte 17 the name's length, the
// name and its zero, the value and its zero; "start"; "end [<name>]": the
// host's file name and its zero.
bool event_feed::run_mail(std::istringstream& rest) {
  std::string connection, what;
  rest >> connection >> what;
  unsigned long id = 0;
  if (!number_of(connection, 0xFFFFFFFFul, id)) return false;
  std::string tail;
  std::getline(rest >> std::ws, tail);
  std::string payload;
  uint8_t code = 0;
  if (what == "header") {
    const size_t colon = tail.find(':');
    if (colon == std::string::npos || colon == 0 || colon > 0xFF) return false;
    const std::string name = tail.substr(0, colon);
    size_t value = colon + 1;
    while (value < tail.size() && tail[value] == ' ') ++value;
    payload = std::string(1, '\0') + static_cast<char>(name.size()) + name + '\0' + tail.substr(value) + '\0';
    code = kHeaderLine;
  } else if (what == "start" && tail.empty()) {
    payload = std::string(1, '\0');
    code = kAttachmentStart;
  } else if (what == "end") {
    payload = tail + '\0';
    code = kAttachmentEnd;
  } else {
    return false;
  }
  deliver(kMailCategory, code, static_cast<uint32_t>(id), payload);
  return true;
}

bool event_feed::run_site_names() {
  std::string names;
  for (void* at = host.site_names.first(); at; at = host.site_names.next(at))
    names += (names.empty() ? "" : ", ") + std::string(host.site_names.text(at));
  hb::host::record_call("site-names -> " + names);
  return true;
}

bool event_feed::run_dialog(std::istringstream& rest) {
  std::string control;
  rest >> control;
  unsigned long id = 0;
  if (!dialogs || !number_of(control, 0xFFFF, id)) return false;
  std::string text;
  std::getline(rest >> std::ws, text);
  if (text.empty()) dialogs->add(static_cast<int>(id), std::nullopt);
  else dialogs->add(static_cast<int>(id), text == "\"\"" ? std::string() : text);
  return true;
}

void event_feed::deliver(uint8_t category, uint8_t code, uint32_t request_id, const std::string& payload) {
  // The record, then the payload, in storage aligned for the record.
  const size_t size = sizeof(host_event_record) + payload.size();
  std::vector<uint64_t> storage((size + sizeof(uint64_t) - 1) / sizeof(uint64_t), 0);
  auto* event = new (storage.data()) host_event_record;
  event->code = code;
  event->category = category;
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  event->time_low = now.dwLowDateTime;
  event->time_high = now.dwHighDateTime;
  event->request_id = request_id;
  std::memcpy(reinterpret_cast<char*>(event) + sizeof(host_event_record), payload.data(), payload.size());
  const std::string note = " (category " + std::to_string(category) + " code " + std::to_string(code) + ")";
  for (hosted_plugin& hosted : plugins)
    if (hosted.plugin) send_command(hosted, plugin_command::host_event, event, 0, note);
}

void event_feed::finish() {
  if (dialogs) dialogs->finish();
}

bool event_feed::settled() {
  return host.assistants.idle() || dialog_left;
}
