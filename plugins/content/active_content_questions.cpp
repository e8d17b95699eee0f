// The active-content plug-in's questions: the assistants it hands to the host's queue.
#include "active_content.h"
#include "learning_dlg.h"

void active_content::queue_question(const host_event_record& event, bool about_site) {
  learning_item* item = nullptr;
  if (about_site) {
    auto* host = new host_learning_dlg(*this);
    if (host->take_event(&event)) item = host;
    else host->destroy();
  } else {
    engine_service* service = get_engine_service();
    const double date = service ? service->time_to_date(event.time_low, event.time_high) : 0;
    auto* assistant = new ac_learning_dlg(*this);
    if (assistant->take_event(date, &event)) item = assistant;
    else assistant->destroy();
  }
  // Without a queue nobody would ask: the question stays with the host.
  if (item && !(queue && queue->add(item))) item->destroy();
}
