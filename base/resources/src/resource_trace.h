// Failure lines of the resource loader go to the module's trace log.
#pragma once

#include "base/trace_log.h"

#define HB_RC_TRACE(...) trace_log::write(nullptr, __VA_ARGS__)
