// The feed's event lines (web, conn-end), the host's site names and the person's dialog lines.
#include "event_feed.h"

#include <cstdlib>
#include <cstring>

#include "call_log.h"
#include "host_record.h"
#include "interfaces/host_event_record.h"

namespace {

constexpr uint8_t kWebCategory = 6;
constexpr uint8_t kConnectionCategory = 3;

// A whole number of the line (decimal, or hex with 0x) up to max.
bool number_of(const std::string& word, unsigned long max, unsigned long& out) {
  // strtoul would accept a minus sign and wrap the number around, so it is refused beforehand.
  if (word.empty() || word[0] == '-') return false;
  char* end = nullptr;
  // Base 0 picks the base from the prefix: 0x10 is 16, and a leading 0 means octal, so 010 is 8.
  out = std::strtoul(word.c_str(), &end, 0);
  return *end == '\0' && out <= max;
}

}  // namespace

// Must be constructed on the thread that runs the host's messages, because that thread's id is
// remembered for wake_host().
event_feed::event_feed(host_services& host, std::vector<hosted_plugin>& plugins)
    : host(host), plugins(plugins), host_thread(GetCurrentThreadId()) {
  // The callback holds this object's address, so the feed must not move or end while the
  // assistants may still call it.
  host.assistants.on_idle = [this] { wake_host(); };
}

// Makes the dialog feed only when a line begins with "dialog ", and only once however many do.
// Without it run_dialog() refuses its lines.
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
  // WM_NULL asks for nothing; its arrival alone makes a waiting GetMessage return. Posting works
  // from any thread.
  PostThreadMessageA(host_thread, WM_NULL, 0, 0);
}

// The result says whether the verb belongs to this feed, not whether it worked. A line that could
// not run is recorded and still gives true.
bool event_feed::run(const std::string& verb, std::istringstream& rest, const std::string& line) {
  bool ran;
  if (verb == "web")
    ran = run_web(rest);
  else if (verb == "conn-end")
    ran = run_connection_end(rest);
  else if (verb == "dialog")
    ran = run_dialog(rest);
  else if (verb == "site-names")
    ran = run_site_names();
  else
    return false;
  if (!ran) hb::host::record_call("feed: cannot run \"" + line + "\"");
  return true;
}

// Nothing is stored or sent until the numbers and the text have passed. The two last words may be
// missing and then go out as empty texts.
bool event_feed::run_web(std::istringstream& rest) {
  std::string request, code, text, first, second;
  rest >> request >> code >> text >> first >> second;
  unsigned long id = 0, number = 0;
  if (!number_of(request, 0xFFFFFFFFul, id) || !number_of(code, 0xFF, number) || text.empty()) return false;
  // The request is registered before the event is delivered, so it is already there when a plug-in
  // handles the event.
  host.requests.add(static_cast<uint32_t>(id), text);
  // The sites the host has seen are what "Add Site" offers.
  host.site_names.add(text);
  deliver(kWebCategory, static_cast<uint8_t>(number), static_cast<uint32_t>(id), first, second);
  return true;
}

bool event_feed::run_connection_end(std::istringstream& rest) {
  std::string request, code;
  rest >> request >> code;
  unsigned long id = 0, number = 0;
  if (!number_of(request, 0xFFFFFFFFul, id) || !number_of(code, 0xFF, number)) return false;
  deliver(kConnectionCategory, static_cast<uint8_t>(number), static_cast<uint32_t>(id), {}, {});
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
  // The rest of the line is one text, blanks included. If there is none, the dialog feed gets no
  // value instead of an empty string.
  std::getline(rest >> std::ws, text);
  dialogs->add(static_cast<int>(id), text.empty() ? std::nullopt : std::optional<std::string>(text));
  return true;
}

// Builds one record and hands the same one to each loaded plug-in in turn. It lives in storage,
// which ends with this function.
void event_feed::deliver(uint8_t category, uint8_t code, uint32_t request_id, const std::string& first,
                         const std::string& second) {
  // The record, then both texts with their zeros, in storage aligned for the record.
  const size_t size = sizeof(host_event_record) + first.size() + 1 + second.size() + 1;
  // The size is rounded up to whole 8-byte units: 41 bytes take 6 units, 48 bytes.
  std::vector<uint64_t> storage((size + sizeof(uint64_t) - 1) / sizeof(uint64_t), 0);
  auto* event = new (storage.data()) host_event_record;
  event->code = code;
  event->category = category;
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  event->time_low = now.dwLowDateTime;
  event->time_high = now.dwHighDateTime;
  event->request_id = request_id;
  char* texts = reinterpret_cast<char*>(event) + sizeof(host_event_record);
  std::memcpy(texts, first.c_str(), first.size() + 1);
  // The second text begins right after the first one's zero: with "ab" first, it starts at offset
  // 3. Two empty texts still leave two zeros.
  std::memcpy(texts + first.size() + 1, second.c_str(), second.size() + 1);
  const std::string note = " (category " + std::to_string(category) + " code " + std::to_string(code) + ")";
  for (hosted_plugin& hosted : plugins)
    if (hosted.plugin) send_command(hosted, plugin_command::host_event, event, 0, note);
}

void event_feed::finish() {
  if (dialogs) dialogs->finish();
}

// Either condition is enough, so a dialog that was left ends the wait even while an assistant is
// busy. The callbacks behind both wake the host thread, which can then ask again.
bool event_feed::settled() {
  return host.assistants.idle() || dialog_left;
}
