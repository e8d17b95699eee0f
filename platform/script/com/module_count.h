// The module's live objects and locks, which DllCanUnloadNow asks about.
#pragma once

namespace hb::script::com {

void object_created();
void object_destroyed();
void lock_module(bool lock);
bool module_in_use();

}  // namespace hb::script::com
