// What attachguard's benchmark and its fake engine library share: the
// services the fake runtime hands out and the number of event containers
// it was given.
#pragma once

#include <windows.h>

#include "interfaces/engine_runtime.h"
#include "interfaces/harbelt_data.h"
#include "interfaces/harbelt_ids.h"
#include "interfaces/host_services.h"

struct bench_engine_services {
  harbelt_data2* data = nullptr;
  host_report_service* reports = nullptr;
  long events = 0;
};

using bench_services_fn = bench_engine_services* (*)();
