// The observer of the engine's schema statements.
#include "connection/statement_observer.h"

#include "module/engine_testing.h"

namespace {
// Holds one observer with its context; setting a new pair replaces the old one, and a null
// observer turns the notification off.
statement_observer current = nullptr;
void* current_context = nullptr;
}  // namespace

void set_statement_observer(statement_observer observer, void* context) {
  current = observer;
  current_context = context;
}

void observe_statement(const char* statement) {
  if (current) current(statement, current_context);
}
