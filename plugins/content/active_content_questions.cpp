// The active-content plug-in's questions: the assistants it hands to the host's queue.
#include "active_content.h"

void active_content::queue_question(const host_event_record&, bool) {}
