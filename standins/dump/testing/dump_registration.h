// For tests of the viewer: registers the crash-dump module as the product's
// Plugins key names it (the REG_SZ value "dump.dll" under HKLM
// "Software\Quellor\Harbelt Firewall\Plugins"), or takes it away.
#pragma once

namespace hbtest {

bool register_dump_module();
bool unregister_dump_module();

}  // namespace hbtest
