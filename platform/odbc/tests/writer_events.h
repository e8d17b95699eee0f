// The records the lazy writer helper sends the kill test through its standard
// output, one per event; shared by lazy_writer_helper.cpp and kill_test.cpp.
#pragma once

#include <cstdint>

namespace writer_events {

enum class kind : int64_t {
  acknowledged = 1,  // value: the row whose addition the driver acknowledged
  committed = 2,     // value: how many of the writer's rows the driver has committed
};

// 16 bytes: written by one write(2), so records of two threads never mix.
struct record {
  kind what;
  int64_t value;
};

}  // namespace writer_events
