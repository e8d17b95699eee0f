/*
 * Keeps one current dialogs link for its callers; setting null restores the default, so
 * get_module_dialogs never returns null.
 */
#include "connection/engine_links.h"

namespace {
module_dialogs_link default_dialogs;
module_dialogs_link* current_dialogs = &default_dialogs;
}  // namespace

module_dialogs_link* get_module_dialogs() { return current_dialogs; }
void set_module_dialogs(module_dialogs_link* dialogs) { current_dialogs = dialogs ? dialogs : &default_dialogs; }
