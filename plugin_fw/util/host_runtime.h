// The host runtime of the module: the object that the host's engine library
// hands out when it is loaded in the process (null otherwise). The module's
// start-up keeps it here; the framework's parts that reach the host without
// being attached (the options sheet, the help launcher) read it.
#pragma once

#include "interfaces/engine_runtime.h"

engine_runtime* get_host_runtime();
void set_host_runtime(engine_runtime* runtime);
