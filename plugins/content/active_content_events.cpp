// The active-content plug-in's host events: counters, "web_log" rows and the questions for the assistants.
#include <cstring>

#include "active_content.h"
#include "content_events.h"

namespace {

// The two texts behind the record; the host ends each with a zero.
struct event_texts {
  const char* first;
  const char* second;
};

event_texts texts_of(const host_event_record& event) {
  const char* first = event.payload();
  return {first, first + std::strlen(first) + 1};
}

}  // namespace

void active_content::on_event(host_event_record* event) {
  if (!event || event->category != host_rule::web_category) return;
  const event_texts texts = texts_of(*event);
  const content_event what = classify_content_event(event->code, texts.second[0] == '\0');
  switch (what.kind) {
    case content_event::counted: count_event(*event, what.item, texts.first); return;
    case content_event::item_question:
    case content_event::host_question: queue_question(*event, what.kind == content_event::host_question); return;
    case content_event::ignored: return;
  }
}

void active_content::count_event(const host_event_record& event, int item, const char* event_text) {
  pane.increment_counter(static_cast<unsigned>(item), 1);
  char request_text[200] = {};
  if (!get_request_text(event.request_id, request_text, sizeof request_text)) request_text[0] = '\0';
  engine_service* service = get_engine_service();
  const double date = service ? service->time_to_date(event.time_low, event.time_high) : 0;
  write_log_record(item, request_text, event_text, date);
}

bool active_content::write_log_record(int item, const char* request_text, const char* event_text, double date) {
  if (!open()) return false;
  harbelt_log2* set = record_set();
  if (!set || set->add_new() != 0) return false;
  const int32_t value = item;
  set->set_field(kFieldEventType, &value, sizeof value);
  set->set_field(kFieldDateTime, &date, sizeof date);
  set->set_field(kFieldUrl, request_text, static_cast<uint32_t>(std::strlen(request_text)));
  set->set_field(kFieldDetails, event_text, static_cast<uint32_t>(std::strlen(event_text)));
  // A row the engine refused is no row written.
  return set->update(nullptr) == 0;
}
